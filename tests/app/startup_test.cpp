#include "app/application.h"
#include "app/splash_windows.h"
#include "app/startup.h"
#include "app/version.h"
#include "app_fixtures.h"
#include "file_mode.h"
#include "first_start_script.h"
#include "pg_bouncer.h"
#include "pg_proxy.h"
#include "common/names.h"
#include "common/session.h"
#include "common/store_transaction.h"
#include "finance/finance_windows.h"
#include "platform/db/schema.h"
#include "platform/paths.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/window_registry.h"
#include "window_driving.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <thread>

namespace {

// Ends, from another connection, the first backend of the database that
// waits for a lock: the server going away in the middle of a save.
void endTheWaitingConnection(const TestDb& database)
{
    std::unique_ptr<platform::Db> killer = database.connect();
    for (int i = 0; i < 500; ++i) {
        const QVariant pid = killer->scalar(
            "SELECT pid FROM pg_stat_activity WHERE datname = current_database() AND wait_event_type = 'Lock' "
            "ORDER BY pid LIMIT 1");
        if (pid.isValid()) {
            killer->query("SELECT pg_terminate_backend(CAST(? AS INTEGER))", {pid});
            return;
        }
        QThread::msleep(20);
    }
    qWarning("no save waited for the lock");
}

// A database of the test cluster made empty for the test, as an office's
// administrator makes one for the program to build: no table in it.
class EmptyServerDatabase {
public:
    EmptyServerDatabase()
        : name_(QStringLiteral("quarrow_empty_%1").arg(QCoreApplication::applicationPid()))
        , admin_(TestDb::serverTarget(QStringLiteral("postgres")))
    {
        if (!admin_.open())
            qFatal("no connection to the cluster: %s", qPrintable(admin_.lastError()));
        admin_.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
        admin_.exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(name_));
    }
    ~EmptyServerDatabase() { admin_.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_)); }
    const QString& name() const { return name_; }

private:
    QString name_;
    platform::Db admin_;
};

} // namespace

class StartupTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstStartBuildsEverythingWithoutAsking();
    void configuredDatabaseIsSeededOnceAndKeepsItsRows();
    void localCopyFailureEndsStartup();
    void buildNumberDecidesBeforeTheSchemaIsTouched_data();
    void buildNumberDecidesBeforeTheSchemaIsTouched();
    void rowsTheSchemaLeftAsStoredAreTold();
    void saveAfterTheServerEndedTheConnectionGoesThrough();
    void firstStartJoinsAnotherDatabaseBeforeAnySuperuser_data();
    void firstStartJoinsAnotherDatabaseBeforeAnySuperuser();
    void aSecondStartWhileTheFirstStillAsksEndsAtOnce();
    void settingsWindowAfterARefusalBuildsANewEmptyDatabase_data();
    void settingsWindowAfterARefusalBuildsANewEmptyDatabase();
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
    // Inside the private data root, private too: the backups and the
    // contract texts are no other account's to read.
    for (const QString& folder : app::Startup::workingFolders())
        QVERIFY2(modeOf(root.file(folder)) == 0700, qPrintable(folder));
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
    }
    app::Startup again(prompter, [] {});
    app::StartupOutcome outcome = again.run();
    QVERIFY(outcome.db);
    QCOMPARE(outcome.db->scalar("SELECT COUNT(*) FROM 系统功能表").toInt(), 193);
    QCOMPARE(outcome.db->scalar("SELECT COUNT(*) FROM 材料品名表").toInt(), 124);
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

void StartupTest::buildNumberDecidesBeforeTheSchemaIsTouched_data()
{
    QTest::addColumn<int>("recorded");   // 0: MyVersion empty
    QTest::addColumn<bool>("starts");
    QTest::addColumn<int>("afterwards");
    QTest::newRow("an older build's database takes this build's number") << 20150101 << true << app::kBuildDate;
    QTest::newRow("no number yet") << 0 << true << app::kBuildDate;
    QTest::newRow("this build's database") << app::kBuildDate << true << app::kBuildDate;
    QTest::newRow("a newer build's database refuses this build") << 20990101 << false << 20990101;
}

