#pragma once

#include "common/outcome.h"
#include "platform/db/db.h"

#include <QString>
#include <functional>

// Whole-database backup and restore. SQLite: VACUUM INTO a new file; a
// restore checks a copy of the chosen file and swaps it in for the live
// file. PostgreSQL: pg_dump -Fc and pg_restore, run as argument lists with
// the password in their environment only.
namespace admin {


// The data was replaced, but the tables the backup does not hold could not
// be removed afterwards.
inline const QString kRestoreCleanupFailed = QStringLiteral(
    "数据库数据已恢复，但清除备份之后新增的数据表失败，系统重启时可能无法建立这些表，请通知管理员！");

// A backup or a restore answers with a common::WriteOutcome: ok, or why not
// (a plain message for the user; driver texts go to the log); an ok restore
// carries as a notice a step after the main one that failed.

// Writes a full backup of the database into `file`. The file is written
// under a temporary name beside it and put in place only once complete, so
// an earlier backup of that name survives a failed one. Runs on any thread:
// it opens connections and processes of its own.
common::WriteOutcome backupDatabase(const platform::DbTarget& target, const QString& file);

// A backup file that passed its checks and may replace the live database.
struct PreparedRestore {
    bool ok = false;
    QString reason;
    platform::Backend backend = platform::Backend::SQLite;
    QString file;       // SQLite: a checked copy beside the live file; PostgreSQL: the dump
    QStringList tables; // PostgreSQL: the tables the dump holds
};

// Checks the chosen file without touching the live database: it must be a
// backup of this system (SchemaMigrations present, integrity intact) made by
// this program or an older one, never by a newer one. Runs on any thread.
PreparedRestore prepareRestore(const platform::DbTarget& live, const QString& file);
// Removes what prepareRestore left behind when the restore does not go on.
void discardPreparedRestore(const PreparedRestore& prepared);

// Runs a long step (a server process) off the interface thread; by default
// it runs where it is called.
using OffThread = std::function<void(const std::function<void()>&)>;

// Replaces the live database by the prepared backup, then reopens the
// program's connection. Interface thread: it closes and reopens `db`. On
// failure the live database stays as it was and `db` is open on it again.
// A failing clean-up after the data was replaced is ok with a warning.
common::WriteOutcome restoreDatabase(platform::Db& db, const PreparedRestore& prepared, const OffThread& offThread = {});

// The pg_dump / pg_restore that fits a server of this major version: the
// installed client of that version, else the closest newer one, else the
// one on the PATH.
QString postgresTool(const QString& tool, int serverMajor);

} // namespace admin
