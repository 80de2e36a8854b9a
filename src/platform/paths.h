#pragma once

#include <QString>

namespace platform {

// Where the program keeps things. Read-only resources (report templates,
// Word and Excel templates, pictures, sounds) sit in the share folder beside
// the binary; everything the program writes lives under the data root.
class AppPaths {
public:
    // QUARROW_DATA_ROOT overrides the user's data folder (tests, portable use).
    // Made, or narrowed, to be its owner's alone (mode 0700).
    static QString dataRoot();
    static QString shareRoot();
    static QString dataFile(const QString& relative) { return dataRoot() + u'/' + relative; }
    static QString shareFile(const QString& relative) { return shareRoot() + u'/' + relative; }
    static QString settingsFile() { return dataFile(QStringLiteral("SQLServer.txt")); }
    static QString keyFile() { return dataFile(QStringLiteral("installation.key")); }
    static QString defaultSqliteFile() { return dataFile(QStringLiteral("quarrow.db")); }
    // The local copy of the stock rows and stores that the material pickers read.
    static QString localCopyFile() { return dataFile(QStringLiteral("LocalDb/LocalDb.db")); }
    // Makes a folder of the data root (BackUpDb, Contract, Module, ...): it
    // and each folder missing on the way are their owner's alone (0700) as
    // the root is, and one an older version left open to others is closed.
    // False when it is not such a folder afterwards.
    static bool makeDataFolder(const QString& folder);

    // The user's documents folder (his home when there is none): where file
    // choosers start unless the caller knows better.
    static QString documentsFolder();
    // Where a file chooser asked to start at `wanted` (a folder, or a path
    // whose file name is proposed) really starts. Never in the data root:
    // a chooser probes the files it lists by opening and closing them, and
    // closing any handle of the live SQLite file drops the locks this
    // process holds on it. The data root and an empty wanted become the
    // documents folder, a proposed file name kept.
    static QString dialogStart(const QString& wanted);
};

} // namespace platform
