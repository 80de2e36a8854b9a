#include "app/application.h"
#include "app/connection_opener.h"
#include "app/main_window.h"
#include "app/server_settings.h"
#include "app_fixtures.h"
#include "common/names.h"
#include "common/outcome.h"
#include "common/outcome_book.h"
#include "common/save_protocol.h"
#include "common/session.h"
#include "finance/bank_window.h"
#include "employees/employee_window.h"
#include "employees/employee_windows.h"
#include "finance/finance_windows.h"
#include "materials/material_windows.h"
#include "suppliers/supplier_windows.h"
#include "pg_bouncer.h"
#include "pg_proxy.h"
#include "platform/paths.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/widgets.h"
#include "ui/window_registry.h"
#include "window_driving.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <memory>

using namespace driving;
using app::ConnectionOpener;

namespace lost_server {

// A workstation in a session on the test cluster, reached through the
// proxy (and behind it, where asked, a connection pooler), with the
// receipts register (收款单) open and a receipt typed into it.
struct Workstation {
    enum class Path { Direct, ThroughPooler };
    // Whether the windows' outcomes go to a book of the session once they
    // let them go, as the program's do.
    enum class Book { None, Kept };
    TestDb database{TestDb::Content::Seeded};
    QTemporaryDir socketFolder;
    std::unique_ptr<PgBouncer> pooler;
    PgProxy proxy;
    DataRootGuard root;
    ScriptedPrompter prompter;
    // What 退出 in the window of a lost server does, as the program wires it.
    std::function<void()> leave = [] {};
    std::unique_ptr<platform::Db> db;
    common::Session user;
    app::WindowRegistry registry;
    std::unique_ptr<common::OutcomeBook> book;
    std::unique_ptr<QWidget> window;
    QString number;

