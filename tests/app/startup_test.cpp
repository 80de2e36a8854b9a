#include "app/startup.h"
#include "app/version.h"
#include "app_fixtures.h"
#include "platform/paths.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QTest>

class StartupTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstStartBuildsEverythingWithoutAsking();
    void configuredDatabaseIsSeededOnceAndKeepsItsRows();
    void localCopyFailureEndsStartup();
};

void StartupTest::firstStartBuildsEverythingWithoutAsking()
{
    DataRootGuard root;
    ScriptedPrompter prompter;
    bool ended = false;
    app::Startup startup(prompter, [&] { ended = true; });
    app::StartupOutcome outcome = startup.run();
    QVERIFY(outcome.db);
    QVERIFY(!ended);
    for (const QString& folder : app::Startup::workingFolders())
        QVERIFY2(QDir(root.file(folder)).exists(), qPrintable(folder));
    QVERIFY(QFile::exists(root.file("LocalDb/LocalDb.db")));
    QVERIFY(!QFile::exists(root.file("SQLServer.txt")));

    platform::Db& db = *outcome.db;
    QCOMPARE(db.backend(), platform::Backend::SQLite);
    QCOMPARE(db.target().sqlitePath, root.file("quarrow.db"));
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM 系统功能表").toInt(), 193);
    QCOMPARE(db.scalar("SELECT Version FROM MyVersion").toInt(), app::kBuildDate);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void StartupTest::configuredDatabaseIsSeededOnceAndKeepsItsRows()
{
    TestDb database;
    DataRootGuard root;
    QVERIFY(app::writeServerSettings(platform::AppPaths::settingsFile(), platform::AppPaths::keyFile(),
                                     settingsFor(database.target())));
    ScriptedPrompter prompter;
    {
        app::Startup startup(prompter, [] {});
        app::StartupOutcome outcome = startup.run();
        QVERIFY(outcome.db);
        QCOMPARE(outcome.db->backend(), TestDb::backend());
        outcome.db->exec("INSERT INTO 材料品名表(编号, 品名, 类别) VALUES (?, ?, ?)", {500, "自购钢板", "大材"});
        outcome.db->exec("UPDATE MyVersion SET Version = ?", {20990101});
    }
    app::Startup again(prompter, [] {});
    app::StartupOutcome outcome = again.run();
    QVERIFY(outcome.db);
    QCOMPARE(outcome.db->scalar("SELECT COUNT(*) FROM 系统功能表").toInt(), 193);
    QCOMPARE(outcome.db->scalar("SELECT COUNT(*) FROM 材料品名表").toInt(), 124);
    // A database that belongs to another build keeps saying so.
    QCOMPARE(outcome.db->scalar("SELECT Version FROM MyVersion").toInt(), 20990101);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void StartupTest::localCopyFailureEndsStartup()
{
    DataRootGuard root;
    QFile blocker(root.file("LocalDb"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ScriptedPrompter prompter;
    prompter.expectInform("创建本地数据库不成功！！", "Velkan提示");
    app::Startup startup(prompter, [] {});
    QVERIFY(!startup.run().db);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

QUARROW_TEST(StartupTest)
#include "startup_test.moc"