void StartupTest::buildNumberDecidesBeforeTheSchemaIsTouched()
{
    QFETCH(int, recorded);
    QFETCH(bool, starts);
    TestDb database;
    DataRootGuard root;
    QVERIFY(app::writeServerSettings(platform::AppPaths::settingsFile(), platform::AppPaths::keyFile(),
                                     settingsFor(database.target())));
    database->exec("DELETE FROM MyVersion");
    if (recorded)
        database->exec("INSERT INTO MyVersion(Version) VALUES (?)", {recorded});
    // The newer build brought a schema file this build would run again.
    const QString lastFile = platform::schemaFiles().constLast();
    if (!starts)
        database->exec("DELETE FROM SchemaMigrations WHERE 文件 = ?", {lastFile});

    ScriptedPrompter prompter;
    if (!starts)
        prompter.expectInform("版本不一致", "Velkan提示").expectInform("管理员", "Velkan提示");
    app::Startup startup(prompter, [] {});
    QCOMPARE(bool(startup.run().db), starts);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(database->query("SELECT Version FROM MyVersion").size(), 1);
    QTEST(database->scalar("SELECT Version FROM MyVersion").toInt(), "afterwards");
    QCOMPARE(database->scalar("SELECT COUNT(*) FROM SchemaMigrations WHERE 文件 = ?", {lastFile}).toInt(),
             starts ? 1 : 0);
}

// A database an older build left with two suppliers that only a U+3000
// after one name tells apart: brought up to this build, the start says
// which was left as stored, and goes on.
void StartupTest::rowsTheSchemaLeftAsStoredAreTold()
{
    TestDb database;
    DataRootGuard root;
    QVERIFY(app::writeServerSettings(platform::AppPaths::settingsFile(), platform::AppPaths::keyFile(),
                                     settingsFor(database.target())));
    database->exec("INSERT INTO 原材料供应商 (编号, 供应商名称) VALUES (1, '宏达建材'), (2, '宏达建材\u3000')");
    database->exec("DELETE FROM SchemaMigrations WHERE 文件 LIKE '0400%'");
    ScriptedPrompter prompter;
    prompter.expectInform(QStringLiteral("原材料供应商：供应商名称“宏达建材”（后有 U+3000）"), "Velkan提示");
    app::Startup startup(prompter, [] {});
    QVERIFY(startup.run().db);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// The program's own connection, opened by start-up (whose objects are gone
// once it has returned), loses its backend while a receipt's save waits for
// a lock another workstation holds. The failure is reported; the next 保存
// reconnects and stores the receipt as typed.
void StartupTest::saveAfterTheServerEndedTheConnectionGoesThrough()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("the server ends the connection (StartupTest_pg)");
    using namespace driving;
    TestDb database(TestDb::Content::Seeded);
    DataRootGuard root;
    QVERIFY(app::writeServerSettings(platform::AppPaths::settingsFile(), platform::AppPaths::keyFile(),
                                     settingsFor(database.target())));
    ScriptedPrompter prompter;
    std::unique_ptr<platform::Db> db = app::openDatabase(prompter);
    QVERIFY(db);

    common::Session session;
    session.personId = "7";
    session.personName = "张三";
    session.sites = {"一号工地"};
    session.functionList = QString(200, u'1');
    app::WindowRegistry registry;
    finance::registerFinanceWindows(registry);
    app::WindowContext context{session, *db, prompter, nullptr};
    std::unique_ptr<QWidget> window(registry.create(names::window::kReceipts, context));
    QVERIFY(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QApplication::setActiveWindow(window.get());
    clickTool(*window, "添加");
    const QString number = child<QLineEdit>(*window, "Txt0")->text();
    typeText(*window, "Txt2", QStringLiteral("250.5"));
    type(*window, "Cmb", QStringLiteral("一号工地"));
    type(*window, "cmbxm", QStringLiteral("工程付款"));
    type(*window, "CmbSkFs", QStringLiteral("现金"));

    std::unique_ptr<platform::Db> other = database.connect();
    other->exec("BEGIN");
    other->exec("LOCK TABLE 入帐表 IN SHARE ROW EXCLUSIVE MODE");
    std::thread server([&database] { endTheWaitingConnection(database); });
    prompter.expectInform(QString());
    clickTool(*window, "保存");
    server.join();
    other->exec("ROLLBACK");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join(u'\n')));
    QCOMPARE(database->scalar("SELECT COUNT(*) FROM 入帐表").toInt(), 0);

    prompter.expectAsk(QStringLiteral("是否打印收款单"), false);
    clickTool(*window, "保存");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join(u'\n')));
    QCOMPARE(database->scalar("SELECT 金额 FROM 入帐表 WHERE 编号 = ?", {number}).toDouble(), 250.5);
}