    // In a session with the window `name` open, nothing typed.
    explicit Workstation(const QString& name, Path path = Path::Direct, Book kept = Book::None)
        : pooler(path == Path::ThroughPooler ? std::make_unique<PgBouncer>(database.target().port) : nullptr)
        , proxy(pooler ? pooler->port() : database.target().port, {.socketFolder = socketFolder.path()})
    {
        const platform::DbTarget through = proxy.target(database.target());
        const app::ServerSettings settings{through.databaseName, through.user, through.password,
                                           through.host + u',' + QString::number(through.port)};
        if (!app::writeServerSettings(platform::AppPaths::settingsFile(), platform::AppPaths::keyFile(), settings))
            qFatal("no settings written");
        db = app::openDatabase(prompter, [this] { leave(); });
        if (!db)
            qFatal("no session");
        user.personId = "7";
        user.personName = "张三";
        user.sites = {"一号工地"};
        user.functionList = QString(200, u'1');
        finance::registerFinanceWindows(registry);
        employees::registerEmployeeWindows(registry);
        materials::registerMaterialWindows(registry);
        suppliers::registerSupplierWindows(registry);
        if (kept == Book::Kept) {
            book = std::make_unique<common::OutcomeBook>(*db, prompter);
            registry.keepOutcomesIn(*book);
        }
        open(name);
    }
    // With the receipts register open and a receipt typed into it.
    explicit Workstation(Path path = Path::Direct, Book kept = Book::None)
        : Workstation(names::window::kReceipts, path, kept)
    {
        number = typeReceipt();
    }
    // The window `name` opened afresh, in place of the one there was.
    void open(const QString& name)
    {
        app::WindowContext context{user, *db, prompter, nullptr};
        window.reset(registry.create(name, context));
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qFatal("the window is not shown");
        QApplication::setActiveWindow(window.get());
    }
    // A new receipt typed into the receipts register: the number 添加 showed.
    QString typeReceipt()
    {
        clickTool(*window, "添加");
        const QString shown = child<QLineEdit>(*window, "Txt0")->text();
        typeText(*window, "Txt2", QStringLiteral("250.5"));
        type(*window, "Cmb", QStringLiteral("一号工地"));
        type(*window, "cmbxm", QStringLiteral("工程付款"));
        type(*window, "CmbSkFs", QStringLiteral("现金"));
        return shown;
    }
    // `save` clicked with the answer to its COMMIT lost and the server
    // gone, then the window closed, agreed to, and gone as the program's
    // closed windows go: its outcome is the book's.
    void loseTheSaveAndClose(const std::function<void()>& save);
    int stored() { return database->scalar("SELECT COUNT(*) FROM 入帐表").toInt(); }
    bool entryOnScreen() const
    {
        return window->isVisible() && child<QLineEdit>(*window, "Txt0")->text() == number
            && child<QLineEdit>(*window, "Txt2")->text() == QStringLiteral("250.5");
    }
    // The same while its save is not known: what was typed, and no number
    // (the one the save drew is nobody's yet).
    bool entryOnScreenWithoutItsNumber() const
    {
        return window->isVisible() && child<QLineEdit>(*window, "Txt0")->text().isEmpty()
            && child<QLineEdit>(*window, "Txt2")->text() == QStringLiteral("250.5");
    }
    QString pending() { return prompter.pending() + prompter.transcript().join(u'\n'); }
};

// The window of a lost server as its user meets it: shown, then one of its
// buttons clicked, or closed with Esc.
std::function<int(QDialog&)> answerLostServer(const char* button)
{
    return [button](QDialog& dialog) {
        showDialog(dialog);
        if (button)
            QTest::mouseClick(child<QAbstractButton>(dialog, button), Qt::LeftButton);
        else
            QTest::keyClick(&dialog, Qt::Key_Escape);
        return dialog.result();
    };
}

// A tool of a book page's own toolbar, clicked.
void clickPageTool(QWidget& window, const QByteArray& toolbar, const char* caption)
{
    auto* bar = child<QToolBar>(window, toolbar.constData());
    for (QAction* action : bar->actions())
        if (action->text() == QString::fromUtf8(caption))
            QTest::mouseClick(bar->widgetForAction(action), Qt::LeftButton);
}

// Into a text box or a drop-down's, as an input method commits it.
void typeWords(QWidget& window, const char* name, const QString& text)
{
    auto* field = child<QWidget>(window, name);
    auto* combo = qobject_cast<QComboBox*>(field);
    QLineEdit* box = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(field);
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    typeCommitted(box, text);
}

void Workstation::loseTheSaveAndClose(const std::function<void()>& save)
{
    proxy.cutNextCommitAnswerAndGoDown();
    prompter.expectInform(common::kSaveNotKnown);
    save();
    // Closing asks the server first, then the clerk.
    prompter.expectDialog(ConnectionOpener::kLostServerWindow, answerLostServer(nullptr));
    prompter.expectAsk(QStringLiteral("保存的单据是否已经存入。"), true);
    window->close();
    QVERIFY2(prompter.done(), qPrintable(pending()));
    QVERIFY(!window->isVisible());
    window.reset();
}

} // namespace lost_server

using namespace lost_server;

class LostServerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void entryWaitsForTheServerAndIsStoredOnce();
    void lostServerWindowOffersNoSettings();
    void leavingAsksAboutTheUnsavedEntry_data();
    void leavingAsksAboutTheUnsavedEntry();
    void leavingFromAWindowsOwnQuestionEndsTheProgram_data();
    void leavingFromAWindowsOwnQuestionEndsTheProgram();
    void readsGoOnAfterAFailedQuietReopen();
    void lostServerIsAskedOnceAnAction();
    void saveAgainAfterALostCommitAnswerStoresNothingTwice();
    void nextConnectionTellsTheEntryItWasStored();
    void correctionWhileAwayIsAChangeOfTheStoredDocument();
    void correctionWhileAwayChangesTheListedEntry_data();
    void correctionWhileAwayChangesTheListedEntry();
    void poolerThatTurnsToLendSessionsIsNamedAtEachSave();
    void closedPagesSaveIsToldByItsPage();
    void closedWindowsSaveIsToldByWhatWasTyped();
    void entryTypedAgainUnchangedIsToldStoredAndAsksNothing();
    void addTellsWhenItCannotReadTheNumber_data();
    void addTellsWhenItCannotReadTheNumber();
    void addAfterARestartReadsTheNumber_data();
    void addAfterARestartReadsTheNumber();
    void damagedBookStillTellsTheSaveItCanRead();
};

void LostServerTest::init()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("a server that goes away (LostServerTest_pg)");
}

