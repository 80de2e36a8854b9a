/*
 * Drives the overview window as a user would, with mouse clicks and typed text, and reads the
 * results back from its widgets, from printed PDFs and from the folder of fetched contract texts.
 * A scripted prompter stands in for message boxes, questions and opened files: a test queues what
 * it expects, performs the click, then checks with done() that nothing is left over. The text
 * tests point the Ftp table at a server inside the test process, which can answer, break off or
 * stay silent. Widgets are found by object name, so renaming one in the window breaks these tests.
 */
#include "admin/contract_text_transfer.h"
#include "contract_overview_fixtures.h"
#include "app/main_window.h"
#include "contracts/contract_overview_window.h"
#include "contracts/contract_text.h"
#include "contracts/contracts_windows.h"
#include "local_ftp_server.h"
#include "report_output.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/window_registry.h"
#include "window_driving.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTcpServer>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace of = contract_overview_fixtures;
using contracts::ContractOverviewWindow;

namespace {

// A box that cannot be found yields a marker with its name, so the comparison fails with a
// readable text instead of a null pointer crash.
QString overviewBox(QWidget& window, const QString& name)
{
    auto* found = window.findChild<QLineEdit*>(name);
    return found ? found->text() : QStringLiteral("<no %1>").arg(name);
}

// Returns null for an unknown name, and the callers use the result unchecked.
QTableWidget* overviewGrid(QWidget& window, const char* name)
{
    return window.findChild<QTableWidget*>(QString::fromUtf8(name));
}

void clickOverviewRow(QWidget& window, int row)
{
    driving::clickCell(overviewGrid(window, "MSF0"), row, 1);
}

// Clicks the middle of the tab's own rectangle, so the change takes the same path as a user's
// click. The tab must be visible in the bar for that.
void clickOverviewTab(QWidget& window, int tab)
{
    QTabBar* tabs = window.findChild<QTabWidget*>("SSTab1")->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
}

// Column 1 holds the contract number, as column 0 is a running number. Returns -1 when the
// contract is not listed.
int overviewRowOf(QWidget& window, const QString& number)
{
    QTableWidget* list = overviewGrid(window, "MSF0");
    for (int r = 0; r < list->rowCount(); ++r)
        if (driving::cell(list, r, 1) == number)
            return r;
    return -1;
}

// Existing hosts are deleted first, so the window can find only the local one. This has to run
// before the fetch is clicked.
void setOverviewFtpHost(platform::Db& db, int port)
{
    db.exec(QStringLiteral("DELETE FROM Ftp"));
    // The local host speaks plain FTP only.
    db.exec(QStringLiteral("INSERT INTO Ftp(FtpHost, FtpUrl, FtpName, FtpPassword, FtpPort, FtpAllowPlain) VALUES "
                           "('127.0.0.1', '', 'contract', 'pass 1', ?, 1)"),
            {QString::number(port)});
}

// Shows itself on construction and waits until it is on screen, because the tests send it mouse
// clicks. root is the folder under which fetched texts land in ContractDown.
struct OverviewTestWindow : ContractOverviewWindow {
    OverviewTestWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session, const QString& root = {})
        : ContractOverviewWindow(db, prompter, session, {}, root)
    {
        show();
        if (!QTest::qWaitForWindowExposed(this))
            qWarning("window not exposed");
    }
};

} // namespace

class ContractOverviewWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void filterContractTabsAndPrint();
    void anotherContractClearsTheTabs();
    void textNeedsAContract();
    void textFetchedOnceThenOpenedFromTheCopy();
    void textMissingOnTheHostIsTold();
    void brokenFetchLeavesNoCopy();
    void silentHostTimesOut();
};

