/*
 * Creates a local SQLite copy, refreshes it from the test server in the background and counts its
 * stock rows after a success and after a failure.
 */
#include "admin/local_db.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Opens the copy through a connection of its own; -1 means it would not open, which differs from
// an empty table's 0.
int localStockRows(const QString& path)
{
    platform::DbTarget target;
    target.sqlitePath = path;
    platform::Db local(target);
    return local.open() ? local.scalar("SELECT COUNT(*) FROM 材料规格表").toInt() : -1;
}

} // namespace

class LocalCopyRefreshTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void refreshRunsOffTheInterfaceThread();
};

void LocalCopyRefreshTest::refreshRunsOffTheInterfaceThread()
{
    TestDb t(TestDb::Content::Seeded);
    t->exec("DELETE FROM 材料规格表");
    // The doubled quotes are SQL escapes: the stored values are O'Neil库 and 1830'915, and their
    // single quotes must get through the copying.
    t->exec("INSERT INTO 库房信息表(编号, 名称) VALUES (3, 'O''Neil库')");
    t->exec("INSERT INTO 材料规格表(编号, 类别, 品名, 规格, 单位, 数量, 库房编号) VALUES (1, '钢材', '螺纹钢', '1830''915', '吨', 2.5, 3)");
    QTemporaryDir dir;
    const QString path = dir.filePath("LocalDb/LocalDb.db");
    ScriptedPrompter prompter;
    QVERIFY(admin::CreateLocalDatabase(path, prompter));

    admin::LocalCopyRefresher refresher;
    // Must be listening before start(), or an early finish could be missed.
    QSignalSpy finished(&refresher, &admin::LocalCopyRefresher::finished);
    QVERIFY(refresher.start(t.target(), path));
    // The interface thread goes on; a second request meanwhile is passed over.
    QVERIFY(!refresher.start(t.target(), path));
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QVERIFY(!refresher.isRunning());
    QCOMPARE(localStockRows(path), 1);

    // A server it cannot reach leaves the copy as it was.
    platform::DbTarget unreachable = t.target();
    // Both fields are changed so that the target fails on either backend: a path in a missing
    // folder, or an unknown database name.
    unreachable.sqlitePath = dir.filePath("no/such/folder/server.db");
    unreachable.databaseName = "quarrow_no_such_database";
    QVERIFY(refresher.start(unreachable, path));
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.at(1).at(0).toBool(), false);
    QCOMPARE(localStockRows(path), 1);
}

QUARROW_TEST(LocalCopyRefreshTest)
#include "local_copy_refresh_test.moc"