// The server stops in the middle of a session: three presses of 保存 are
// refused plainly, the window of the lost server offers 重试 and goes, and
// the program and the entry stay. Once the server is back, 保存 stores the
// entry, once.
void LostServerTest::entryWaitsForTheServerAndIsStoredOnce()
{
    Workstation s;
    s.proxy.goDown();
    // The save's first statement finds the connection gone.
    s.prompter.expectInform(common::kServerAway);
    clickTool(*s.window, "保存");
    // The next ones ask the user first: 重试 fails while the server is away,
    // and the window comes back until he closes it. Each press is an
    // action of its own, the events between them handled.
    s.prompter.expectDialog(ConnectionOpener::kLostServerWindow, answerLostServer("CmdRetry"));
    s.prompter.expectDialog(ConnectionOpener::kLostServerWindow, answerLostServer(nullptr));
    s.prompter.expectInform(common::kServerAway);
    QCoreApplication::processEvents();
    clickTool(*s.window, "保存");
    s.prompter.expectDialog(ConnectionOpener::kLostServerWindow, answerLostServer(nullptr));
    s.prompter.expectInform(common::kServerAway);
    QCoreApplication::processEvents();
    clickTool(*s.window, "保存");
    QVERIFY2(s.prompter.done(), qPrintable(s.pending()));
    QVERIFY(s.entryOnScreen());
    QCOMPARE(s.stored(), 0);

    s.proxy.comeUp();
    s.prompter.expectAsk(QStringLiteral("是否打印收款单"), false);
    clickTool(*s.window, "保存");
    QVERIFY2(s.prompter.done(), qPrintable(s.pending()));
    QCOMPARE(s.stored(), 1);
    QCOMPARE(s.database->scalar("SELECT 金额 FROM 入帐表 WHERE 编号 = ?", {s.number}).toDouble(), 250.5);
}

