#include "admin/backup_restore_store.h"
#include "platform/user_files.h"
#include "postgres_stand_in.h"
#include "server_setup.h"
#include "test_db.h"
#include "disk_without_modes.h"
#include "file_mode.h"
#include "other_account.h"
#include "small_disk.h"
#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <thread>

namespace {

void addSite(platform::Db& db, int number, const QString& name)
{
    db.exec("INSERT INTO 工地名称(工地编号, 工地名称) VALUES (?, ?)", {number, name});
}

QStringList siteNames(platform::Db& db)
{
    QStringList names;
    const platform::Rows rows = db.query("SELECT 工地名称 FROM 工地名称 ORDER BY 工地编号");
    for (int i = 0; i < rows.size(); ++i)
        names << rows.at(i, 0).toString();
    return names;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Sets environment variables of this process for the fixture's life.
class EnvironmentGuard {
public:
    explicit EnvironmentGuard(const QList<std::pair<const char*, QString>>& values)
    {
        for (const auto& [name, value] : values) {
            kept_.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
            qputenv(name, value.toUtf8());
        }
    }
    ~EnvironmentGuard()
    {
        for (const Kept& kept : kept_) {
            if (kept.set)
                qputenv(kept.name, kept.value);
            else
                qunsetenv(kept.name);
        }
    }

private:
    struct Kept {
        const char* name;
        QByteArray value;
        bool set;
    };
    QList<Kept> kept_;
};

QStringList filesIn(const QTemporaryDir& dir)
{
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The test cluster proving itself as a shared server does: TLS with the
// certificate the server's set-up gives it, a login of its own that proves
// its password with SCRAM. Gone again with the fixture.
class ProvingServer {
public:
    static inline const QString kDatabase = QStringLiteral("quarrow_tools");
    static inline const QString kLogin = QStringLiteral("tools_clerk");
    static inline const QString kPassword = QStringLiteral("t00ls 密码");

    explicit ProvingServer(const QTemporaryDir& dir) : certificate_(dir.filePath("server.crt"))
    {
        QFile password(dir.filePath("password"));
        if (!password.open(QIODevice::WriteOnly) || password.write(kPassword.toUtf8() + "\n") <= 0)
            return;
        password.close();
        const SetupServerRun run =
            runSetupServer({"--leave-system-alone", "--database", kDatabase, "--login", kLogin, "--network",
                            "10.2.0.0/24", "--password-file", password.fileName()});
        QFile::remove(password.fileName());
        output_ = run.output;
        QFile certificate(certificate_);
        ready_ = run.exitCode == 0 && certificate.open(QIODevice::WriteOnly)
              && certificate.write(printedCertificate(run.output).toUtf8()) > 0;
    }
    ~ProvingServer()
    {
        TestDb admin;
        admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(kDatabase));
        admin->exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(kLogin));
    }
    bool ready() const { return ready_; }
    QString output() const { return output_; }
    // The cluster where the workstation's connection reaches it.
    platform::DbTarget target(const QString& host, int port) const
    {
        platform::DbTarget target = TestDb::serverTarget(kDatabase);
        target.user = kLogin;
        target.password = kPassword;
        target.host = host;
        target.port = port;
        target.serverCertificate = certificate_;
        return target;
    }

private:
    QString certificate_;
    QString output_;
    bool ready_ = false;
};

} // namespace

Q_DECLARE_METATYPE(DiskWithoutModes::Change)

class BackupRestoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void restoreBringsBackTheBackedUpRows();
    void badBackupIsRefusedAndLiveDatabaseUntouched_data();
    void badBackupIsRefusedAndLiveDatabaseUntouched();
    void failedBackupKeepsTheEarlierFile();
    void folderForABackupAsksForItsName();
    void restoreSaysWhyTheServerIsNotReached();
    void restoreWaitsForOthersOfTheLoginToFinish();
    void backupIsItsOwnersAlone();
    void cleanupFailureAfterTheDataIsBackIsNoFailure();
    void plantedScratchFileGetsNothing();
    void swappedScratchFileGetsNothing();
    void databaseNameIsNoConnectionString_data();
    void databaseNameIsNoConnectionString();
    void toolsGiveAnImpostorNoPassword_data();
    void toolsGiveAnImpostorNoPassword();
    void backupWantsNoRoomInTheDataRoot_data();
    void backupWantsNoRoomInTheDataRoot();
    void fullDiskSaysSoAndKeepsTheEarlierBackup();
    void diskWithoutModesTakesTheBackup_data();
    void diskWithoutModesTakesTheBackup();
};

