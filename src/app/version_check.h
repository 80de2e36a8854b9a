#pragma once

#include <QUrl>

namespace platform {
class Db;
class Prompter;
}

namespace app {

// Where the maker announces versions; a setting of the installation (file `settings.ini` in the data root, group [update]).
struct UpdateSettings {
    QUrl versionFileUrl;
    QUrl downloadUrl;
    int timeoutMs = 5000;
    static UpdateSettings load();
};

enum class VersionVerdict { Continue, EndProgram };

// The build number the database records (its first row counts); 0 when the
// table is empty, missing (a new database: asked, not read and failed) or
// cannot be read.
int recordedBuildNumber(platform::Db& db);

// Before the schema is touched: a database that a newer build brought up
// (its recorded build number) refuses this one with the messages of a
// version mismatch.
VersionVerdict CheckBuildMayMigrate(int recorded, platform::Prompter& prompter, const UpdateSettings& settings,
                                    int buildNumber);

VersionVerdict CheckClientVersion(platform::Db& db, platform::Prompter& prompter, const UpdateSettings& settings, int buildNumber);

} // namespace app