// Inside a session the window after a failed connection holds no settings
// to type: nobody changes where the connection goes, and the stored
// password is sent nowhere else, without the menu's guarded window.
void LostServerTest::lostServerWindowOffersNoSettings()
{
    Workstation s;
    const QByteArray settingsBefore = [] {
        QFile file(platform::AppPaths::settingsFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    s.proxy.goDown();
    s.prompter.expectInform(common::kServerAway);
    clickTool(*s.window, "保存");
    int fields = -1;
    QStringList captions;
    s.prompter.expectDialog(ConnectionOpener::kLostServerWindow, [&](QDialog& dialog) {
        fields = int(dialog.findChildren<QLineEdit*>().size() + dialog.findChildren<QComboBox*>().size());
        for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
            captions << button->text();
        return answerLostServer(nullptr)(dialog);
    });
    s.prompter.expectInform(common::kServerAway);
    clickTool(*s.window, "保存");
    QVERIFY2(s.prompter.done(), qPrintable(s.pending()));
    QCOMPARE(fields, 0);
    QCOMPARE(captions, (QStringList{ConnectionOpener::kRetry, ConnectionOpener::kLeave}));
    QFile file(platform::AppPaths::settingsFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), settingsBefore);
}

void LostServerTest::leavingAsksAboutTheUnsavedEntry_data()
{
    QTest::addColumn<bool>("leave");
    QTest::newRow("是") << true;
    QTest::newRow("否") << false;
}

// 退出 in the window of a lost server leaves the way the main window's 退出
// does, once the save that met it is told refused: each unsaved entry is
// asked about before it goes. 否 keeps the program, the main window and the
// entry, asked once.
void LostServerTest::leavingAsksAboutTheUnsavedEntry()
{
    QFETCH(bool, leave);
    Workstation s;
    bool ended = false;
    app::WindowRegistry none;
    app::MainWindow main(*s.db, s.prompter, none, [&ended] { ended = true; });
    main.show();
    s.leave = [&main] { main.unloadAllWindows(); };
    s.proxy.goDown();
    s.prompter.expectInform(common::kServerAway);
    clickTool(*s.window, "保存");
    s.prompter.expectDialog(ConnectionOpener::kLostServerWindow, answerLostServer("CmdLeave"));
    s.prompter.expectInform(common::kServerAway);
    s.prompter.expectAsk(common::kAskDiscardEntry, leave);
    clickTool(*s.window, "保存");
    QTRY_VERIFY2(s.prompter.done(), qPrintable(s.pending()));
    QCoreApplication::processEvents();
    QCOMPARE(ended, leave);
    QCOMPARE(main.isVisible(), !leave);
    QCOMPARE(s.entryOnScreen(), !leave);
    QCOMPARE(s.stored(), 0);
    if (leave)
        return;
    s.proxy.comeUp();
    s.prompter.expectAsk(QStringLiteral("是否打印收款单"), false);
    clickTool(*s.window, "保存");
    QVERIFY2(s.prompter.done(), qPrintable(s.pending()));
    QCOMPARE(s.stored(), 1);
}

void LostServerTest::leavingFromAWindowsOwnQuestionEndsTheProgram_data()
{
    QTest::addColumn<QString>("step");
    QTest::newRow("Esc") << "Esc";
    QTest::newRow("title bar's close") << "close";
    QTest::newRow("重置") << "重置";
}

// A receipt whose save is not known: the clerk leaves it (Esc, the close
// button, 重置), the window asks the server first and meets it lost. 退出
// there ends the program as its words say, once the window's step is over:
// the program asks once whether to end with the save not known (the
// window's step asks nothing of its own on the way), the main window goes
// and the program ends, the outcome kept for the next run.
void LostServerTest::leavingFromAWindowsOwnQuestionEndsTheProgram()
{
    QFETCH(QString, step);
    Workstation s(Workstation::Path::Direct, Workstation::Book::Kept);
    bool ended = false;
    app::MainWindow main(*s.db, s.prompter, s.registry, [&ended] { ended = true; });
    main.show();
    s.leave = [&main] { main.unloadAllWindows(); };
    s.proxy.cutNextCommitAnswerAndGoDown();
    s.prompter.expectInform(common::kSaveNotKnown);
    clickTool(*s.window, "保存");
    QVERIFY2(s.prompter.done(), qPrintable(s.pending()));

    s.prompter.expectDialog(ConnectionOpener::kLostServerWindow, answerLostServer("CmdLeave"));
    s.prompter.expectAsk(QStringLiteral("确定要退出程序吗"), true);
    if (step == "Esc")
        QTest::keyClick(s.window.get(), Qt::Key_Escape);
    else if (step == "close")
        s.window->close();
    else
        clickTool(*s.window, "重置");
    QTRY_VERIFY2(ended, qPrintable(s.pending()));
    QVERIFY2(s.prompter.done(), qPrintable(s.pending()));
    QVERIFY(!main.isVisible());
    QVERIFY(!s.window->isVisible());
}

// A background check found the server away and could not reopen: once the
// server is back the next read makes the connection again and goes through.
// A window that opens while the server is away reads its lists one after
// another: the window of the lost server comes once for them all, closed
// there, and again at the user's next action.
void LostServerTest::lostServerIsAskedOnceAnAction()
{
    Workstation s;
    s.proxy.goDown();
    QVERIFY(!s.db->ensureConnection(platform::Db::Reopen::Quietly));
    s.prompter.expectDialog(ConnectionOpener::kLostServerWindow, answerLostServer(nullptr));
    for (int list = 0; list < 4; ++list)
        QVERIFY(!s.db->ensureConnection());
    QVERIFY2(s.prompter.done(), qPrintable(s.pending()));
    QCoreApplication::processEvents();
    s.prompter.expectDialog(ConnectionOpener::kLostServerWindow, answerLostServer(nullptr));
    QVERIFY(!s.db->ensureConnection());
    QVERIFY2(s.prompter.done(), qPrintable(s.pending()));
    s.proxy.comeUp();
    QCoreApplication::processEvents();
    s.db->ensureConnection();
    QVERIFY(s.db->isOpen());
}

void LostServerTest::readsGoOnAfterAFailedQuietReopen()
{
    Workstation s;
    s.proxy.goDown();
    QVERIFY(!s.db->ensureConnection(platform::Db::Reopen::Quietly));
    QVERIFY(!s.db->isOpen());
    s.proxy.comeUp();
    int stored = -1;
    try {
        stored = s.db->scalar(QStringLiteral("SELECT COUNT(*) FROM 入帐表")).toInt();
    } catch (const platform::DbError& e) {
        QFAIL(qPrintable(e.logText()));
    }
    QCOMPARE(stored, 0);
    QVERIFY(s.db->isOpen());
}

// The server stops while the COMMIT of the typed receipt is on its way: the
// user is told that nobody can say yet, and the entry stays, without the
// number the save drew. Once the server is back, 保存 asks it first: the receipt was
// stored, so it is not stored again; the user reads its number and the
// window stands as after that save, the stored receipt on screen and
// nothing of it to be typed over: the next receipt, begun by 添加, is a new
// one, and the first stays as it was stored.
void LostServerTest::saveAgainAfterALostCommitAnswerStoresNothingTwice()
{
    Workstation s;
    s.proxy.cutNextCommitAnswerAndGoDown();
    s.prompter.expectInform(common::kSaveNotKnown);
    clickTool(*s.window, "保存");
    QVERIFY2(s.prompter.done(), qPrintable(s.pending()));
    QVERIFY(s.entryOnScreenWithoutItsNumber());

    s.proxy.comeUp();
    s.prompter.expectInform(common::kEarlierSaveStored.arg(s.number));
    clickTool(*s.window, "保存");
    QVERIFY2(s.prompter.done(), qPrintable(s.pending()));
    QCOMPARE(s.stored(), 1);
    QVERIFY(s.entryOnScreen());
    QVERIFY(toolEnabled(*s.window, "添加"));
    QVERIFY(!toolEnabled(*s.window, "保存"));
    QVERIFY(!child<QLineEdit>(*s.window, "Txt2")->isEnabled());

    const QString first = s.number;
    s.number = s.typeReceipt();
    typeText(*s.window, "Txt2", QStringLiteral("99"));
    s.prompter.expectAsk(QStringLiteral("是否打印收款单"), false);
    clickTool(*s.window, "保存");
    QVERIFY2(s.prompter.done(), qPrintable(s.pending()));
    QCOMPARE(s.stored(), 2);
    QCOMPARE(s.database->scalar("SELECT 金额 FROM 入帐表 WHERE 编号 = ?", {first}).toDouble(), 250.5);
}

// The connection is made again by something else (a read of another
// window, the notice check): the entry learns there that it was stored.
void LostServerTest::nextConnectionTellsTheEntryItWasStored()
{
    Workstation s;
    s.proxy.cutNextCommitAnswerAndGoDown();
    s.prompter.expectInform(common::kSaveNotKnown);
    clickTool(*s.window, "保存");
    QVERIFY2(s.prompter.done(), qPrintable(s.pending()));
    s.proxy.comeUp();
    s.prompter.expectInform(common::kEarlierSaveStored.arg(s.number));
    QCOMPARE(s.db->scalar(QStringLiteral("SELECT COUNT(*) FROM 入帐表")).toInt(), 1);
    QTRY_VERIFY2(s.prompter.done(), qPrintable(s.pending()));
    QCOMPARE(s.stored(), 1);
}

// The answer is lost and the server goes away; the clerk corrects the
// receipt meanwhile. Back, 保存 finds the first save stored: the window is
// that receipt, asks, and puts the correction back over it as its change;
// the next 保存 changes it. One receipt, corrected.
void LostServerTest::correctionWhileAwayIsAChangeOfTheStoredDocument()
{
    Workstation s;
    s.proxy.cutNextCommitAnswerAndGoDown();
    s.prompter.expectInform(common::kSaveNotKnown);
    clickTool(*s.window, "保存");
    QVERIFY2(s.prompter.done(), qPrintable(s.pending()));
    typeText(*s.window, "Txt3", QStringLiteral("corrected"));

    s.proxy.comeUp();
    s.prompter.expectAsk(common::kEarlierSaveStoredKeepChange.arg(s.number), true);
    clickTool(*s.window, "保存");
    QVERIFY2(s.prompter.done(), qPrintable(s.pending()));
    QCOMPARE(s.stored(), 1);
    QVERIFY(s.entryOnScreen());
    QCOMPARE(child<QLineEdit>(*s.window, "Txt3")->text(), QStringLiteral("corrected"));

    s.prompter.expectAsk(QStringLiteral("是否打印收款单"), false);
    clickTool(*s.window, "保存");
    QVERIFY2(s.prompter.done(), qPrintable(s.pending()));
    QCOMPARE(s.stored(), 1);
    QCOMPARE(platform::textOf(s.database->scalar(QStringLiteral("SELECT 备注 FROM 入帐表"))), QStringLiteral("corrected"));
}

// The same where the stored entry is shown from a list: a page of a book
// (银行帐管理's accounts) and 员工登记. Back, 保存 finds the entry stored,
// the window shows it and puts the correction back over it as its change;
// the next 保存 changes that entry. One entry, corrected.
void LostServerTest::correctionWhileAwayChangesTheListedEntry_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("toolbar");
    QTest::addColumn<QString>("numberBox");
    QTest::addColumn<QStringList>("typed");   // box, text, box, text...
    QTest::addColumn<QString>("correctedBox");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("askNext");
    QTest::newRow("book page") << names::window::kBankAccounts << "TobarZh" << "Txtzh0"
                               << QStringList{"Txtzh1", "62220001", "Txtzh2", "工商银行", "Txtzh3", "2000"}
                               << "Txtzh2" << "银行帐户" << "开户行" << finance::BankWindow::kSaveAnother;
    QTest::newRow("员工登记") << names::window::kEmployees << "TobarYG" << "TxtYG0"
                          << QStringList{"TxtYG1", "张三", "Cmb0", "木工", "TxtYG8", "新来的"} << "TxtYG8" << "员工表"
                          << "备注" << employees::EmployeeWindow::kAskNext;
}

