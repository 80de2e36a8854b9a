/*
 * Drives the contract query window with simulated clicks and input over a test database: the list
 * and its search, the contract's boxes, the grids on its tabs, and fetching the contract text by
 * FTP. Messages and dialogs go to a ScriptedPrompter, so a test queues what it expects before the
 * action that raises it and checks done() at the end. Widgets are found by object name, which ties
 * the tests to those names. Where a copy of the text matters, a temporary folder is the root for
 * copies and a local FTP server, or a port nobody listens on, is the host.
 */
#include "admin/contract_text_transfer.h"
#include "app/main_window.h"
#include "local_ftp_server.h"
#include "purchase_contract_fixture.h"
#include "purchasing/purchase_contract_query_window.h"
#include "purchasing/purchase_contract_text.h"
#include "purchasing/purchasing_windows.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/window_registry.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

namespace cf = contract_fixture;
using purchasing::PurchaseContractQueryWindow;

namespace {

// Must equal the number a default ContractRow carries, because addQueryData stores its first
// contract without setting one and then hangs lines, payments and settlement on this value.
const QString kContract = QStringLiteral("GXHT240315001");

// The user has one site, which keeps the third contract of the query data out of the list: two
// rows show, not three.
common::Session queryUser()
{
    return cf::user("王五", {"一号工地"}, {26});
}

// Two contracts of the user's site, one elsewhere; the first is settled,
// with two lines, receipts in all four tables, payments and a settlement.
void addQueryData(platform::Db& db)
{
    cf::ContractRow row;
    row.level = 0;
    row.effective = 1;
    row.settled = 1;
    cf::addContract(db, row);
    row.number = "GXHT240315002";
    row.supplier = "远大钢材";
    // The row is reused, so the flag has to be taken back here or the second contract would count
    // as settled too.
    row.settled = 0;
    cf::addContract(db, row);
    row.number = "GXHT240315003";
    row.site = "二号工地";
    cf::addContract(db, row);
    // The amounts add up to 1250, while quantity times price would give 1000 + 300 = 1300, the
    // same as the total stored on the contract. A window showing 1250 has therefore summed the
    // lines' own amounts.
    cf::addLines(db, kContract, {{"大材", "钢筋", "Φ12", "吨", 10, 100, 1000}, {"零星材料", "铁丝", "8#", "卷", 3, 100, 250}});
    // Per material the receipts come to 12 for 1200 and 2 for 185, together 1385. The settlement
    // below fits them: 1385 less the 500 paid is 885.
    cf::addReceipt(db, {"材料入库表", "RK001", "钢筋", "Φ12", 10, 1000});
    cf::addReceipt(db, {"大材直进直出表", "ZC001", "钢筋", "Φ12", 2, 200, 0});
    cf::addReceipt(db, {"零星材料入库表", "LR001", "铁丝", "8#", 1, 90});
    cf::addReceipt(db, {"零星材料直进直出表", "LZ001", "铁丝", "8#", 1, 95});
    db.exec("INSERT INTO 供应商帐目明细(工资编号, 日期, 姓名, 类别, 支取金额, 付款类别, 工地名称, 经办人, 审核状态, 状态, 级别, "
            "合同编号) VALUES ('FK240321001', ?, '宏达建材', '现金', 500, '预付款', '一号工地', '张三', '通过', 1, 1, ?)",
            {QDate(2024, 3, 21), kContract});
    db.exec("INSERT INTO 供应商结算表(编号, 合同编号, 姓名, 工地名称, 入库未付款金额, 已付款金额, 结算金额, 付款标志, 经办人, "
            "审核状态, 状态, 级别, 结算日期) VALUES ('GJS240325001', ?, '宏达建材', '一号工地', 1385, 500, 885, '未付', '张三', "
            "'通过', 1, 1, ?)",
            {kContract, QDate(2024, 3, 25)});
}

// Clears the table first, so the row for the test's own port is the only host the window can find.
void setFtpHost(platform::Db& db, int port)
{
    db.exec(QStringLiteral("DELETE FROM Ftp"));
    // The local host speaks plain FTP only.
    db.exec(QStringLiteral("INSERT INTO Ftp(FtpHost, FtpUrl, FtpName, FtpPassword, FtpPort, FtpAllowPlain) VALUES "
                           "('127.0.0.1', '', 'contract', 'pass 1', ?, 1)"),
            {QString::number(port)});
}

// A missing box yields a text naming it, so the comparison fails with a readable message where a
// null pointer would crash the test run.
QString queryBox(QWidget& window, const QString& name)
{
    auto* box = window.findChild<QLineEdit*>(name);
    return box ? box->text() : QStringLiteral("<no %1>").arg(name);
}

QStringList queryRow(QTableWidget* grid, int row)
{
    QStringList cells;
    // A cell without an item reads as an empty string, so blank cells in a total row can be
    // compared like the others.
    for (int c = 0; c < grid->columnCount(); ++c)
        cells << (grid->item(row, c) ? grid->item(row, c)->text() : QString());
    return cells;
}

// Item rectangles are in viewport coordinates, so the click has to go to the viewport and not to
// the table. The row needs an item in column 1 and must be scrolled into view.
void clickQueryRow(QWidget& window, const char* grid, int row)
{
    auto* list = window.findChild<QTableWidget*>(grid);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row, 1)).center());
}