void BackupRestoreTest::restoreBringsBackTheBackedUpRows()
{
    TestDb t(TestDb::Content::Seeded);
    addSite(t.db(), 1, "张三's \"工地\"");
    addSite(t.db(), 2, "二号工地");
    QTemporaryDir dir;
    const QString file = dir.filePath("Quarrow管理系统20261216");
    // A second backup of the day replaces the first.
    QVERIFY(admin::backupDatabase(t.target(), file).ok);
    addSite(t.db(), 3, "备份之间");
    const auto second = admin::backupDatabase(t.target(), file);
    QVERIFY2(second.ok, qPrintable(second.refusal.message));
    QCOMPARE(filesIn(dir), QStringList{"Quarrow管理系统20261216"});

    t->exec("DELETE FROM 工地名称 WHERE 工地编号 = 2");
    addSite(t.db(), 4, "备份之后");
    // A table a later schema file brought: the restored database is the
    // backup's, and the next start builds that table anew.
    t->exec("CREATE TABLE 后来的表 (数量 INTEGER)");
    const int functions = t->scalar("SELECT COUNT(*) FROM 系统功能表").toInt();

    const admin::PreparedRestore prepared = admin::prepareRestore(t.target(), file);
    QVERIFY2(prepared.ok, qPrintable(prepared.reason));
    const auto restored = admin::restoreDatabase(t.db(), prepared);
    QVERIFY2(restored.ok, qPrintable(restored.refusal.message));

    QCOMPARE(siteNames(t.db()), (QStringList{"张三's \"工地\"", "二号工地", "备份之间"}));
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 系统功能表").toInt(), functions);
    QVERIFY(!t->tableExists("后来的表"));
    // The connection works on the restored database, writes included.
    addSite(t.db(), 5, "恢复之后");
    QCOMPARE(siteNames(t.db()).size(), 4);
    QVERIFY(!QFile::exists(t.target().sqlitePath + ".old"));
    QVERIFY(!QFile::exists(t.target().sqlitePath + ".restore"));
}

void BackupRestoreTest::badBackupIsRefusedAndLiveDatabaseUntouched_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    const QString notABackup = QStringLiteral("所选文件不是本系统的数据库备份文件");
    QTest::newRow("garbage") << "garbage" << notABackup;
    QTest::newRow("truncated backup") << "truncated" << notABackup;
    QTest::newRow("empty file") << "empty" << notABackup;
    QTest::newRow("from a newer program") << "newer" << QStringLiteral("来自较新版本的程序");
    QTest::newRow("no such file") << "missing" << QStringLiteral("找不到所选的备份文件");
}

void BackupRestoreTest::badBackupIsRefusedAndLiveDatabaseUntouched()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    TestDb t;
    addSite(t.db(), 1, "一号工地");
    QTemporaryDir dir;
    const QString file = dir.filePath("backup");
    if (kind == "garbage") {
        writeFile(file, QByteArray("PGDMP? no: just text that claims to be a backup. ").repeated(200));
    } else if (kind == "empty") {
        writeFile(file, {});
    } else if (kind == "truncated") {
        QVERIFY(admin::backupDatabase(t.target(), file).ok);
        const QByteArray whole = readFile(file);
        writeFile(file, whole.left(whole.size() / 2));
    } else if (kind == "newer") {
        t->exec("INSERT INTO SchemaMigrations(文件, 执行时间) VALUES ('9999_future.sql', ?)", {QDateTime::currentDateTime()});
        QVERIFY(admin::backupDatabase(t.target(), file).ok);
        t->exec("DELETE FROM SchemaMigrations WHERE 文件 = '9999_future.sql'");
    }
    addSite(t.db(), 2, "二号工地");

    const admin::PreparedRestore prepared = admin::prepareRestore(t.target(), file);
    QVERIFY(!prepared.ok);
    QVERIFY2(prepared.reason.contains(reason), qPrintable(prepared.reason));
    QVERIFY(!admin::restoreDatabase(t.db(), prepared).ok);
    QCOMPARE(siteNames(t.db()), (QStringList{"一号工地", "二号工地"}));
    addSite(t.db(), 3, "三号工地");
    QCOMPARE(siteNames(t.db()).size(), 3);
    QVERIFY(!QFile::exists(t.target().sqlitePath + ".restore"));
}

