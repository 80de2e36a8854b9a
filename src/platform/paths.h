#pragma once

#include <QString>

namespace platform {

// Where the program keeps things. Read-only resources (report templates,
// Word and Excel templates, pictures, sounds) sit in the share folder beside
// the binary; everything the program writes lives under the data root.
class AppPaths {
public:
    // QUARROW_DATA_ROOT overrides the user's data folder (tests, portable use).
    static QString dataRoot();
    static QString shareRoot();
    static QString dataFile(const QString& relative) { return dataRoot() + u'/' + relative; }
    static QString shareFile(const QString& relative) { return shareRoot() + u'/' + relative; }
    static QString settingsFile() { return dataFile(QStringLiteral("SQLServer.txt")); }
    static QString keyFile() { return dataFile(QStringLiteral("installation.key")); }
    static QString defaultSqliteFile() { return dataFile(QStringLiteral("quarrow.db")); }
};

} // namespace platform