void clickQueryTab(QWidget& window, int tab)
{
    QTabBar* tabs = window.findChild<QTabWidget*>("SSTab1")->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
}

// An action is not a widget and cannot be clicked; the toolbar's own button for it can. The
// caption is looked up as the action's object name, not as its visible text.
void pressQuery(QWidget& window, const char* caption)
{
    auto* bar = window.findChild<QToolBar*>("Toolbar1");
    QTest::mouseClick(bar->widgetForAction(bar->findChild<QAction*>(QString::fromUtf8(caption))), Qt::LeftButton);
}

void typeSearch(QWidget& window, const QString& text)
{
    auto* box = window.findChild<QLineEdit*>("TxtMh0");
    box->setFocus();
    // Commits the whole text at once, as a Chinese input method does; key clicks cannot produce
    // these characters. The text goes in at the cursor and does not replace what the box already
    // holds.
    QInputMethodEvent typed;
    typed.setCommitString(text);
    QApplication::sendEvent(box, &typed);
}

// Shows the window and waits until it is exposed, since the simulated clicks rely on laid-out,
// visible widgets. A timeout only warns, and the test goes on to its own checks.
struct QueryWindow : PurchaseContractQueryWindow {
    QueryWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session, const QString& root = {})
        : PurchaseContractQueryWindow(db, prompter, session, root)
    {
        show();
        if (!QTest::qWaitForWindowExposed(this))
            qWarning("query window not exposed");
    }
};

// The second contract of the query data, which has no lines, clicked in
// the list: the window says so and lists what was delivered on it.
struct ContractWithoutLinesShown {
    explicit ContractWithoutLinesShown(platform::Db& db) : window(db, prompter, session)
    {
        // Queued before the click, because the message is raised while the click is being handled.
        prompter.expectInform(PurchaseContractQueryWindow::kNoLines);
        clickQueryRow(window, "MSF0", 1);
        lines = window.findChild<QTableWidget*>("MSH");
    }

    // The prompter and session must stay declared above the window: members are built in
    // declaration order and the window takes both in its constructor. They are also destroyed
    // after it.
    ScriptedPrompter prompter;
    const common::Session session = queryUser();
    QueryWindow window;
    QTableWidget* lines = nullptr;
};

} // namespace

class PurchaseContractQueryWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void menuOpensTheQueryAndAContractShows();
    void contractWithoutLinesAndAFailingTab();
    void actualUnitPriceShowsTwoRoundedDecimals();
    void textWithoutContractAsksForOne();
    void fetchedCopyOpensWithoutTheHost();
    void textMissingOnTheHostIsTold();
    void brokenFetchLeavesNoCopy();
};