void BackupRestoreTest::failedBackupKeepsTheEarlierFile()
{
    TestDb t;
    QTemporaryDir dir;
    const QString file = dir.filePath("earlier");
    writeFile(file, "an earlier backup");
    platform::DbTarget unreachable = t.target();
    unreachable.sqlitePath = dir.filePath("no/such/folder/db");
    unreachable.databaseName = "quarrow_no_such_database";
    QVERIFY(!admin::backupDatabase(unreachable, file).ok);
    QCOMPARE(readFile(file), QByteArray("an earlier backup"));
    QCOMPARE(filesIn(dir), QStringList{"earlier"});
    QVERIFY(!admin::backupDatabase(t.target(), dir.filePath("missing folder/backup")).ok);
    QVERIFY(!admin::backupDatabase(t.target(), "relative/backup").ok);
}

// A folder chosen as the backup's path: the user is told the name is
// missing, not that the folder is wrong.
void BackupRestoreTest::folderForABackupAsksForItsName()
{
    TestDb t;
    QTemporaryDir dir;
    const auto backup = admin::backupDatabase(t.target(), dir.path());
    QVERIFY(!backup.ok);
    QVERIFY2(backup.refusal.message.contains(QStringLiteral("文件名")), qPrintable(backup.refusal.message));
    QCOMPARE(filesIn(dir), QStringList());
}

// A restore whose server is not there names it and its port, as a backup does.
void BackupRestoreTest::restoreSaysWhyTheServerIsNotReached()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("a server to reach (BackupRestoreTest_pg)");
    TestDb t(TestDb::Content::Seeded);
    QTemporaryDir dir;
    const QString file = dir.filePath("backup");
    QVERIFY(admin::backupDatabase(t.target(), file).ok);
    const admin::PreparedRestore prepared = admin::prepareRestore(t.target(), file);
    QVERIFY2(prepared.ok, qPrintable(prepared.reason));
    platform::DbTarget away = t.target();
    away.host = QStringLiteral("127.0.0.1");
    away.port = 1;   // a privileged port nobody listens on here
    platform::Db db(away);
    const auto restored = admin::restoreDatabase(db, prepared);
    QVERIFY(!restored.ok);
    QVERIFY2(restored.refusal.message.contains(QStringLiteral("127.0.0.1（端口 %1）").arg(away.port)),
             qPrintable(restored.refusal.message));
}

// Another workstation of the same login holds a transaction open: the
// restore is refused plainly and the data stays as it was.
void BackupRestoreTest::restoreWaitsForOthersOfTheLoginToFinish()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("sessions of one login on a server (BackupRestoreTest_pg)");
    TestDb t(TestDb::Content::Seeded);
    addSite(t.db(), 1, "一号工地");
    QTemporaryDir dir;
    const QString file = dir.filePath("backup");
    QVERIFY(admin::backupDatabase(t.target(), file).ok);
    addSite(t.db(), 2, "备份之后");
    const admin::PreparedRestore prepared = admin::prepareRestore(t.target(), file);
    QVERIFY2(prepared.ok, qPrintable(prepared.reason));
    std::unique_ptr<platform::Db> other = t.connect();
    {
        platform::Transaction busy(*other);
        other->exec("SELECT COUNT(*) FROM 工地名称");
        const auto restored = admin::restoreDatabase(t.db(), prepared);
        QVERIFY(!restored.ok);
        QVERIFY2(restored.refusal.message.contains(QStringLiteral("其他工作站正在使用数据库")),
                 qPrintable(restored.refusal.message));
    }
    QCOMPARE(siteNames(t.db()), (QStringList{"一号工地", "备份之后"}));
    // Once it is done the restore goes through.
    QVERIFY(admin::restoreDatabase(t.db(), prepared).ok);
    QCOMPARE(siteNames(t.db()), QStringList{"一号工地"});
}

