#pragma once

#include "app/connection_opener.h"

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class Db;
class Prompter;
}

namespace app {

// What start-up hands on to the login and the main window.
struct StartupOutcome {
    std::unique_ptr<platform::Db> db;
};

// Start-up up to the login: working folders, the local copy file, the
// connection, the schema, the build number, reference data,
// the server clock. Nothing of it asks the user unless something is missing.
class Startup {
public:
    // `leaveSession`: what 退出 in the window of a lost server does later on.
    Startup(platform::Prompter& prompter, std::function<void()> endProgram, std::function<void()> leaveSession = {});

    // Null db when the program must end (its message was shown).
    StartupOutcome run();
    ConnectionOpener& opener() { return opener_; }

    static QStringList workingFolders();

private:
    platform::Prompter& prompter_;
    ConnectionOpener opener_;
};

// Records the build that brought the schema up to date as the one the
// database belongs to (the only row of MyVersion). `recorded`, when given,
// is the number the database held when start-up read it.
void recordBuildNumber(platform::Db& db, int buildNumber, std::optional<int> recorded = std::nullopt);

} // namespace app