void StartupTest::firstStartJoinsAnotherDatabaseBeforeAnySuperuser_data()
{
    QTest::addColumn<bool>("theRootsOwn");
    QTest::newRow("another database") << false;
    QTest::newRow("the data root's own file, named") << true;
}

// The first start of an empty data root: the superuser's dialog opens the
// connection window; once it is saved, start-up runs again at once on the
// database it names, and the superuser is made there. The data root's own
// database file, made for the first try, is gone, unless it is the one named.
// While the other database's schema is built the screen says so, not left
// empty with the login hidden behind the superuser's dialog.
void StartupTest::firstStartJoinsAnotherDatabaseBeforeAnySuperuser()
{
    QFETCH(bool, theRootsOwn);
    if (TestDb::backend() != platform::Backend::SQLite)
        QSKIP("uses database files of its own (StartupTest_sqlite)");
    using namespace driving;
    DataRootGuard root;
    QTemporaryDir elsewhere;
    const QString own = platform::AppPaths::defaultSqliteFile();
    const QString shared = theRootsOwn ? own : elsewhere.filePath("shared.db");
    ScriptedPrompter prompter;
    bool joined = false;
    expectFirstStartJoining(prompter, [&](QDialog& dialog) {
        clickOption(child<QRadioButton>(dialog, "OptSqlite"));
        QTest::keyClicks(child<QLineEdit>(dialog, "TxtFile"), shared);
        joined = true;
    });
    QStringList toldWhileJoining;
    const auto schemaWindow = [] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->objectName() == app::SchemaBuildWindow::kName && window->isVisible())
                return window;
        return static_cast<QWidget*>(nullptr);
    };
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        if (QWidget* window = schemaWindow(); window && joined)
            toldWhileJoining << window->findChild<QLabel*>()->text();
    });
    watch.start(0);
    app::StartedDatabase started = app::startUntilLogin(prompter);
    watch.stop();
    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join(u'\n')));
    QCOMPARE(toldWhileJoining.isEmpty(), theRootsOwn);
    if (!theRootsOwn)
        QCOMPARE(toldWhileJoining.constFirst(), app::SchemaBuildWindow::kBuilding);
    QVERIFY(!schemaWindow());
    QVERIFY(started.db);
    QCOMPARE(started.db->target().sqlitePath, shared);
    QCOMPARE(started.db->scalar("SELECT COUNT(*) FROM 用户表").toInt(), 1);
    const QStringList left = QDir(platform::AppPaths::dataRoot()).entryList({"quarrow.db*"}, QDir::Files);
    QCOMPARE(left.contains("quarrow.db"), theRootsOwn);
    QCOMPARE(left.isEmpty(), !theRootsOwn);
}