void LostServerTest::correctionWhileAwayChangesTheListedEntry()
{
    QFETCH(QString, window);
    QFETCH(QString, toolbar);
    QFETCH(QString, numberBox);
    QFETCH(QStringList, typed);
    QFETCH(QString, correctedBox);
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, askNext);
    Workstation s(window);
    const QByteArray bar = toolbar.toUtf8();
    clickPageTool(*s.window, bar, "添加");
    const QString number = child<QLineEdit>(*s.window, numberBox.toUtf8().constData())->text();
    QVERIFY(!number.isEmpty());
    for (qsizetype i = 0; i + 1 < typed.size(); i += 2)
        typeWords(*s.window, typed.at(i).toUtf8().constData(), typed.at(i + 1));
    s.proxy.cutNextCommitAnswerAndGoDown();
    s.prompter.expectInform(common::kSaveNotKnown);
    clickPageTool(*s.window, bar, "保存");
    QVERIFY2(s.prompter.done(), qPrintable(s.pending()));
    typeWords(*s.window, correctedBox.toUtf8().constData(), QStringLiteral("改过的"));

    const auto count = [&] { return s.database->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(); };
    const int before = count();
    s.proxy.comeUp();
    s.prompter.expectAsk(common::kEarlierSaveStoredKeepChange.arg(number), true);
    clickPageTool(*s.window, bar, "保存");
    QVERIFY2(s.prompter.done(), qPrintable(s.pending()));
    QCOMPARE(count(), before);
    QCOMPARE(child<QLineEdit>(*s.window, numberBox.toUtf8().constData())->text(), number);
    QCOMPARE(child<QLineEdit>(*s.window, correctedBox.toUtf8().constData())->text(), QStringLiteral("改过的"));

    s.prompter.expectAsk(askNext, false);
    clickPageTool(*s.window, bar, "保存");
    QVERIFY2(s.prompter.done(), qPrintable(s.pending()));
    QCOMPARE(count(), before);
    const QString stored = QStringLiteral("SELECT %1 FROM %2 WHERE 编号 = ?").arg(column, table);
    QCOMPARE(platform::textOf(s.database->scalar(stored, {number})), QStringLiteral("改过的"));
}

