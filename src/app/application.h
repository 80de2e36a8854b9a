#pragma once

namespace app {

// Qt's own dialogs (file, print, colour) and buttons speak Chinese: Qt's
// Chinese translations are installed into the running application. False
// when the machine has none (they then speak English).
bool installQtTranslations();

// The program: start-up, login, then the main window until exit.
int runApplication(int argc, char** argv);

} // namespace app