// A backup holds the FTP host's password in clear, and the users' hashes.
void BackupRestoreTest::backupIsItsOwnersAlone()
{
    TestDb t(TestDb::Content::Seeded);
    QTemporaryDir dir;
    const mode_t mask = ::umask(022);
    const QString file = dir.filePath("Quarrow管理系统20261216");
    const auto first = admin::backupDatabase(t.target(), file);
    QVERIFY2(first.ok, qPrintable(first.refusal.message));
    QCOMPARE(modeOf(file), 0600);
    // One an older version left open to all is replaced by a private one.
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    QVERIFY(admin::backupDatabase(t.target(), file).ok);
    ::umask(mask);
    QCOMPARE(modeOf(file), 0600);
    QVERIFY(admin::prepareRestore(t.target(), file).ok);
}

void BackupRestoreTest::cleanupFailureAfterTheDataIsBackIsNoFailure()
{
    TestDb t(TestDb::Content::Seeded);
    if (TestDb::backend() == platform::Backend::SQLite)
        QSKIP("SQLite swaps the whole file: nothing is cleaned up after it");
    addSite(t.db(), 1, "一号工地");
    QTemporaryDir dir;
    const QString file = dir.filePath("Quarrow管理系统20261216");
    QVERIFY(admin::backupDatabase(t.target(), file).ok);
    addSite(t.db(), 2, "备份之后");
    t->exec("CREATE TABLE 后来的表 (数量 INTEGER)");
    // The server refuses to drop that one table, after the data is back.
    t->exec("CREATE FUNCTION keep_later_table() RETURNS event_trigger LANGUAGE plpgsql AS $$ BEGIN "
            "IF EXISTS (SELECT 1 FROM pg_event_trigger_dropped_objects() WHERE object_name = '后来的表') "
            "THEN RAISE EXCEPTION 'kept'; END IF; END $$");
    t->exec("CREATE EVENT TRIGGER keep_later ON sql_drop EXECUTE FUNCTION keep_later_table()");

    const admin::PreparedRestore prepared = admin::prepareRestore(t.target(), file);
    QVERIFY2(prepared.ok, qPrintable(prepared.reason));
    const common::WriteOutcome restored = admin::restoreDatabase(t.db(), prepared);
    t->exec("DROP EVENT TRIGGER keep_later");
    QVERIFY2(restored.ok, qPrintable(restored.refusal.message));
    QCOMPARE(restored.notices, QStringList{admin::kRestoreCleanupFailed});
    QCOMPARE(siteNames(t.db()), QStringList{"一号工地"});
    QVERIFY(t->tableExists("后来的表"));
}

// Another account, in a folder both can write, made the file a backup would
// be written into first, to read it: the backup never opens a file it did
// not make, and lands under its own name all the same.
void BackupRestoreTest::plantedScratchFileGetsNothing()
{
    TestDb t(TestDb::Content::Seeded);
    QTemporaryDir dir;
    const QString file = dir.filePath("Quarrow管理系统20261216");
    const QString planted = file + ".part";
    writeFile(planted, {});
    QVERIFY(QFile::setPermissions(planted, QFile::Permissions(0x6666)));
    const auto backup = admin::backupDatabase(t.target(), file);
    QVERIFY2(backup.ok, qPrintable(backup.refusal.message));
    QVERIFY(QFile::exists(planted));
    QCOMPARE(readFile(planted), QByteArray());
    QCOMPARE(filesIn(dir), (QStringList{"Quarrow管理系统20261216", "Quarrow管理系统20261216.part"}));
    QCOMPARE(modeOf(file), 0600);
    QVERIFY(admin::prepareRestore(t.target(), file).ok);
}

