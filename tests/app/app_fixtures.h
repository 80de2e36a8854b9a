#pragma once

#include "app/server_settings.h"
#include "platform/db/db.h"
#include "test_db.h"

#include <QTemporaryDir>
#include <QtGlobal>

// A fresh data root for one test: the program writes its settings file,
// key file, working folders and database file there.
class DataRootGuard {
public:
    DataRootGuard() : old_(qgetenv("QUARROW_DATA_ROOT")) { qputenv("QUARROW_DATA_ROOT", dir_.path().toUtf8()); }
    ~DataRootGuard() { qputenv("QUARROW_DATA_ROOT", old_); }
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    QByteArray old_;
};

// The settings lines that name a test database: on the test cluster through
// its socket folder, as a workstation on the server's own machine without
// its certificate reaches it.
inline app::ServerSettings settingsFor(const platform::DbTarget& target)
{
    if (target.backend == platform::Backend::SQLite)
        return {{}, {}, {}, app::ServerSettings::kSqlitePrefix + target.sqlitePath};
    return {target.databaseName, target.user, target.password,
            TestDb::serverSocketFolder() + QStringLiteral(",") + QString::number(target.port)};
}
