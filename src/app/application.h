#pragma once

namespace app {

// The program: start-up, login, then the main window until exit.
int runApplication(int argc, char** argv);

} // namespace app