// In a folder another account may write, that account swaps a link to
// the user's own file in under every name the backup makes there: the
// backup never writes through it, lands under its own name as its owner's
// alone, or says the folder is not safe, and leaves nothing of the user's
// beside it, least of all his backup under another name.
void BackupRestoreTest::swappedScratchFileGetsNothing()
{
    TestDb t(TestDb::Content::Seeded);
    QTemporaryDir shared(QStringLiteral("/tmp/quarrow-shared-XXXXXX"));
    QTemporaryDir own;
    QVERIFY(QFile::setPermissions(shared.path(), QFile::Permissions(0x7777)));
    const QString key = own.filePath("installation.key");
    writeFile(key, "the user's own key");
    QVERIFY(QFile::setPermissions(key, QFile::ReadOwner | QFile::WriteOwner));
    const QString file = shared.filePath("Quarrow管理系统20261216");
    OtherAccount other(shared.path(), key, {"Quarrow管理系统20261216"});
    if (!other.watching())
        QSKIP("needs root to run another account");
    const auto backup = admin::backupDatabase(t.target(), file);
    QCOMPARE(readFile(key), QByteArray("the user's own key"));
    QCOMPARE(modeOf(key), 0600);
    QVERIFY(other.swaps() > 0);
    QStringList ours;
    for (const QFileInfo& entry : QDir(shared.path()).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        struct stat info {};
        if (::lstat(QFile::encodeName(entry.absoluteFilePath()).constData(), &info) == 0
            && info.st_uid != OtherAccount::kUid && !(S_ISDIR(info.st_mode) && QDir(entry.filePath()).isEmpty()))
            ours << entry.fileName();
    }
    if (backup.ok) {
        QCOMPARE(ours, QStringList{"Quarrow管理系统20261216"});
        QVERIFY(!QFileInfo(file).isSymLink());
        QCOMPARE(modeOf(file), 0600);
        QVERIFY(admin::prepareRestore(t.target(), file).ok);
    } else {
        QCOMPARE(backup.refusal.message, platform::kUnsafeFolder.arg(shared.path()));
        QCOMPARE(ours, QStringList());
    }
}

void BackupRestoreTest::backupWantsNoRoomInTheDataRoot_data()
{
    QTest::addColumn<bool>("fullDisk");
    QTest::newRow("data root on a full disk") << true;
    QTest::newRow("data root the account cannot make") << false;
}

// The user backs up onto a USB disk because his home disk is nearly full:
// the backup needs room on the disk it goes to, nowhere else.
void BackupRestoreTest::backupWantsNoRoomInTheDataRoot()
{
    QFETCH(bool, fullDisk);
    TestDb t(TestDb::Content::Seeded);
    QTemporaryDir dir;
    std::optional<SmallDisk> home;
    QString root = dir.filePath("a file/Quarrow");
    if (fullDisk) {
        home.emplace();
        if (!home->mounted())
            QSKIP(SmallDisk::why());
        root = home->filePath("Quarrow");
        QVERIFY(QDir().mkpath(root));
        QVERIFY(home->fill());
    } else {
        writeFile(dir.filePath("a file"), "not a folder");
    }
    const EnvironmentGuard dataRoot({{"QUARROW_DATA_ROOT", root}});
    QTemporaryDir usb;
    const QString file = usb.filePath("Quarrow管理系统20261216");
    const auto backup = admin::backupDatabase(t.target(), file);
    QVERIFY2(backup.ok, qPrintable(backup.refusal.message));
    QCOMPARE(QDir(usb.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"Quarrow管理系统20261216"});
    QVERIFY(admin::prepareRestore(t.target(), file).ok);
}

