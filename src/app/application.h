#pragma once

#include <functional>
#include <memory>

class QWidget;

namespace platform {
class Db;
class Prompter;
class WidgetPrompter;
}

namespace app {

class MainWindow;
class WindowRegistry;

// Every window the program opens by name; the prompter answers for the
// connection settings window, which is built outside any session.
void registerAllWindows(WindowRegistry& registry, platform::Prompter& prompter);

// Qt's own dialogs (file, print, colour) and buttons speak Chinese: Qt's
// Chinese translations are installed into the running application. False
// when the machine has none (they then speak English).
bool installQtTranslations();

// What 退出 in the window of a lost server does once the program runs.
using LeaveSession = std::function<void()>;

// Start-up up to the login: the database with every question its start-up
// may ask; null when the program cannot go on.
std::unique_ptr<platform::Db> openDatabase(platform::Prompter& prompter, LeaveSession leave = {});

// The database and someone to log in to it. On the first start of an empty
// data root the first superuser's dialog also offers the connection
// settings; once they are saved, start-up runs again on them at once.
struct StartedDatabase {
    std::unique_ptr<platform::Db> db;   // null: the program ends
    bool failed = false;                // rather than the user leaving
};
// One start-up at a time on a data root: while another one is under way it
// says so and fails. `login`, when given, stands aside while the first
// superuser is made.
StartedDatabase startUntilLogin(platform::Prompter& prompter, const LeaveSession& leave = {},
                                QWidget* login = nullptr);

// What runs once the main window is on the screen; its result is the
// program's exit code (the program itself runs the event loop until quit).
using MainWindowShown = std::function<int(platform::Db&, MainWindow&)>;

// Start-up, the login window (which opens the database in its first turn of
// the event loop) and the main window of the user who logged in, in a
// running QApplication; 0 or 1 without a main window when the user leaves
// the login or the start-up fails.
int runProgram(platform::WidgetPrompter& prompter, const MainWindowShown& untilQuit);

// The program: start-up, login, then the main window until exit.
int runApplication(int argc, char** argv);

} // namespace app