// The pooler in front of the server turns to lending its server sessions
// out while the program runs, and another client holds the one this
// workstation's connection was made in. The server is up: each 保存 is
// refused naming the pooler and what to do, never as a server away, and
// no window of a lost server comes up to wait for it. Nothing is stored and
// the entry stays.
void LostServerTest::poolerThatTurnsToLendSessionsIsNamedAtEachSave()
{
    Workstation s(Workstation::Path::ThroughPooler);
    const int madeIn = s.db->scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
    s.pooler->switchTo(PgBouncer::Mode::Transaction);
    s.db->scalar(QStringLiteral("SELECT 1"));
    const QString holderName = QStringLiteral("lent-session-holder");
    {
        QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), holderName);
        holder.setHostName(QStringLiteral("127.0.0.1"));
        holder.setPort(s.pooler->port());
        holder.setDatabaseName(s.database.target().databaseName);
        holder.setUserName(s.database.target().user);
        QVERIFY(holder.open());
        QSqlQuery held(holder);
        QVERIFY(held.exec(QStringLiteral("BEGIN")));
        QVERIFY(held.exec(QStringLiteral("SELECT pg_backend_pid()")) && held.next());
        QCOMPARE(held.value(0).toInt(), madeIn);

        for (int press = 0; press < 2; ++press) {
            s.prompter.expectInform(QStringLiteral("pool_mode = session"));
            clickTool(*s.window, "保存");
            QVERIFY2(s.prompter.done(), qPrintable(s.pending()));
            QCoreApplication::processEvents();
        }
        QVERIFY2(!s.prompter.transcript().join(u'\n').contains(common::kServerAway), qPrintable(s.pending()));
        QVERIFY(s.entryOnScreen());
        QCOMPARE(s.stored(), 0);
        held.exec(QStringLiteral("ROLLBACK"));
    }
    QSqlDatabase::removeDatabase(holderName);
}

