#include "admin/backup_restore_store.h"

#include "common/read_or.h"
#include "common/save_protocol.h"
#include "common/store_transaction.h"
#include "platform/db/connection_failure.h"
#include "platform/db/postgres_dialect.h"
#include "platform/db/schema.h"
#include "platform/db/sqlite_names.h"
#include "platform/paths.h"
#include "platform/user_files.h"
#include "common/text_checks.h"
#include "platform/db/db.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <cstdio>
#include <fcntl.h>
#include <optional>

namespace admin {

using common::WriteOutcome;

namespace {

const QString kNoFile = QStringLiteral("找不到所选的备份文件，数据库未做任何改动！");
const QString kNotABackup = QStringLiteral("所选文件不是本系统的数据库备份文件，数据库未做任何改动！");
const QString kNewer = QStringLiteral("所选备份文件来自较新版本的程序，请先升级本程序后再恢复，数据库未做任何改动！");
const QString kLiveFile = QStringLiteral("不能用正在使用的数据库文件本身来恢复！");
const QString kInUse = QStringLiteral("数据库正被其他程序使用，请关闭其他程序后再恢复，数据库未做任何改动！");
const QString kBadPath = QStringLiteral("备份路径不正确，请选择备份文件所在的文件夹！");
const QString kFolderNotFile = QStringLiteral("备份路径是一个文件夹，请在文件夹后面写上备份文件的文件名！");
const QString kOthersBusy = QStringLiteral(
    "其他工作站正在使用数据库（有尚未完成的操作），请等其他工作站完成操作或退出后再恢复，数据库未做任何改动！");
const QString kMigrationsTable = QStringLiteral("SchemaMigrations");

WriteOutcome failed(const QString& reason)
{
    return WriteOutcome::refused(reason);
}

// A server tool or connection that failed: why, where the user can act on
// it (the server could not prove itself, the login was refused); empty
// otherwise. Its own words go to the log.
WriteOutcome failedToReach(const platform::DbTarget& target, const QString& driverText)
{
    qWarning("backup or restore failed: %s", qPrintable(driverText));
    if (platform::connectionFailure(target, driverText) == platform::ConnectionFailure::Other)
        return failed({});
    return failed(platform::connectionFailureText(target, driverText));
}

// VACUUM INTO makes its file by name: the backup's own, in the program's
// folder inside the chosen one (on the chosen disk, however full the data
// root's is), reached through that folder's handle and taken as it stands,
// so that no link another account puts in the chosen folder leads it
// elsewhere.
bool vacuumInto(const platform::DbTarget& target, platform::UserFile& part)
{
    platform::Db db(target);
    if (!db.open())
        throw platform::DbError(db.lastError());
    const QString held = part.heldName();
    if (held.isEmpty())
        return false;
    const QString name = platform::sqliteNameAsItStands(held);
    if (name.isEmpty())
        return part.writerFailed();
    db.exec(QStringLiteral("VACUUM INTO ?"), {name});
    return true;
}

// A folder others may change is said to be that, not a wrong path.
QString placingRefusal(const platform::UserFile& file)
{
    switch (file.failure()) {
    case platform::UserFileFailure::Unsafe:
    case platform::UserFileFailure::Unwritable:
    case platform::UserFileFailure::DiskFull:
        return file.problem();
    default:
        return kBadPath;
    }
}

// A backup that stopped half-way on a full disk says so, whatever words
// the driver or the tool had for it.
bool filledTheDisk(platform::UserFile& part)
{
    part.writerFailed();
    return part.failure() == platform::UserFileFailure::DiskFull;
}

// pg_dump or its connection failed: a server not reached is said so, else
// a full disk.
WriteOutcome dumpFailed(const platform::DbTarget& target, const QString& driverText, platform::UserFile& part)
{
    const WriteOutcome outcome = failedToReach(target, driverText);
    if (outcome.refusal.message.isEmpty() && filledTheDisk(part))
        return failed(part.problem());
    return outcome;
}

bool samePath(const QString& a, const QString& b)
{
    const QFileInfo left(a);
    const QFileInfo right(b);
    if (left.exists() && right.exists())
        return left.canonicalFilePath() == right.canonicalFilePath();
    return left.absoluteFilePath() == right.absoluteFilePath();
}

// Puts `from` in the place of `to` in one step, replacing what is there.
bool replaceFile(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

void removeSqliteFiles(const QString& path)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

// The migrations a database has run must all be known to this build.
std::optional<QString> migrationsRefusal(const QStringList& applied)
{
    if (applied.isEmpty())
        return kNotABackup;
    const QStringList known = platform::schemaFiles();
    for (const QString& file : applied)
        if (!known.contains(platform::trimmedText(file)))
            return kNewer;
    return std::nullopt;
}

// ---- PostgreSQL tools -------------------------------------------------

struct ToolRun {
    bool ok = false;
    QByteArray output;
    QString error;
};

// The whole connection in one quoted connection string: a database name
// is never read as connection options.
QStringList connectionArguments(const platform::DbTarget& target)
{
    // Never a prompt: the password comes from the environment or not at all.
    return {QStringLiteral("--no-password"), QStringLiteral("--dbname"), platform::clientToolConnectionString(target)};
}

// `handedOn`, when given, is an open file the tool inherits (as
// /proc/self/fd/N of its own).
ToolRun runTool(const QString& program, const QStringList& args, const platform::DbTarget& target, int handedOn = -1)
{
    QProcess process;
    // The tool proves the server as the program's own connection does: the
    // probe before it went through says nothing of the tool's connection.
    process.setProcessEnvironment(platform::clientToolEnvironment(target, QProcessEnvironment::systemEnvironment()));
    if (handedOn >= 0)
        process.setChildProcessModifier([handedOn] { ::fcntl(handedOn, F_SETFD, 0); });
    process.start(program, args);
    if (!process.waitForStarted())
        return {false, {}, QStringLiteral("无法启动 %1").arg(program)};
    process.closeWriteChannel();
    process.waitForFinished(-1);
    ToolRun run;
    run.output = process.readAllStandardOutput();
    run.error = platform::trimmedText(QString::fromLocal8Bit(process.readAllStandardError()));
    run.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return run;
}

int serverMajor(const platform::DbTarget& target)
{
    platform::Db db(target);
    if (!db.open())
        throw platform::DbError(db.lastError());
    return db.scalar(QStringLiteral("SELECT current_setting('server_version_num')")).toInt() / 10000;
}

QString toolFor(const QString& tool, const platform::DbTarget& target)
{
    return postgresTool(tool, serverMajor(target));
}

// The tables a custom-format dump holds, from its table of contents.
QStringList dumpTables(const QByteArray& toc)
{
    static const QRegularExpression line(QStringLiteral(R"(^\d+;\s+\d+\s+\d+\s+TABLE\s+public\s+(\S+)\s)"),
                                         QRegularExpression::MultilineOption);
    QStringList tables;
    auto it = line.globalMatch(QString::fromUtf8(toc));
    while (it.hasNext())
        tables << it.next().captured(1);
    return tables;
}

// The file names recorded in the dump's SchemaMigrations.
QStringList dumpMigrations(const QByteArray& script)
{
    QStringList files;
    bool inCopy = false;
    for (const QString& line : QString::fromUtf8(script).split(u'\n')) {
        if (!inCopy) {
            inCopy = line.startsWith(QStringLiteral("COPY public.schemamigrations "));
            continue;
        }
        if (line == QStringLiteral("\\."))
            break;
        if (!line.isEmpty())
            files << line.section(u'\t', 0, 0);
    }
    return files;
}

PreparedRestore preparePostgres(const platform::DbTarget& live, const QString& file)
{
    PreparedRestore prepared;
    prepared.backend = platform::Backend::PostgreSQL;
    const QString restore = toolFor(QStringLiteral("pg_restore"), live);
    const ToolRun list = runTool(restore, {QStringLiteral("--list"), file}, live);
    prepared.tables = dumpTables(list.output);
    if (!list.ok || !prepared.tables.contains(kMigrationsTable.toLower())) {
        prepared.reason = kNotABackup;
        return prepared;
    }
    const ToolRun data = runTool(restore,
                                 {QStringLiteral("--data-only"), QStringLiteral("--table"),
                                  kMigrationsTable.toLower(), QStringLiteral("--file"), QStringLiteral("-"), file},
                                 live);
    if (!data.ok) {
        prepared.reason = kNotABackup;
        return prepared;
    }
    if (const auto refusal = migrationsRefusal(dumpMigrations(data.output))) {
        prepared.reason = *refusal;
        return prepared;
    }
    prepared.file = file;
    prepared.ok = true;
    return prepared;
}

// A backup older than the live schema lacks the tables added since; they
// go, so that the next start builds them anew over the restored data.
void dropTablesNotInDump(const platform::DbTarget& target, const QStringList& dumpTables)
{
    platform::Db db(target);
    if (!db.open())
        throw platform::DbError(db.lastError());
    const platform::Rows live =
        db.query(QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = 'public' ORDER BY tablename"));
    platform::Transaction tx(db);
    for (int i = 0; i < live.size(); ++i) {
        const QString table = live.at(i, 0).toString();
        if (!dumpTables.contains(table))
            db.exec(QStringLiteral("DROP TABLE IF EXISTS \"%1\" CASCADE").arg(platform::Db::checkedIdentifier(table)));
    }
    tx.commit();
}

// Another session of this login in the middle of something (a statement
// running, a transaction open): the restore would wait on it, or wipe what
// it is writing. Sessions that sit idle see the restored data next.
bool othersBusy(const platform::DbTarget& target)
{
    platform::Db db(target);
    if (!db.open())
        throw platform::DbError(db.lastError());
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                                    "AND usename = current_user AND pid <> pg_backend_pid() AND state <> 'idle'"))
               .toInt()
           > 0;
}

WriteOutcome restorePostgres(const platform::DbTarget& target, const PreparedRestore& prepared)
{
    if (othersBusy(target))
        return failed(kOthersBusy);
    QStringList args = connectionArguments(target);
    args << QStringLiteral("--clean") << QStringLiteral("--if-exists") << QStringLiteral("--single-transaction")
         << QStringLiteral("--exit-on-error") << QStringLiteral("--no-owner") << QStringLiteral("--no-privileges")
         << prepared.file;
    const ToolRun run = runTool(toolFor(QStringLiteral("pg_restore"), target), args, target);
    if (!run.ok)
        return failedToReach(target, run.error);
    // From here on the data is the backup's whatever else happens.
    if (!common::tryDb([&] { dropTablesNotInDump(target, prepared.tables); }))
        return WriteOutcome::done({kRestoreCleanupFailed});
    return WriteOutcome::done();
}

// ---- SQLite -----------------------------------------------------------

PreparedRestore prepareSqlite(const platform::DbTarget& live, const QString& file)
{
    PreparedRestore prepared;
    prepared.backend = platform::Backend::SQLite;
    if (samePath(file, live.sqlitePath)) {
        prepared.reason = kLiveFile;
        return prepared;
    }
    const QString copy = live.sqlitePath + QStringLiteral(".restore");
    removeSqliteFiles(copy);
    if (!QFile::copy(file, copy)) {
        prepared.reason = QStringLiteral("无法复制备份文件，数据库未做任何改动！");
        return prepared;
    }
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    {
        platform::DbTarget target;
        target.sqlitePath = copy;
        platform::Db check(target);
        const bool read = common::tryDb([&] {
            if (!check.open())
                throw platform::DbError(check.lastError());
            const platform::Rows integrity = check.query(QStringLiteral("PRAGMA integrity_check"));
            if (integrity.size() != 1 || integrity.at(0, 0).toString() != QStringLiteral("ok")) {
                prepared.reason = kNotABackup;
            } else if (!check.tableExists(kMigrationsTable)) {
                prepared.reason = kNotABackup;
            } else {
                const platform::Rows rows =
                    check.query(QStringLiteral("SELECT 文件 FROM SchemaMigrations ORDER BY 文件"));
                QStringList applied;
                for (int i = 0; i < rows.size(); ++i)
                    applied << rows.at(i, 0).toString();
                if (const auto refusal = migrationsRefusal(applied))
                    prepared.reason = *refusal;
            }
            // Folded back into one file, so that only the file is swapped in.
            check.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            check.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        });
        if (!read && prepared.reason.isEmpty())
            prepared.reason = kNotABackup;
    }
    if (!prepared.reason.isEmpty()) {
        removeSqliteFiles(copy);
        return prepared;
    }
    prepared.file = copy;
    prepared.ok = true;
    return prepared;
}

WriteOutcome swapSqlite(platform::Db& db, const PreparedRestore& prepared)
{
    const QString live = db.target().sqlitePath;
    const QString old = live + QStringLiteral(".old");
    db.close();
    // Our connection was the last one when its log went with it; a log that
    // stays belongs to another program, which would apply it to the new file.
    if (QFile::exists(live + QStringLiteral("-wal"))) {
        db.open();
        return failed(kInUse);
    }
    QFile::remove(live + QStringLiteral("-shm"));
    removeSqliteFiles(old);
    if (!replaceFile(live, old)) {
        db.open();
        return failed(QStringLiteral("无法替换数据库文件，数据库未做任何改动！"));
    }
    auto putBack = [&](const QString& reason) {
        db.close();
        removeSqliteFiles(live);
        replaceFile(old, live);
        db.open();
        return failed(reason);
    };
    if (!replaceFile(prepared.file, live))
        return putBack(QStringLiteral("无法替换数据库文件，数据库未做任何改动！"));
    if (!db.open())
        return putBack(kNotABackup);
    if (!common::tryDb([&] { db.query(QStringLiteral("SELECT COUNT(*) FROM SchemaMigrations")); }))
        return putBack(kNotABackup);
    removeSqliteFiles(old);
    return WriteOutcome::done();
}

} // namespace

QString postgresTool(const QString& tool, int serverMajor)
{
    const QDir root(QStringLiteral("/usr/lib/postgresql"));
    int best = 0;
    for (const QString& entry : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const int version = entry.toInt(&numeric);
        if (!numeric || !QFileInfo(root.filePath(entry + QStringLiteral("/bin/") + tool)).isExecutable())
            continue;
        // The same version, or else the closest newer client: an older one
        // refuses a newer server.
        if (version == serverMajor || (version > serverMajor && (best < serverMajor || version < best)))
            best = version;
    }
    if (best >= serverMajor && best > 0)
        return root.filePath(QString::number(best) + QStringLiteral("/bin/") + tool);
    return tool;
}

WriteOutcome backupDatabase(const platform::DbTarget& target, const QString& file)
{
    const QFileInfo info(file);
    if (info.isDir())
        return failed(kFolderNotFile);
    if (common::isBlank(file) || info.isRelative() || !info.dir().exists())
        return failed(kBadPath);
    if (target.backend == platform::Backend::SQLite && samePath(file, target.sqlitePath))
        return failed(kLiveFile);
    // A backup holds every password the database keeps (the FTP host's in
    // clear): it is its owner's alone from its first byte, and written
    // through the file opened then, never through a name. SQLite and
    // pg_dump both write into the empty file and keep its mode.
    platform::UserFile part(file, platform::FileAccess::OwnerOnly);
    if (!part.isOpen())
        return failed(placingRefusal(part));
    try {
        if (target.backend == platform::Backend::SQLite) {
            if (!vacuumInto(target, part))
                return failed(placingRefusal(part));
        } else {
            QStringList args = connectionArguments(target);
            args << QStringLiteral("--format=custom") << QStringLiteral("--file") << part.openName();
            const ToolRun run = runTool(toolFor(QStringLiteral("pg_dump"), target), args, target, part.descriptor());
            if (!run.ok)
                return dumpFailed(target, run.error, part);
        }
    } catch (const platform::DbError& e) {
        if (target.backend == platform::Backend::PostgreSQL)
            return dumpFailed(target, e.logText(), part);
        const QString reason = common::failureMessage(e);
        return failed(filledTheDisk(part) ? part.problem() : reason);
    }
    if (!part.commit())
        return failed(placingRefusal(part));
    if (!part.notice().isEmpty())
        return WriteOutcome::done({part.notice()});
    return WriteOutcome::done();
}

PreparedRestore prepareRestore(const platform::DbTarget& live, const QString& file)
{
    if (common::isBlank(file) || !QFileInfo(file).isFile()) {
        PreparedRestore prepared;
        prepared.backend = live.backend;
        prepared.reason = kNoFile;
        return prepared;
    }
    try {
        return live.backend == platform::Backend::SQLite ? prepareSqlite(live, file) : preparePostgres(live, file);
    } catch (const platform::DbError& e) {
        common::logDbFailure(e);
        PreparedRestore prepared;
        prepared.backend = live.backend;
        prepared.reason = common::kReadFailed;
        return prepared;
    }
}

void discardPreparedRestore(const PreparedRestore& prepared)
{
    if (prepared.ok && prepared.backend == platform::Backend::SQLite)
        removeSqliteFiles(prepared.file);
}

WriteOutcome restoreDatabase(platform::Db& db, const PreparedRestore& prepared, const OffThread& offThread)
{
    if (!prepared.ok || prepared.backend != db.backend())
        return failed(prepared.reason.isEmpty() ? kNotABackup : prepared.reason);
    if (db.inTransaction())
        return failed(kInUse);
    if (db.backend() == platform::Backend::SQLite)
        return swapSqlite(db, prepared);

    WriteOutcome outcome;
    const platform::DbTarget target = db.target();
    auto step = [&] {
        try {
            outcome = restorePostgres(target, prepared);
        } catch (const platform::DbError& e) {
            // A server not reached is named with its port, as a backup names it.
            outcome = failedToReach(target, e.logText());
            if (outcome.refusal.isEmpty())
                outcome = failed(common::failureMessage(e));
        }
    };
    if (offThread)
        offThread(step);
    else
        step();
    // The program's connection starts afresh on the restored database.
    db.reopen();
    return outcome;
}

} // namespace admin