// A disk that fills up half-way through the backup is named as full, and
// the earlier backup of that name stays whole, nothing else left beside it.
void BackupRestoreTest::fullDiskSaysSoAndKeepsTheEarlierBackup()
{
    TestDb t(TestDb::Content::Seeded);
    SmallDisk usb;
    if (!usb.mounted())
        QSKIP(SmallDisk::why());
    const QString file = usb.filePath("Quarrow管理系统20261216");
    writeFile(file, "an earlier backup");
    QVERIFY(usb.fill());
    const auto backup = admin::backupDatabase(t.target(), file);
    QVERIFY(!backup.ok);
    QCOMPARE(backup.refusal.message, platform::writeFailureText(file, ENOSPC));
    QCOMPARE(readFile(file), QByteArray("an earlier backup"));
    QCOMPARE(QDir(usb.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
             (QStringList{".filler", "Quarrow管理系统20261216"}));
}

void BackupRestoreTest::diskWithoutModesTakesTheBackup_data()
{
    QTest::addColumn<DiskWithoutModes::Change>("change");
    QTest::newRow("NTFS (0755, changes ignored)") << DiskWithoutModes::Change::Ignored;
    QTest::newRow("FAT through FUSE (0755, changes refused)") << DiskWithoutModes::Change::Refused;
}

// The user's own USB disk, which keeps no modes, takes the backup; as it
// cannot keep it his alone, he is told so.
void BackupRestoreTest::diskWithoutModesTakesTheBackup()
{
    QFETCH(DiskWithoutModes::Change, change);
    TestDb t(TestDb::Content::Seeded);
    QTemporaryDir usb;
    const QString file = usb.filePath("Quarrow管理系统20261216");
    common::WriteOutcome backup;
    {
        const DiskWithoutModes disk(0755, change);
        backup = admin::backupDatabase(t.target(), file);
    }
    QVERIFY2(backup.ok, qPrintable(backup.refusal.message));
    QCOMPARE(backup.notices.size(), 1);
    QVERIFY2(backup.notices.front().contains(file), qPrintable(backup.notices.front()));
    QCOMPARE(QDir(usb.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"Quarrow管理系统20261216"});
    QVERIFY(admin::prepareRestore(t.target(), file).ok);
}

void BackupRestoreTest::toolsGiveAnImpostorNoPassword_data()
{
    QTest::addColumn<bool>("restore");
    QTest::newRow("a backup") << false;
    QTest::newRow("a restore") << true;
}

// The server proves itself to the probe that picks the tool; the tool's own
// connection then meets a stand-in that offers no TLS and asks for the
// password in clear. The tool refuses it as the program's connection would,
// and the password never reaches the stand-in, whatever the program was
// started with: the client library reads a service file before the
// environment's own settings.
void BackupRestoreTest::toolsGiveAnImpostorNoPassword()
{
    QFETCH(bool, restore);
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("pg_dump and pg_restore run against the PostgreSQL test cluster (BackupRestoreTest_pg)");
    TestDb t(TestDb::Content::Seeded);
    QTemporaryDir dir;
    const QString file = dir.filePath("backup");
    admin::PreparedRestore prepared;
    if (restore) {
        QVERIFY(admin::backupDatabase(t.target(), file).ok);
        prepared = admin::prepareRestore(t.target(), file);
        QVERIFY2(prepared.ok, qPrintable(prepared.reason));
    }
    const ProvingServer server(dir);
    QVERIFY2(server.ready(), qPrintable(server.output()));
    const platform::DbTarget cluster = TestDb::serverTarget(ProvingServer::kDatabase);
    PostgresStandIn::Options options;
    options.answerFrom = 2;
    options.relayHost = cluster.host;
    options.relayPort = cluster.port;
    PostgresStandIn standIn(options);
    QVERIFY(standIn.port() > 0);
    const platform::DbTarget target = server.target(QStringLiteral("127.0.0.1"), standIn.port());
    writeFile(dir.filePath("pg_service.conf"), "[loose]\nsslmode=disable\nchannel_binding=disable\n");
    const EnvironmentGuard started({{"PGSERVICEFILE", dir.filePath("pg_service.conf")}, {"PGSERVICE", "loose"},
                                    {"PGSSLMODE", "disable"}, {"PGCHANNELBINDING", "disable"}});
    common::WriteOutcome outcome;
    if (restore) {
        platform::Db db(target);
        outcome = admin::restoreDatabase(db, prepared);
    } else {
        outcome = admin::backupDatabase(target, dir.filePath("through the stand-in"));
    }
    standIn.finish();
    QVERIFY(!outcome.ok);
    QVERIFY2(standIn.connections() >= 2, "the probe did not go through to the tool");
    QVERIFY(!standIn.passwordArrived());
    QVERIFY(!QFile::exists(dir.filePath("through the stand-in")));
}

void BackupRestoreTest::databaseNameIsNoConnectionString_data()
{
    QTest::addColumn<bool>("restore");
    QTest::addColumn<bool>("impostor");
    QTest::newRow("a backup from the server") << false << false;
    QTest::newRow("a restore to the server") << true << false;
    QTest::newRow("a backup through an impostor") << false << true;
    QTest::newRow("a restore through an impostor") << true << true;
}

// An ordinary name to the server, which whoever may save the settings can
// give: the tools connect to the database of that name as the program does,
// proving the server as it does, and never send the password in clear.
void BackupRestoreTest::databaseNameIsNoConnectionString()
{
    QFETCH(bool, restore);
    QFETCH(bool, impostor);
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("pg_dump and pg_restore run against the PostgreSQL test cluster (BackupRestoreTest_pg)");
    TestDb t(TestDb::Content::Seeded);
    QTemporaryDir dir;
    admin::PreparedRestore prepared;
    if (restore) {
        QVERIFY(admin::backupDatabase(t.target(), dir.filePath("backup")).ok);
        prepared = admin::prepareRestore(t.target(), dir.filePath("backup"));
        QVERIFY2(prepared.ok, qPrintable(prepared.reason));
    }
    const ProvingServer server(dir);
    QVERIFY2(server.ready(), qPrintable(server.output()));
    const QString name = QStringLiteral("dbname=%1 sslmode=disable channel_binding=disable").arg(ProvingServer::kDatabase);
    struct NamedDatabase {
        QString name;
        ~NamedDatabase()
        {
            TestDb admin;
            admin->exec(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name));
        }
    } database{name};
    {
        TestDb admin;
        admin->exec(QStringLiteral("CREATE DATABASE \"%1\" OWNER %2").arg(name, ProvingServer::kLogin));
    }
    const platform::DbTarget cluster = TestDb::serverTarget(ProvingServer::kDatabase);
    PostgresStandIn::Options options;
    options.answerFrom = impostor ? 2 : 1000;
    options.relayHost = cluster.host;
    options.relayPort = cluster.port;
    PostgresStandIn standIn(options);
    QVERIFY(standIn.port() > 0);
    platform::DbTarget target = server.target(QStringLiteral("127.0.0.1"), standIn.port());
    target.databaseName = name;
    common::WriteOutcome outcome;
    if (restore) {
        platform::Db db(target);
        outcome = admin::restoreDatabase(db, prepared);
    } else {
        outcome = admin::backupDatabase(target, dir.filePath("named"));
    }
    standIn.finish();
    QVERIFY(!standIn.passwordArrived());
    if (impostor) {
        QVERIFY(!outcome.ok);
        QVERIFY2(standIn.connections() >= 2, "the probe did not go through to the tool");
        return;
    }
    QVERIFY2(outcome.ok, qPrintable(outcome.refusal.message));
    if (restore) {
        platform::DbTarget direct = server.target(QStringLiteral("127.0.0.1"), cluster.port);
        direct.databaseName = name;
        platform::Db restored(direct);
        QVERIFY(restored.open());
        QVERIFY(restored.scalar("SELECT COUNT(*) FROM SchemaMigrations").toInt() > 0);
    } else {
        QVERIFY(QFileInfo(dir.filePath("named")).size() > 0);
    }
}

QUARROW_TEST(BackupRestoreTest)
#include "backup_restore_test.moc"
