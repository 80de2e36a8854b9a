#include "admin/backup_restore_store.h"
#include "test_db.h"
#include "file_mode.h"
#include "test_registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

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

} // namespace

class BackupRestoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void restoreBringsBackTheBackedUpRows();
    void badBackupIsRefusedAndLiveDatabaseUntouched_data();
    void badBackupIsRefusedAndLiveDatabaseUntouched();
    void failedBackupKeepsTheEarlierFile();
    void backupIsItsOwnersAlone();
    void cleanupFailureAfterTheDataIsBackIsNoFailure();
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
    QVERIFY(!QFile::exists(file + ".part"));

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
    QVERIFY(!QFile::exists(file + ".part"));
    QVERIFY(!admin::backupDatabase(t.target(), dir.filePath("missing folder/backup")).ok);
    QVERIFY(!admin::backupDatabase(t.target(), "relative/backup").ok);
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

QUARROW_TEST(BackupRestoreTest)
#include "backup_restore_test.moc"
