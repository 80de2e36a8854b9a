#pragma once

#include <QString>

namespace platform {

// A `file:` name for SQLite (its connection opened with names as URIs)
// that opens `path` as it stands. SQLite otherwise follows each link in a
// name and opens the file by the path the link gave at that moment: a name
// through a folder the program holds open (/proc/self/fd/N/file) would
// become that folder's path again, which another account may have pointed
// elsewhere meanwhile. Empty when SQLite is not loaded yet.
QString sqliteNameAsItStands(const QString& path);

} // namespace platform