// Typed search, a click on a contract, its tabs, a click in a tab's grid and
// 重置, as a user would.
void PurchaseContractQueryWindowTest::menuOpensTheQueryAndAContractShows()
{
    TestDb t(TestDb::Content::Seeded);
    addQueryData(t.db());
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    purchasing::registerPurchasingWindows(registry);
    // The registry is filled before the main window is built on it, and the user is logged in
    // before the menu entry is triggered.
    app::MainWindow main(t.db(), prompter, registry, {});
    main.logIn(queryUser());
    prompter.expectDialog("供销合同综合查询", [&](QDialog& dialog) {
        // QVERIFY and QCOMPARE leave a failed test with a bare return, which a lambda returning
        // int cannot contain. The inner lambda takes that return, and the outer one still hands
        // back a dialog result.
        [&] {
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            auto* list = dialog.findChild<QTableWidget*>("MSF0");
            QCOMPARE(list->rowCount(), 2);
            QCOMPARE(dialog.findChild<QTabWidget*>("SSTab1")->currentIndex(), 2);
            typeSearch(dialog, "宏达");
            // The search runs only after a delay, so the row count is polled instead of being read
            // at once.
            QTRY_COMPARE(list->rowCount(), 1);
            clickQueryRow(dialog, "MSF0", 0);
            QCOMPARE(queryBox(dialog, "Txt0"), kContract);
            QCOMPARE(queryBox(dialog, "Txt8"), QString("宏达建材"));
            QCOMPARE(queryBox(dialog, "Txt15"), QString("1250"));   // the lines' total, not the stored 1300
            QVERIFY(dialog.findChild<QRadioButton*>("OptJSzt0")->isChecked());
            auto* lines = dialog.findChild<QTableWidget*>("MSH");
            // Two lines and the total row.
            QCOMPARE(lines->rowCount(), 3);
            // The last three columns are received quantity, unit price and amount: 1200 / 12 =
            // 100.00 here, and 185 / 2 = 92.50 in the next row.
            QCOMPARE(queryRow(lines, 0).mid(9), QStringList({"12", "100.00", "1200"}));
            QCOMPARE(queryRow(lines, 1).mid(9), QStringList({"2", "92.50", "185"}));
            // The total row carries the contract amount in column 8 and the received amount in
            // column 11; quantity and price between them stay blank, as sums over different
            // materials.
            QCOMPARE(queryRow(lines, 2).mid(0, 1) + queryRow(lines, 2).mid(8), QStringList({"合计：", "1250", "", "", "1385"}));
            QCOMPARE(queryBox(dialog, "TxtJs0"), QString("1250"));
            QCOMPARE(queryBox(dialog, "TxtJs3"), QString("885"));
            QCOMPARE(queryBox(dialog, "TxtJs13"), QString("GJS240325001"));

            clickQueryTab(dialog, 0);
            auto* receipts = dialog.findChild<QTableWidget*>("MSF1");
            QCOMPARE(receipts->rowCount(), 4);
            QCOMPARE(queryRow(receipts, 0).mid(0, 3), QStringList({"1", "ZC001", "宏达建材"}));
            clickQueryTab(dialog, 1);
            auto* payments = dialog.findChild<QTableWidget*>("MSF2");
            QCOMPARE(payments->rowCount(), 1);
            QCOMPARE(queryRow(payments, 0).at(8), QString("500"));
            clickQueryTab(dialog, 0);
            clickQueryRow(dialog, "MSF1", 0);
            // The settlement amount read 885 before; a click on a receipt row leaves its box
            // empty.
            QVERIFY(queryBox(dialog, "TxtJs3").isEmpty());

            pressQuery(dialog, "重置");
            QVERIFY(queryBox(dialog, "Txt0").isEmpty());
            QVERIFY(queryBox(dialog, "TxtMh0").isEmpty());
            QVERIFY(!dialog.findChild<QRadioButton*>("OptJSzt0")->isChecked());
            QCOMPARE(lines->rowCount(), 0);
            QCOMPARE(list->rowCount(), 2);
            QCOMPARE(dialog.findChild<QTabWidget*>("SSTab1")->currentIndex(), 2);
            // Waits past the search delay, so a search started by the reset emptying the box would
            // have run by the next check.
            QTest::qWait(PurchaseContractQueryWindow::kSearchDelayMs + 100);
            QCOMPARE(list->rowCount(), 2);   // no search left waiting
            pressQuery(dialog, "退出");
            QVERIFY(!dialog.isVisible());
        }();
        return int(QDialog::Rejected);
    });
    // The dialog script above runs inside this call, so it has to be queued first.
    main.findChild<QAction*>("mnu_GxHtFind")->trigger();
    // Fails when a queued expectation was never met, and names it; without this a dialog that did
    // not open would pass unnoticed.
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// A contract without lines says so, also when goods were delivered on it,
// and still lists and totals them; a tab whose table cannot be read says so
// and shows no rows.
void PurchaseContractQueryWindowTest::contractWithoutLinesAndAFailingTab()
{
    TestDb t;
    addQueryData(t.db());
    cf::addReceipt(t.db(), {"材料入库表", "RK009", "水泥", "P.O42.5", 4, 1200, 1, "GXHT240315002"});
    ContractWithoutLinesShown shown(t.db());
    QWidget& window = shown.window;
    ScriptedPrompter& prompter = shown.prompter;
    QTableWidget* lines = shown.lines;
    // The delivered 水泥 matches no line and gets a row of its own, followed by the total row.
    QCOMPARE(lines->rowCount(), 2);
    QCOMPARE(queryRow(lines, 0).at(3), QString("水泥"));
    QCOMPARE(queryRow(lines, 1).at(0), QString("合计："));
    QCOMPARE(queryRow(lines, 1).at(11), QString("1200"));
    // The contract total is the sum of its lines, so it is 0 here although goods worth 1200
    // arrived.
    QCOMPARE(queryBox(window, "Txt15"), QString("0"));
    QVERIFY(window.findChild<QRadioButton*>("OptJSzt1")->isChecked());

    clickQueryRow(window, "MSF0", 0);
    // Renamed only after the contract was clicked, because that click reads the same receipt
    // tables for the lines grid. One table lacking the column is enough to fail the whole receipts
    // tab.
    t->exec("ALTER TABLE 零星材料入库表 RENAME COLUMN 合同编号 TO 合同编号旧");
    prompter.expectInform(PurchaseContractQueryWindow::kTabFailed.arg("入库明细"));
    clickQueryTab(window, 0);
    QCOMPARE(window.findChild<QTableWidget*>("MSF1")->rowCount(), 0);
    // The payments come from another table, so their tab still fills after the failure.
    clickQueryTab(window, 1);
    QCOMPARE(window.findChild<QTableWidget*>("MSF2")->rowCount(), 1);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// The actual unit price of a line is its amount over its quantity in the
// money mask: 2.01 over 2 is 1.01, as the decimal figure rounds.
void PurchaseContractQueryWindowTest::actualUnitPriceShowsTwoRoundedDecimals()
{
    TestDb t;
    addQueryData(t.db());
    cf::addReceipt(t.db(), {"材料入库表", "RK009", "水泥", "P.O42.5", 2, 2.01, 1, "GXHT240315002"});
    ContractWithoutLinesShown shown(t.db());
    // 2.01 / 2 is 1.005, which as a double lies slightly below that value; rounding the binary
    // figure would show 1.00.
    QCOMPARE(queryRow(shown.lines, 0).mid(9), QStringList({"2", "1.01", "2.01"}));
    QVERIFY2(shown.prompter.done(), qPrintable(shown.prompter.pending()));
}

// No row is clicked, so no contract is chosen, and the button has to answer with a message instead
// of starting a fetch.
void PurchaseContractQueryWindowTest::textWithoutContractAsksForOne()
{
    TestDb t;
    ScriptedPrompter prompter;
    const common::Session session = queryUser();
    QueryWindow window(t.db(), prompter, session);
    prompter.expectInform(PurchaseContractQueryWindow::kChooseContract);
    QTest::mouseClick(window.findChild<QPushButton*>("CmdFindFile"), Qt::LeftButton);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// A copy on the workstation opens as it is: the host (here none listening)
// is never asked.
void PurchaseContractQueryWindowTest::fetchedCopyOpensWithoutTheHost()
{
    TestDb t;
    addQueryData(t.db());
    int port = 0;
    {
        // The server exists just long enough to obtain a port; once the scope ends nothing listens
        // there, and an attempt to connect would fail.
        LocalFtpServer gone(false);
        port = gone.port();
    }
    setFtpHost(t.db(), port);
    QTemporaryDir root;
    QDir(root.path()).mkpath("CGContractDown");
    // The window looks for a copy under the root in CGContractDown, named by contract number with
    // .docx, so path and name must match exactly.
    QFile copy(root.path() + "/CGContractDown/" + kContract + ".docx");
    QVERIFY(copy.open(QIODevice::WriteOnly));
    copy.write("an earlier copy");
    copy.close();
    ScriptedPrompter prompter;
    const common::Session session = queryUser();
    QueryWindow window(t.db(), prompter, session, root.path());
    clickQueryRow(window, "MSF0", 0);
    // The answer no keeps the existing copy, which is then opened. Yes would lead to the dead
    // port.
    prompter.expectAsk(admin::kFetchAgain, false);
    // Gives only the end of the path, since the root is a temporary folder with a new name in each
    // run.
    prompter.expectOpenUrl("CGContractDown/" + kContract + ".docx");
    QTest::mouseClick(window.findChild<QPushButton*>("CmdFindFile"), Qt::LeftButton);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QVERIFY(window.findChild<QLabel*>("Cd")->isVisible());
}

void PurchaseContractQueryWindowTest::textMissingOnTheHostIsTold()
{
    TestDb t;
    addQueryData(t.db());
    LocalFtpServer server(false);
    QDir(server.home()).mkpath("CGContract");   // other contracts' texts are there
    setFtpHost(t.db(), server.port());
    QTemporaryDir root;
    ScriptedPrompter prompter;
    const common::Session session = queryUser();
    QueryWindow window(t.db(), prompter, session, root.path());
    clickQueryRow(window, "MSF0", 0);
    prompter.expectInform(purchasing::PurchaseContractText::kRemoteMissing);
    QTest::mouseClick(window.findChild<QPushButton*>("CmdFindFile"), Qt::LeftButton);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    // A failed fetch must not leave an empty file, which the next click would take for a fetched
    // copy.
    QVERIFY(!QFileInfo::exists(root.path() + "/CGContractDown/" + kContract + ".docx"));
    QVERIFY(window.findChild<QPushButton*>("CmdFindFile")->isEnabled());
}

// The host stops partway through a slow transfer: the button rests while
// it runs, and neither the copy nor a part of it stays behind.
void PurchaseContractQueryWindowTest::brokenFetchLeavesNoCopy()
{
    TestDb t;
    addQueryData(t.db());
    // The second argument slows the transfer: 400000 bytes at 20000 a second last twenty seconds,
    // long enough to stop the server midway.
    LocalFtpServer server(false, 20000);
    QDir(server.home()).mkpath("CGContract");
    QFile text(server.home() + "/CGContract/" + kContract + ".docx");
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write(QByteArray(400000, 'x'));
    text.close();
    setFtpHost(t.db(), server.port());
    QTemporaryDir root;
    ScriptedPrompter prompter;
    const common::Session session = queryUser();
    QueryWindow window(t.db(), prompter, session, root.path());
    clickQueryRow(window, "MSF0", 0);
    auto* button = window.findChild<QPushButton*>("CmdFindFile");
    const QString copies = root.path() + "/CGContractDown";
    bool restedWhileFetching = false;
    // A second into a transfer of twenty: the host stops.
    QTimer::singleShot(1000, &window, [&] {
        restedWhileFetching =
            !button->isEnabled() && window.findChild<QLabel*>("Cd")->text() == PurchaseContractQueryWindow::kFetching;
        server.stop();
    });
    prompter.expectInform("合同文本下载失败：");
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(restedWhileFetching);
    // Hidden files are listed too, so a partial download under a hidden temporary name would also
    // be found.
    QCOMPARE(QDir(copies).entryList(QDir::Files | QDir::Hidden), QStringList());
    QVERIFY(button->isEnabled());
    QVERIFY(!window.findChild<QLabel*>("Cd")->isVisible());
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

QUARROW_TEST(PurchaseContractQueryWindowTest)
#include "purchase_contract_query_window_test.moc"