void ContractOverviewWindowTest::filterContractTabsAndPrint()
{
    TestDb t(TestDb::Content::Seeded);
    ProgramShare share;
    of::addOverviewData(t.db());
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    contracts::registerContractWindows(registry);
    app::MainWindow main(t.db(), prompter, registry, {});
    main.logIn(of::overviewUser());
    QTemporaryDir dir;
    // The handler has to be queued before the menu action at the end, since triggering that action
    // opens the dialog and runs it.
    prompter.expectDialog("工程合同综合查询", [&](QDialog& dialog) {
        // QCOMPARE and QVERIFY leave the enclosing function with a plain return, which does not
        // compile in a handler that returns int. The inner lambda takes that return, and the
        // handler still reaches its own.
        [&] {
            driving::showDialog(dialog);
            auto& window = static_cast<ContractOverviewWindow&>(dialog);
            // Sends printing to a PDF file whose text can be read back.
            window.setPrintOutput({common::ReportOutput::Kind::Pdf, dir.filePath("htmx.pdf")});
            QCOMPARE(overviewGrid(dialog, "MSF0")->rowCount(), 2);
            QCOMPARE(dialog.findChild<QTabWidget*>("SSTab1")->currentIndex(), 2);
            // The name belongs to two parties and would match kFirst and kMain. Together with the
            // option below only kFirst is left.
            typeCommitted(driving::child<QLineEdit>(dialog, "Txtfind2"), contract_fixtures::kBuilder);
            clickOption(dialog.findChild<QRadioButton*>("Opt1"));
            driving::click(dialog, "VsNetBut10");
            QCOMPARE(overviewGrid(dialog, "MSF0")->rowCount(), 1);
            QCOMPARE(driving::cell(overviewGrid(dialog, "MSF0"), 0, 0), QString("1"));
            clickOverviewRow(dialog, 0);
            // Choosing a contract fills the detail boxes and also resets the filter option set
            // above.
            QVERIFY(!dialog.findChild<QRadioButton*>("Opt1")->isChecked());
            QCOMPARE(overviewBox(dialog, "Txt0"), of::kFirst);
            QCOMPARE(overviewBox(dialog, "Txt9"), contract_fixtures::kBuilder);
            QCOMPARE(overviewBox(dialog, "Txt3"), contract_fixtures::kCompany);
            QCOMPARE(overviewBox(dialog, "Txt21"), QString("300"));
            // OptJSzt1 marks a contract that is not settled; OptJSzt0 is its counterpart for a
            // settled one.
            QVERIFY(dialog.findChild<QRadioButton*>("OptJSzt1")->isChecked());
            QCOMPARE(overviewGrid(dialog, "MSH")->rowCount(), 3);
            // The tab chosen when a contract is shown lists its reductions at once.
            QCOMPARE(overviewGrid(dialog, "MSF3")->rowCount(), 1);
            // Effective documents of kFirst for tabs 0 to 4: claim 300, increase 2000, decrease
            // 500, reward 100, and payments 1000 and 2000. Pending ones and the change of neither
            // kind are not counted.
            const int expected[5] = {1, 1, 1, 1, 2};
            for (int tab = 0; tab < 5; ++tab) {
                clickOverviewTab(dialog, tab);
                // Grid names run one ahead of the tab index: tab 0 fills MSF1, tab 4 fills MSF5.
                QCOMPARE(overviewGrid(dialog, QString("MSF%1").arg(tab + 1).toUtf8().constData())->rowCount(), expected[tab]);
            }
            clickOverviewTab(dialog, 5);
            // kFirst has no settlement, so the summary stays empty rather than showing 0.
            QVERIFY(overviewBox(dialog, "TxtJS8").isEmpty());
            driving::click(dialog, "cmdhtmx");
            const QString text = pdfText(dir.filePath("htmx.pdf"));
            QVERIFY2(text.contains(of::kFirst) && text.contains("瓦工") && text.contains("木工"), qPrintable(text));
            // Each tab prints its effective rows: the claims, the pending one left out.
            window.setPrintOutput({common::ReportOutput::Kind::Pdf, dir.filePath("htspmx.pdf")});
            clickOverviewTab(dialog, 0);
            driving::click(dialog, "CmdJS1");
            const QString claims = pdfText(dir.filePath("htspmx.pdf"));
            QVERIFY2(claims.contains("300") && !claims.contains("400"), qPrintable(claims));
            driving::clickTool(dialog, "退出");
        }();
        return int(QDialog::Rejected);
    });
    main.findChild<QAction*>("mnu_GcHtZhCx")->trigger();
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void ContractOverviewWindowTest::anotherContractClearsTheTabs()
{
    TestDb t;
    of::addOverviewData(t.db());
    ScriptedPrompter prompter;
    const common::Session session = of::overviewUser();
    OverviewTestWindow window(t.db(), prompter, session);
    clickOverviewRow(window, overviewRowOf(window, of::kFirst));
    // Fills two tabs for kFirst first, so that the clearing checked below has something to clear.
    clickOverviewTab(window, 4);
    clickOverviewTab(window, 0);
    QCOMPARE(overviewGrid(window, "MSF5")->rowCount(), 2);
    QCOMPARE(overviewGrid(window, "MSF1")->rowCount(), 1);
    clickOverviewRow(window, overviewRowOf(window, of::kSecond));
    QCOMPARE(overviewBox(window, "Txt0"), of::kSecond);
    QCOMPARE(overviewGrid(window, "MSF1")->rowCount(), 0);
    // kSecond does have a payment, yet the grid is empty: choosing a contract clears the tabs, and
    // this one is filled again only when it is clicked, as the last step shows.
    QCOMPARE(overviewGrid(window, "MSF5")->rowCount(), 0);
    QCOMPARE(overviewGrid(window, "MSH")->rowCount(), 0);
    QCOMPARE(overviewBox(window, "Txt21"), QString("0"));
    // Settled: the summary shows the lines' total beside the settlement's own figures.
    QVERIFY(window.findChild<QRadioButton*>("OptJSzt0")->isChecked());
    // The lines' total is 0 because kSecond has no lines, while the settlement carries its own
    // contract amount of 900. The two figures come from different tables and need not agree.
    QCOMPARE(overviewBox(window, "TxtJS0"), QString("0"));
    QCOMPARE(overviewBox(window, "TxtJS1"), QString("900"));
    QCOMPARE(overviewBox(window, "TxtJS8"), QString("800"));
    clickOverviewTab(window, 4);
    QCOMPARE(overviewGrid(window, "MSF5")->rowCount(), 1);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void ContractOverviewWindowTest::textNeedsAContract()
{
    TestDb t;
    // No overview data is added and no row is clicked, so the window has no contract to work on.
    // Each button must then tell the user so, in the order queued here.
    ScriptedPrompter prompter;
    const common::Session session = of::overviewUser();
    OverviewTestWindow window(t.db(), prompter, session);
    prompter.expectInform(ContractOverviewWindow::kChooseForText);
    driving::click(window, "CmdFindFile");
    prompter.expectInform(ContractOverviewWindow::kChooseToPrint);
    driving::click(window, "cmdhtmx");
    prompter.expectInform(ContractOverviewWindow::kChooseToPrint);
    driving::click(window, "CmdJS3");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// The host's text is fetched into ContractDown and opened, the strip hidden
// once the transfer has completed; the next click, told not to fetch again,
// opens that copy without the host, which is gone by then.
void ContractOverviewWindowTest::textFetchedOnceThenOpenedFromTheCopy()
{
    TestDb t;
    of::addOverviewData(t.db());
    QTemporaryDir root;
    // Held by pointer so that the server can be shut down in the middle of the test.
    auto server = std::make_unique<LocalFtpServer>(false);
    QDir(server->home()).mkpath("Contract");
    // The host keeps texts in the folder Contract under the contract number, and the local copy
    // takes the same file name.
    QFile text(server->home() + "/Contract/" + of::kFirst + ".docx");
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("the contract's text");
    // Closing writes out the buffered bytes; left open, the server could send an empty or partial
    // file.
    text.close();
    setOverviewFtpHost(t.db(), server->port());
    ScriptedPrompter prompter;
    const common::Session session = of::overviewUser();
    OverviewTestWindow window(t.db(), prompter, session, root.path());
    clickOverviewRow(window, overviewRowOf(window, of::kFirst));
    prompter.expectOpenUrl("ContractDown/" + of::kFirst + ".docx");
    driving::click(window, "CmdFindFile");
    // Checked before the second click as well, so a first fetch that opened nothing cannot be
    // hidden by the second.
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QFile copy(root.path() + "/ContractDown/" + of::kFirst + ".docx");
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), QByteArray("the contract's text"));
    QVERIFY(!window.findChild<QLabel*>("Cd")->isVisible());
    server.reset();
    // The answer false means keep the copy. With the server gone, a window that fetched all the
    // same would report a failure, which the prompter does not expect.
    prompter.expectAsk(admin::kFetchAgain, false);
    prompter.expectOpenUrl("ContractDown/" + of::kFirst + ".docx");
    driving::click(window, "CmdFindFile");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void ContractOverviewWindowTest::textMissingOnTheHostIsTold()
{
    TestDb t;
    of::addOverviewData(t.db());
    LocalFtpServer server(false);
    // The folder exists but holds no file, so the host can be reached and only the text is absent.
    // That has its own message, apart from that of a failed download.
    QDir(server.home()).mkpath("Contract");
    setOverviewFtpHost(t.db(), server.port());
    QTemporaryDir root;
    ScriptedPrompter prompter;
    const common::Session session = of::overviewUser();
    OverviewTestWindow window(t.db(), prompter, session, root.path());
    clickOverviewRow(window, overviewRowOf(window, of::kFirst));
    prompter.expectInform(contracts::ContractText::kRemoteMissing);
    driving::click(window, "CmdFindFile");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QVERIFY(!QFileInfo::exists(root.path() + "/ContractDown/" + of::kFirst + ".docx"));
    // The button is disabled during a fetch and must come back after a failure too, or the user
    // could not try again.
    QVERIFY(window.findChild<QPushButton*>("CmdFindFile")->isEnabled());
}

// The host stops partway through a slow transfer: the button rests while
// it runs, and neither the copy nor a part of it stays behind.
void ContractOverviewWindowTest::brokenFetchLeavesNoCopy()
{
    TestDb t;
    of::addOverviewData(t.db());
    LocalFtpServer server(false, 20000);
    QDir(server.home()).mkpath("Contract");
    QFile text(server.home() + "/Contract/" + of::kFirst + ".docx");
    QVERIFY(text.open(QIODevice::WriteOnly));
    // The body has to be large enough to be still under way when the timer below fires after 1000
    // ms; a finished transfer could no longer be broken off.
    text.write(QByteArray(400000, 'x'));
    text.close();
    setOverviewFtpHost(t.db(), server.port());
    QTemporaryDir root;
    ScriptedPrompter prompter;
    const common::Session session = of::overviewUser();
    OverviewTestWindow window(t.db(), prompter, session, root.path());
    clickOverviewRow(window, overviewRowOf(window, of::kFirst));
    auto* button = window.findChild<QPushButton*>("CmdFindFile");
    bool restedWhileFetching = false;
    // Runs while the click below is still being handled, which works only if the fetch keeps
    // processing events. If it did not, the flag would still be false when it is checked after the
    // click.
    QTimer::singleShot(1000, &window, [&] {
        restedWhileFetching =
            !button->isEnabled() && window.findChild<QLabel*>("Cd")->text() == ContractOverviewWindow::kFetching;
        server.stop();
    });
    prompter.expectInform("合同文本下载失败：");
    driving::click(window, "CmdFindFile");
    QVERIFY(restedWhileFetching);
    // Hidden files are listed too, so a partial download under a dotted name would also be
    // noticed. A folder that was never created gives an empty list as well.
    QCOMPARE(QDir(root.path() + "/ContractDown").entryList(QDir::Files | QDir::Hidden), QStringList());
    QVERIFY(button->isEnabled());
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// A host that takes the connection and never answers: the transfer gives
// up after its wait, says so, and keeps nothing.
void ContractOverviewWindowTest::silentHostTimesOut()
{
    TestDb t;
    of::addOverviewData(t.db());
    // The system completes connections to a listening socket by itself, so the client gets through
    // but never receives a greeting.
    QTcpServer silent;
    // No port is given, so the system picks a free one, which is then written to the Ftp table.
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    setOverviewFtpHost(t.db(), silent.serverPort());
    QTemporaryDir root;
    ScriptedPrompter prompter;
    const common::Session session = of::overviewUser();
    OverviewTestWindow window(t.db(), prompter, session, root.path());
    clickOverviewRow(window, overviewRowOf(window, of::kFirst));
    prompter.expectInform("合同文本下载失败：");
    // Returns only once the transfer has given up, so this test takes as long as that wait.
    driving::click(window, "CmdFindFile");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(QDir(root.path() + "/ContractDown").entryList(QDir::Files | QDir::Hidden), QStringList());
    QVERIFY(window.findChild<QPushButton*>("CmdFindFile")->isEnabled());
}

// The class with Q_OBJECT is declared in a source file, so the output of moc has to be included
// here, after the class.
QUARROW_TEST(ContractOverviewWindowTest)
#include "contract_overview_window_test.moc"