// A first start on a database it cannot reach yet waits in the connection
// window, saying why. Started again meanwhile, once the user put right what
// the window named, the program says that it is starting already and ends
// asking nothing: it never connects and asks for the superuser while that
// window, with its failure, stays up behind. The first start, told 确定,
// connects and makes the superuser; once it is through, a start goes on.
void StartupTest::aSecondStartWhileTheFirstStillAsksEndsAtOnce()
{
    if (TestDb::backend() != platform::Backend::SQLite)
        QSKIP("uses database files of its own (StartupTest_sqlite)");
    using namespace driving;
    using platform::AppPaths;
    DataRootGuard root;
    const QString folder = root.file("shared");
    const QString shared = folder + "/shared.db";
    QVERIFY(app::writeServerSettings(AppPaths::settingsFile(), AppPaths::keyFile(),
                                     {{}, {}, {}, app::ServerSettings::kSqlitePrefix + shared}));
    ScriptedPrompter first;
    ScriptedPrompter second;
    app::StartedDatabase secondStarted;
    QString failureShown;
    first.expectDialog(names::window::kConnectionSettings, [&](QDialog& dialog) {
        showDialog(dialog);
        failureShown = child<QLabel>(dialog, "LblFailure")->text();
        QDir().mkpath(folder);
        second.expectInform("本程序已在启动中");
        secondStarted = app::startUntilLogin(second);
        click(dialog, "Command1");
        return dialog.result();
    });
    expectFirstSuperuser(first);
    app::StartedDatabase started = app::startUntilLogin(first);
    QVERIFY2(second.done(), qPrintable(second.pending() + second.transcript().join(u'\n')));
    QVERIFY(!secondStarted.db);
    QVERIFY(secondStarted.failed);
    QVERIFY2(failureShown.contains(shared), qPrintable(failureShown));
    QVERIFY2(first.done(), qPrintable(first.pending() + first.transcript().join(u'\n')));
    QVERIFY(started.db);
    QCOMPARE(started.db->target().sqlitePath, shared);
    QCOMPARE(started.db->scalar("SELECT COUNT(*) FROM 用户表").toInt(), 1);

    ScriptedPrompter later;
    app::StartedDatabase laterStarted = app::startUntilLogin(later);
    QVERIFY2(later.done(), qPrintable(later.pending() + later.transcript().join(u'\n')));
    QVERIFY(laterStarted.db);
}

void StartupTest::settingsWindowAfterARefusalBuildsANewEmptyDatabase_data()
{
    QTest::addColumn<bool>("pastItsFirstLook");
    QTest::newRow("a database the server does not have") << false;
    // Refused once the connection was made and had looked at the database:
    // a pooler between lends its sessions out.
    QTest::newRow("the program's database behind a pooler that lends sessions") << true;
}

// The settings are refused: the window comes, and the clerk names a new
// database on the server the administrator has just made, empty. Start-up
// goes on there and builds it, as a start on it would.
void StartupTest::settingsWindowAfterARefusalBuildsANewEmptyDatabase()
{
    QFETCH(bool, pastItsFirstLook);
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("databases of the server (StartupTest_pg)");
    using namespace driving;
    EmptyServerDatabase fresh;
    TestDb built;
    PgBouncer pooler(built.target().port, PgBouncer::Mode::Transaction);
    QTemporaryDir socketFolder;
    PgProxy proxy(pooler.port(), {.socketFolder = socketFolder.path()});
    DataRootGuard root;
    const platform::DbTarget refused =
        pastItsFirstLook ? proxy.target(built.target()) : TestDb::serverTarget(QStringLiteral("no_such_database"));
    const app::ServerSettings first{refused.databaseName, refused.user, refused.password,
                                    refused.host + u',' + QString::number(refused.port)};
    QVERIFY(app::writeServerSettings(platform::AppPaths::settingsFile(), platform::AppPaths::keyFile(), first));
    const app::ServerSettings then = settingsFor(TestDb::serverTarget(fresh.name()));
    ScriptedPrompter prompter;
    prompter.expectDialog(names::window::kConnectionSettings, [&](QDialog& dialog) {
        showDialog(dialog);
        for (const auto& [box, text] : {std::pair{"cmb1", then.dbName}, std::pair{"cmb4", then.dbServer}}) {
            QLineEdit* line = child<QComboBox>(dialog, box)->lineEdit();
            line->setFocus();
            line->selectAll();
            QTest::keyClicks(line, text);
        }
        click(dialog, "Command1");
        return dialog.result();
    });
    app::Startup startup(prompter, [] {});
    app::StartupOutcome outcome = startup.run();
    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join(u'\n')));
    QVERIFY(outcome.db);
    QCOMPARE(outcome.db->target().databaseName, fresh.name());
    QCOMPARE(outcome.db->scalar("SELECT COUNT(*) FROM 系统功能表").toInt(), 193);
    QCOMPARE(outcome.db->scalar("SELECT Version FROM MyVersion").toInt(), app::kBuildDate);
    const common::WriteOutcome saved = common::writeInTransaction(*outcome.db, [&] {
        outcome.db->exec("INSERT INTO 部门表(GroupID, GroupName) VALUES ('01', '工程部')");
        return QStringList{};
    });
    QVERIFY2(saved.ok, qPrintable(saved.refusal.message));
}

QUARROW_TEST(StartupTest)
#include "startup_test.moc"
