#pragma once

namespace platform { class Prompter; }

namespace app {

class WindowRegistry;

// Every window the program opens by name; the prompter answers for the
// connection settings window, which is built outside any session.
void registerAllWindows(WindowRegistry& registry, platform::Prompter& prompter);

// The program: start-up, login, then the main window until exit.
int runApplication(int argc, char** argv);

} // namespace app
