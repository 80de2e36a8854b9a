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

VersionVerdict CheckClientVersion(platform::Db& db, platform::Prompter& prompter, const UpdateSettings& settings, int buildNumber);

} // namespace app
