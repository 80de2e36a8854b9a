#pragma once

#include <QSet>
#include <QString>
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

// The build number a started database records (its first row counts); 0
// when the table is empty or cannot be read.
int recordedBuildNumber(platform::Db& db);
// The same before start-up touches the schema, given the schema files the
// database has applied: 0 on a new one, which has no table yet (known, not
// read and failed).
int recordedBuildNumber(platform::Db& db, const QSet<QString>& appliedSchema);

// Before the schema is touched: a database that a newer build brought up
// (its recorded build number) refuses this one with the messages of a
// version mismatch.
VersionVerdict CheckBuildMayMigrate(int recorded, platform::Prompter& prompter, const UpdateSettings& settings,
                                    int buildNumber);

VersionVerdict CheckClientVersion(platform::Db& db, platform::Prompter& prompter, const UpdateSettings& settings, int buildNumber);

} // namespace app
