#pragma once

namespace platform { class Prompter; }

namespace app {

class WindowRegistry;

// Every window the program opens by name; the prompter answers for the
// connection settings window, which is built outside any session.
void registerAllWindows(WindowRegistry& registry, platform::Prompter& prompter);

// Qt's own dialogs (file, print, colour) and buttons speak Chinese: Qt's
// Chinese translations are installed into the running application. False
// when the machine has none (they then speak English).
bool installQtTranslations();

// The program: start-up, login, then the main window until exit.
int runApplication(int argc, char** argv);

} // namespace app