// An account typed on its page of 银行帐管理 and saved while the server goes
// away; the window closed, the clerk told once the server is back names
// the page he typed it on, not the window.
void LostServerTest::closedPagesSaveIsToldByItsPage()
{
    Workstation s(names::window::kBankAccounts, Workstation::Path::Direct, Workstation::Book::Kept);
    clickPageTool(*s.window, "TobarZh", "添加");
    for (const auto& [box, text] : {std::pair{"Txtzh1", "62220001"}, {"Txtzh2", "工商银行"}, {"Txtzh3", "2000"}})
        typeWords(*s.window, box, QString::fromUtf8(text));
    s.loseTheSaveAndClose([&s] { clickPageTool(*s.window, "TobarZh", "保存"); });

    s.proxy.comeUp();
    s.prompter.expectInform(QStringLiteral("「帐户信息登记」中"));
    s.db->ensureConnection();
    QTRY_VERIFY2_WITH_TIMEOUT(s.prompter.done(), qPrintable(s.pending()), 10000);
    QVERIFY2(s.prompter.transcript().last().contains(QStringLiteral("已经存入数据库")), qPrintable(s.pending()));
}

// A receipt saved while the server goes away, its window closed: the
// clerk told once the server is back reads which receipt it was (its site
// and its amount), not only the window and the hour.
void LostServerTest::closedWindowsSaveIsToldByWhatWasTyped()
{
    Workstation s(Workstation::Path::Direct, Workstation::Book::Kept);
    s.loseTheSaveAndClose([&s] { clickTool(*s.window, "保存"); });

    s.proxy.comeUp();
    s.prompter.expectInform(QStringLiteral("已经存入数据库"));
    s.db->ensureConnection();
    QTRY_VERIFY2_WITH_TIMEOUT(s.prompter.done(), qPrintable(s.pending()), 10000);
    const QString told = s.prompter.transcript().last();
    QVERIFY2(told.contains(QStringLiteral("一号工地")) && told.contains(QStringLiteral("250.5")), qPrintable(told));
}

// A receipt saved while the server goes away, its window closed; once the
// server is back the clerk opens the register again and types the same
// receipt. Its 保存 finds the first one stored and says so: nothing of what
// he typed differs, so nothing is offered as a change of it.
void LostServerTest::entryTypedAgainUnchangedIsToldStoredAndAsksNothing()
{
    Workstation s(Workstation::Path::Direct, Workstation::Book::Kept);
    s.loseTheSaveAndClose([&s] { clickTool(*s.window, "保存"); });

    s.proxy.comeUp();
    s.open(names::window::kReceipts);
    s.typeReceipt();
    s.prompter.expectInform(common::kEarlierSaveStored.arg(s.number));
    clickTool(*s.window, "保存");
    QVERIFY2(s.prompter.done(), qPrintable(s.pending()));
    QCOMPARE(s.stored(), 1);
    QVERIFY(s.entryOnScreen());
}

void LostServerTest::addTellsWhenItCannotReadTheNumber_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("toolbar");
    QTest::addColumn<QString>("numberBox");
    // On the document frame, and a window of its own.
    QTest::newRow("大材出库登记") << names::window::kBulkIssues << "Toolbar1" << "Txt0";
    QTest::newRow("供应商付款单") << names::window::kSupplierPayments << "TobarFK" << "TxtFK0";
}

// The server stops before 添加: the number a new entry would get cannot be
// read. The window of a lost server comes, as at the next 保存; closed, 添加
// says so and what happens (the save takes one), and the number box stays
// empty, never looking like a day without numbers.
void LostServerTest::addTellsWhenItCannotReadTheNumber()
{
    QFETCH(QString, window);
    QFETCH(QString, toolbar);
    QFETCH(QString, numberBox);
    Workstation s(window);
    s.proxy.goDown();
    s.prompter.expectDialog(ConnectionOpener::kLostServerWindow, answerLostServer(nullptr));
    s.prompter.expectInform(common::kNumberNotRead);
    clickPageTool(*s.window, toolbar.toUtf8(), "添加");
    QVERIFY2(s.prompter.done(), qPrintable(s.pending()));
    QCOMPARE(child<QLineEdit>(*s.window, numberBox.toUtf8().constData())->text(), QString());
}

void LostServerTest::addAfterARestartReadsTheNumber_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("toolbar");
    QTest::addColumn<QString>("numberBox");
    QTest::addColumn<bool>("full");
    for (const bool full : {false, true}) {
        const char* how = full ? ", the server full" : "";
        QTest::addRow("大材出库登记%s", how) << names::window::kBulkIssues << "Toolbar1" << "Txt0" << full;
        QTest::addRow("供应商付款单%s", how) << names::window::kSupplierPayments << "TobarFK" << "TxtFK0" << full;
    }
}

// The server restarts between two entries: the connection is gone, and
// the first statement of 添加 finds it so. It is made again, and the read
// of the new number goes out on it: the number is shown, nothing told.
// Where every connection the server allows is taken by then, 添加 names it
// full, as the next 保存 would, in the window of a lost server; its 重试,
// once a connection is free again, reads the number, and nothing more is
// told.
void LostServerTest::addAfterARestartReadsTheNumber()
{
    QFETCH(QString, window);
    QFETCH(QString, toolbar);
    QFETCH(QString, numberBox);
    QFETCH(bool, full);
    Workstation s(window);
    s.proxy.goDown();
    s.proxy.comeUp();
    QString told;
    if (full) {
        s.proxy.beFull(true);
        s.prompter.expectDialog(ConnectionOpener::kLostServerWindow, [&](QDialog& dialog) {
            told = child<QLabel>(dialog, "LblFailure")->text();
            s.proxy.beFull(false);
            return answerLostServer("CmdRetry")(dialog);
        });
    }
    clickPageTool(*s.window, toolbar.toUtf8(), "添加");
    QVERIFY2(s.prompter.done(), qPrintable(s.pending()));
    if (full)
        QVERIFY2(told.contains(QStringLiteral("的连接已满")), qPrintable(told));
    QVERIFY2(!s.prompter.transcript().join(u'\n').contains(common::kNumberNotRead), qPrintable(s.pending()));
    QVERIFY(!child<QLineEdit>(*s.window, numberBox.toUtf8().constData())->text().isEmpty());
}

// A receipt saved while the server goes away, its window closed; the
// program ends, and its file of saves not known loses its end (a disk
// that filled as it was written). The next run tells the file damaged,
// and still tells, once the server is back, that the receipt it could
// read was stored; the register opened again stores nothing twice.
void LostServerTest::damagedBookStillTellsTheSaveItCanRead()
{
    Workstation s(Workstation::Path::Direct, Workstation::Book::Kept);
    s.loseTheSaveAndClose([&s] { clickTool(*s.window, "保存"); });
    s.book.reset();
    QFile file(common::OutcomeBook::nextRunFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    QVERIFY(bytes.endsWith(']'));
    bytes.chop(1);
    bytes += ",{\"run\":\"";
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size());
    file.close();

    s.proxy.comeUp();
    s.db->ensureConnection();
    common::OutcomeBook next(*s.db, s.prompter);
    s.prompter.expectInform(QStringLiteral("已经损坏：能读出的 1 项")).expectInform(QStringLiteral("已经存入数据库"));
    next.takeFromLastRun();
    QVERIFY2(s.prompter.done(), qPrintable(s.pending()));
    QVERIFY2(s.prompter.transcript().last().contains(QStringLiteral("250.5")), qPrintable(s.pending()));
    QCOMPARE(s.stored(), 1);
}

QUARROW_TEST(LostServerTest)
#include "lost_server_test.moc"
