/*
 * Drives the fixed asset window and its detail report with mouse clicks and keys, and checks what
 * the user then sees, what the tables hold and what was printed. Widgets and tools are found by
 * object name, so those names are part of what the tests rely on. Rows that a test needs
 * beforehand are saved through FixedAssetStore or written by SQL. Questions and messages go to a
 * ScriptedPrompter: the expected ones are announced before the action that raises them, and done()
 * is checked afterwards. Printing goes to a PDF in a temporary folder.
 */
#include "assets/asset_windows.h"
#include "assets/fixed_asset_window.h"
#include "common/names.h"

#include "asset_fixtures.h"
#include "report_output.h"
#include "check_list_answers.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "common/number_format.h"
#include "ui/report_frame.h"
#include "ui/window_registry.h"
#include "window_driving.h"

#include <QHeaderView>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using assets::FixedAssetStore;
using assets::FixedAssetWindow;
namespace fx = asset_fixtures;
using namespace driving;

namespace {

// The site pickers write the first of the user's sites, as a tick would.
assets::AssetLinks links(const QString& pdf = {})
{
    assets::AssetLinks l;
    // The code tells which page asks: 50 fills CmbZC5, 51 fills CmbZJ0 and any other code CmbTj0.
    // The box is emptied first, so the site is its only item and becomes the current one, as the
    // first item added to an empty combo box does.
    l.pickSite = [](QWidget& window, int code) {
        const char* box = code == 50 ? "CmbZC5" : code == 51 ? "CmbZJ0" : "CmbTj0";
        auto* combo = window.findChild<QComboBox*>(QString::fromLatin1(box));
        combo->clear();
        combo->addItem(fx::kSite);
    };
    // Without a path the output keeps the default of AssetLinks, so a test that looks at a PDF has
    // to pass one.
    if (!pdf.isEmpty())
        l.output = {common::ReportOutput::Kind::Pdf, pdf};
    return l;
}

// The action is found by its object name, which on the page bars equals the caption. The click
// goes to the button that shows it, so a disabled tool does nothing, as for a user. Events are
// processed afterwards, so that work queued by the click is done before the caller looks at the
// window.
void clickPageTool(QWidget& window, const char* bar, const char* caption)
{
    auto* toolbar = child<QToolBar>(window, bar);
    QAction* action = toolbar->findChild<QAction*>(QString::fromUtf8(caption));
    QTest::mouseClick(toolbar->widgetForAction(action), Qt::LeftButton);
    QCoreApplication::processEvents();
}

bool pageToolEnabled(QWidget& window, const char* bar, const char* caption)
{
    return child<QToolBar>(window, bar)->findChild<QAction*>(QString::fromUtf8(caption))->isEnabled();
}

// MatchRecursive alone means an exact match at every level, so the text has to be the whole
// caption of a node that exists. The tree is scrolled first because an item out of view has no
// rectangle to click.
void clickNode(QTreeWidget* tree, const QString& text)
{
    const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchRecursive);
    tree->scrollToItem(found.at(0));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found.at(0)).center());
    QCoreApplication::processEvents();
}

} // namespace

// Most tests put a FixedAssetWindow on the stack with the links above, where a site is filled in
// without a dialog. sitePickersAndAssetNumbersAsTheUserMeetsThem and the two detail report tests
// take their window from the registry instead, with what registerAssetWindows connects to it.
class FixedAssetWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pagesFollowTheFunctions_data();
    void pagesFollowTheFunctions();
    void walkThroughPurchaseStayAndStatistics();
    void sitePickersAndAssetNumbersAsTheUserMeetsThem();
    void refreshLeavesNothingToSave();
    void eachEntryPageStartsWithAdd_data();
    void eachEntryPageStartsWithAdd();
    void movingTheCurrentRowLoadsIt_data();
    void movingTheCurrentRowLoadsIt();
    void halfAUnitFreeIsProposedAndTheTopQueryShowsTheStatistics();
    void yesToNextStartsTheNextPurchase();
    void statisticsPrintTheGridAsSorted();
    void detailReportPrintsThePeriod();
    void detailReportFilters_data();
    void detailReportFilters();
};

void FixedAssetWindowTest::pagesFollowTheFunctions_data()
{
    // The pages the functions grant (the main window's profile) and the page
    // its command selects; the page shown and those that can be selected.
    QTest::addColumn<QList<int>>("granted");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("usable");
    // The row names give the function numbers: 51 is page 0, 52 page 1 and 53 page 2. usable has
    // one character for each page in that order, so "101" bars only the stay page.
    QTest::newRow("all, 折旧管理") << QList<int>{0, 1, 2} << 1 << 1 << "111";
    QTest::newRow("only 52") << QList<int>{1} << 1 << 1 << "010";
    QTest::newRow("only 53, 统计") << QList<int>{2} << 2 << 2 << "001";
    QTest::newRow("51 and 53, 购置") << QList<int>{0, 2} << 0 << 0 << "101";
}

void FixedAssetWindowTest::pagesFollowTheFunctions()
{
    QFETCH(QList<int>, granted);
    QFETCH(int, selected);
    QFETCH(int, shown);
    QFETCH(QString, usable);
    TestDb t;
    const common::Session session = fx::user();
    ScriptedPrompter prompter;
    FixedAssetWindow window(t.db(), prompter, session, links());
    app::WindowProfile profile;
    profile.visiblePages = granted;
    profile.selectedPage = selected;
    window.applyProfile(profile);
    showDialog(window);
    auto* tabs = child<QTabWidget>(window, "SSTab1");
    QCOMPARE(tabs->currentIndex(), shown);
    QString seen;
    for (int page = 0; page < 3; ++page)
        seen += tabs->isTabEnabled(page) ? u'1' : u'0';
    QCOMPARE(seen, usable);
    // The tree selects only a usable page; the root selects none.
    auto* tree = child<QTreeWidget>(window, "Tree");
    for (const char* node : {"固定资产登记", "固定资产折旧", "固定资产统计", "固定资产管理"}) {
        // The page before the click is the expected result for a barred page and for the root,
        // whose target is −1. With "101" and page 0 shown, the stay node changes nothing, the
        // statistics node goes to page 2 and the root leaves it there. target is tested before
        // usable is indexed, since −1 is no position in the string.
        const int before = tabs->currentIndex();
        clickNode(tree, QString::fromUtf8(node));
        const int target = QString::fromUtf8(node) == "固定资产登记" ? 0 : QString::fromUtf8(node) == "固定资产折旧" ? 1
                           : QString::fromUtf8(node) == "固定资产统计"                                    ? 2
                                                                                                            : -1;
        QCOMPARE(tabs->currentIndex(), target >= 0 && usable[target] == u'1' ? target : before);
    }
    // The tree lists all three pages even when fewer are granted: a barred page cannot be
    // selected, but its node stays.
    QCOMPARE(tree->topLevelItem(0)->childCount(), 3);
    QVERIFY(prompter.done());
}

// Half a unit left is proposed as such, not told "all in use"; the top
// 查询 brings the statistics page and keeps the window open.
void FixedAssetWindowTest::halfAUnitFreeIsProposedAndTheTopQueryShowsTheStatistics()
{
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    FixedAssetStore store(t.db(), session);
    const QString asset = fx::saved(store.savePurchase(fx::purchase("5")));
    // A stay of 4.5 leaves 5 − 4.5 = 0.5, which rounding to whole units would turn into 0 or 1.
    fx::saved(store.saveStay(fx::stay(asset, "4.5", QDate(2024, 3, 1))));
    ScriptedPrompter prompter;
    FixedAssetWindow window(t.db(), prompter, session, links());
    showDialog(window);
    clickNode(child<QTreeWidget>(window, "Tree"), QStringLiteral("固定资产折旧"));
    clickPageTool(window, "TobarZJ", "添加");
    clickCell(child<QTableWidget>(window, "MSF"), 0, 0);
    QCOMPARE(text(window, "CmbZJ1"), asset);
    QCOMPARE(text(window, "TxtZJ3"), QStringLiteral("0.5"));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));

    clickTool(window, "查询");
    QVERIFY(window.isVisible());
    QCOMPARE(child<QTabWidget>(window, "SSTab1")->currentIndex(), int(FixedAssetWindow::StatisticsPage));
}

void FixedAssetWindowTest::walkThroughPurchaseStayAndStatistics()
{
    ProgramShare share;
    QTemporaryDir folder;
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    ScriptedPrompter prompter;
    const QString pdf = folder.filePath(QStringLiteral("voucher.pdf"));
    // The prints checked in this test go to the same file. It is therefore deleted before each
    // further print, as text left from an earlier one could satisfy the check.
    FixedAssetWindow window(t.db(), prompter, session, links(pdf));
    showDialog(window);

    // A purchase: 添加, the fields, 金额 proposed on entry, 保存, no next, the voucher.
    clickPageTool(window, "TobarZC", "添加");
    QCOMPARE(text(window, "TxtZC0"), QStringLiteral("ZC001"));
    type(window, "CmbZC0", fx::kSupplier);
    type(window, "CmbZC1", QStringLiteral("搅拌机"));
    typeText(window, "TxtZC2", QStringLiteral("JZ350"));
    type(window, "CmbZC2", QStringLiteral("台"));
    typeText(window, "TxtZC3", QStringLiteral("3"));
    // The message is announced before the keys are sent, because the letter raises it during
    // typing. The box then keeps the part that is a number, 1.1.
    prompter.expectInform(FixedAssetWindow::kNumbersOnly);
    typeText(window, "TxtZC4", QStringLiteral("1.1a"));
    QCOMPARE(text(window, "TxtZC4"), QStringLiteral("1.1"));
    // As a double, 3 × 1.1 is 3.3000000000000003, so the proposal has to be rounded or formatted
    // before it reaches the box as 3.3.
    click(window, "TxtZC5");
    QCOMPARE(text(window, "TxtZC5"), QStringLiteral("3.3"));
    // A paid purchase also writes its amount to 资金流水表 under the purchase number, which is checked
    // below. An unpaid one writes nothing there, as yesToNextStartsTheNextPurchase shows.
    type(window, "CmbZC3", assets::kPaid);
    type(window, "CmbZC4", QStringLiteral("现金"));
    click(window, "cmdgd0");
    // The answers are given in the order of the questions: No to a next purchase, then Yes to the
    // voucher, which creates the PDF read below.
    prompter.expectAsk(FixedAssetWindow::kAskNext, false).expectAsk(FixedAssetWindow::kAskPurchaseVoucher, true);
    clickPageTool(window, "TobarZC", "保存");
    QVERIFY(prompter.done());
    QVERIFY(pdfText(pdf).contains(QStringLiteral("ZC001")));
    auto* purchases = child<QTableWidget>(window, "MSFZC");
    QCOMPARE(purchases->rowCount(), 1);
    QCOMPARE(cell(purchases, 0, 9), QStringLiteral("3.3"));
    QCOMPARE(t->scalar(QStringLiteral("SELECT 贷方金额 FROM 资金流水表 WHERE 单据编号 = 'ZC001'")).toDouble(), 3.3);
    QVERIFY(!pageToolEnabled(window, "TobarZC", "保存"));

    // The stay page by the tree; the asset picked in MSF proposes its 3 free units.
    auto* tabs = child<QTabWidget>(window, "SSTab1");
    clickNode(child<QTreeWidget>(window, "Tree"), QStringLiteral("固定资产折旧"));
    QCOMPARE(tabs->currentIndex(), 1);
    clickPageTool(window, "TobarZJ", "添加");
    QCOMPARE(text(window, "CmbZJ0"), fx::kSite);
    clickCell(child<QTableWidget>(window, "MSF"), 0, 0);
    QCOMPARE(text(window, "CmbZJ1"), QStringLiteral("ZC001"));
    QCOMPARE(text(window, "TxtZJ3"), QStringLiteral("3"));
    QCOMPARE(text(window, "CmbZJ2"), QStringLiteral("搅拌机"));
    typeText(window, "TxtZJ3", QStringLiteral("2"));
    typeText(window, "TxtZJ4", QStringLiteral("2.5"));
    prompter.expectAsk(FixedAssetWindow::kAskStayVoucher, false);
    clickPageTool(window, "TobarZJ", "保存");
    QVERIFY(prompter.done());
    QCOMPARE(child<QTableWidget>(window, "MSFZJ")->rowCount(), 1);
    QCOMPARE(fx::bookkeeping(t.db(), QStringLiteral("ZC001")), QStringLiteral("1/0"));
    // The purchase in use is red and cannot be deleted.
    clickNode(child<QTreeWidget>(window, "Tree"), QStringLiteral("固定资产登记"));
    clickCell(purchases, 0, 0);
    QVERIFY(!pageToolEnabled(window, "TobarZC", "删除"));
    // 打印 prints the stored purchase, whatever the fields hold meanwhile.
    typeText(window, "TxtZC2", QStringLiteral("UNSAVED9"));
    QFile::remove(pdf);
    clickPageTool(window, "TobarZC", "打印");
    QVERIFY(pdfText(pdf).contains(QStringLiteral("JZ350")));
    QVERIFY(!pdfText(pdf).contains(QStringLiteral("UNSAVED9")));

    // The statistics of the user's sites: the open stay from today counts 0.
    clickNode(child<QTreeWidget>(window, "Tree"), QStringLiteral("固定资产统计"));
    click(window, "CmdTj");
    auto* lines = child<QTableWidget>(window, "MSFMX2");
    // One line is the stay and the other the totals. CmdClear takes both away, and a print after
    // that brings only the message that there is nothing to print.
    QCOMPARE(lines->rowCount(), 2);
    QCOMPARE(cell(lines, 0, 2), fx::kSite);
    QCOMPARE(cell(lines, 1, 0), QStringLiteral("合计:"));
    auto* figures = child<QTableWidget>(window, "MSFMX1");
    QCOMPARE(cell(figures, 0, 1), QStringLiteral("ZC001"));
    // The totals row sums the purchase amounts beside the depreciation.
    QCOMPARE(cell(figures, 1, 0), QStringLiteral("合计:"));
    QCOMPARE(cell(figures, 1, 7), QStringLiteral("3.3"));
    QCOMPARE(cell(figures, 1, 8), QStringLiteral("0"));
    QFile::remove(pdf);
    click(window, "CmdPrint");
    QVERIFY(prompter.done());
    QVERIFY(pdfText(pdf).contains(cell(lines, 0, 1)));
    click(window, "CmdClear");
    QCOMPARE(lines->rowCount(), 0);
    prompter.expectInform(assets::AssetStatisticsStore::kNothingToPrint);
    click(window, "CmdPrint");
    QVERIFY(prompter.done());
}

// Opened as the menu opens it, with the shared site list: each page's
// picker hands the ticked site back; the asset list of the stay page opens
// with a purchase saved meanwhile, a typed number fills the asset, and a
// stay without its site names it by the shade and the picker's focus.
void FixedAssetWindowTest::sitePickersAndAssetNumbersAsTheUserMeetsThem()
{
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    common::Session session = fx::user();
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    assets::registerAssetWindows(registry);
    app::WindowContext context{session, t.db(), prompter, nullptr};
    std::unique_ptr<QWidget> window(registry.create(names::window::kFixedAssets, context));
    window->show();
    // Focus is checked further down, and QApplication::focusWidget is null while no window of the
    // program is active, so the window is waited for and activated first.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QApplication::setActiveWindow(window.get());
    auto* tree = child<QTreeWidget>(*window, "Tree");

    clickPageTool(*window, "TobarZC", "添加");
    // The tick is arranged before the click that asks for the site. On the purchase and statistics
    // pages a button asks for it, on the stay page 添加 does.
    tickFirstRowWhenAsked(prompter);
    click(*window, "cmdgd0");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(child<QComboBox>(*window, "CmbZC5")->currentText(), fx::kSite);
    clickNode(tree, QStringLiteral("固定资产统计"));
    tickFirstRowWhenAsked(prompter);
    click(*window, "cmdgd2");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(child<QComboBox>(*window, "CmbTj0")->currentText(), fx::kSite);

    clickNode(tree, QStringLiteral("固定资产折旧"));
    tickFirstRowWhenAsked(prompter);
    clickPageTool(*window, "TobarZJ", "添加");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(child<QComboBox>(*window, "CmbZJ0")->currentText(), fx::kSite);
    // A purchase saved while the asset field has the focus is in its list.
    FixedAssetStore store(t.db(), session);
    // This purchase is saved after 添加, so a list filled when the stay was begun would lack it; the
    // box has to bring its list up to date later than that. The popup is closed again before the
    // number is typed.
    const QString asset = fx::saved(store.savePurchase(fx::purchase("3")));
    auto* assets = child<QComboBox>(*window, "CmbZJ1");
    activate(*window);   // back from the site list
    QCOMPARE(QApplication::focusWidget(), assets);
    QCoreApplication::processEvents();
    QTest::mouseClick(assets, Qt::LeftButton);
    QVERIFY(assets->findText(asset) >= 0);
    assets->hidePopup();

    // A typed number: Enter goes on and the asset's fields are filled.
    assets->lineEdit()->clear();
    // The number is typed in full and confirmed with Return. Name, specification and free units
    // then come from the purchase just saved, all 3 units as it has no stay yet.
    QTest::keyClicks(assets->lineEdit(), asset);
    QTest::keyClick(assets->lineEdit(), Qt::Key_Return);
    QCOMPARE(text(*window, "CmbZJ2"), QStringLiteral("塔吊"));
    QCOMPARE(text(*window, "TxtZJ1"), QStringLiteral("QTZ40"));
    QCOMPARE(text(*window, "TxtZJ3"), QStringLiteral("3"));

    // Without 日折旧额 the save says so and the focus is on it.
    prompter.expectInform(FixedAssetStore::kStayEmptyField);
    clickPageTool(*window, "TobarZJ", "保存");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(QApplication::focusWidget(), child<QWidget>(*window, "TxtZJ4"));
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 固定资产折旧表")).toInt(), 0);
}

// page is used twice in the test: it completes the toolbar's name, as in TobarZC, and the number
// of a new entry has to begin with it, as ZC001 does.
void FixedAssetWindowTest::eachEntryPageStartsWithAdd_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("page");     // its toolbar is Tobar<page>
    QTest::addColumn<QString>("number");   // the new entry's number box
    QTest::newRow("purchases") << "固定资产登记" << "ZC" << "TxtZC0";
    QTest::newRow("stays") << "固定资产折旧" << "ZJ" << "TxtZJ0";
}

// As in the other windows, an entry page's first tool is 添加 and it starts
// a new entry; the window's own bar above the pages holds only 查询 and 退出,
// as in 现金管理 and the other windows with a tree of pages.
void FixedAssetWindowTest::eachEntryPageStartsWithAdd()
{
    QFETCH(QString, node);
    QFETCH(QString, page);
    QFETCH(QString, number);
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    ScriptedPrompter prompter;
    FixedAssetWindow window(t.db(), prompter, session, links());
    showDialog(window);
    // Captions are collected in the order of the bar, so the comparisons fix the order of the
    // tools as well as their set. A separator would add an empty text.
    const auto captions = [&](const QString& bar) {
        QStringList texts;
        for (const QAction* action : child<QToolBar>(window, qPrintable(bar))->actions())
            texts << action->text();
        return texts;
    };
    QCOMPARE(captions(QStringLiteral("Toolbar1")), (QStringList{"查询", "退出"}));
    clickNode(child<QTreeWidget>(window, "Tree"), node);
    const QString bar = QStringLiteral("Tobar") + page;
    QCOMPARE(captions(bar), (QStringList{"添加", "修改", "删除", "保存", "查询", "打印", "刷新"}));
    QVERIFY(child<QToolBar>(window, qPrintable(bar))->isVisible());
    clickPageTool(window, qPrintable(bar), "添加");
    QVERIFY(text(window, qPrintable(number)).startsWith(page));
    QVERIFY(pageToolEnabled(window, qPrintable(bar), "保存"));
    QVERIFY(window.isVisible());
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// A click on a row loads the purchase and enables 删除. 刷新 has to undo that, with both tools off and
// the number box empty, so that no entry is left for 保存 or 删除 to act on.
void FixedAssetWindowTest::refreshLeavesNothingToSave()
{
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    FixedAssetStore(t.db(), session).savePurchase(fx::purchase());
    ScriptedPrompter prompter;
    FixedAssetWindow window(t.db(), prompter, session, links());
    showDialog(window);
    clickCell(child<QTableWidget>(window, "MSFZC"), 0, 0);
    QVERIFY(pageToolEnabled(window, "TobarZC", "删除"));
    clickPageTool(window, "TobarZC", "刷新");
    QVERIFY(!pageToolEnabled(window, "TobarZC", "保存"));
    QVERIFY(!pageToolEnabled(window, "TobarZC", "删除"));
    QCOMPARE(text(window, "TxtZC0"), QString());
    // Delete asks first; No keeps the purchase.
    clickCell(child<QTableWidget>(window, "MSFZC"), 0, 0);
    // The row is not clicked again between the two deletions, so after No the purchase must still
    // be loaded and 删除 still enabled. The table is counted after each answer: 1, then 0.
    prompter.expectAsk(FixedAssetWindow::kAskDeletePurchase, false);
    clickPageTool(window, "TobarZC", "删除");
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 固定资产管理表")).toInt(), 1);
    prompter.expectAsk(FixedAssetWindow::kAskDeletePurchase, true);
    clickPageTool(window, "TobarZC", "删除");
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 固定资产管理表")).toInt(), 0);
    QCOMPARE(child<QTableWidget>(window, "MSFZC")->rowCount(), 0);
    QVERIFY(prompter.done());
}

void FixedAssetWindowTest::movingTheCurrentRowLoadsIt_data()
{
    QTest::addColumn<QString>("page");
    QTest::newRow("purchases") << QStringLiteral("ZC");
    QTest::newRow("stays") << QStringLiteral("ZJ");
}

// The arrow keys in a page's list load the row they move to, as a click does.
void FixedAssetWindowTest::movingTheCurrentRowLoadsIt()
{
    QFETCH(QString, page);
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    FixedAssetStore store(t.db(), session);
    const QString first = fx::saved(store.savePurchase(fx::purchase("5")));
    const QString second = fx::saved(store.savePurchase(fx::purchase("4")));
    const QStringList stays{fx::saved(store.saveStay(fx::stay(first, "1", QDate(2024, 3, 1)))),
                            fx::saved(store.saveStay(fx::stay(second, "2", QDate(2024, 3, 2))))};
    ScriptedPrompter prompter;
    FixedAssetWindow window(t.db(), prompter, session, links());
    showDialog(window);
    if (page == QStringLiteral("ZJ"))
        clickNode(child<QTreeWidget>(window, "Tree"), QStringLiteral("固定资产折旧"));
    auto* list = child<QTableWidget>(window, qPrintable(QStringLiteral("MSF") + page));
    // The page code builds both names, MSFZC and TxtZC0 for purchases, MSFZJ and TxtZJ0 for stays.
    // The byte array is kept in a variable because constData points into it.
    const QByteArray number = (QStringLiteral("Txt") + page + QStringLiteral("0")).toLatin1();
    QCOMPARE(list->rowCount(), 2);
    clickCell(list, 0, 1);
    const QString shown = text(window, number.constData());
    QVERIFY(!shown.isEmpty());
    QTest::keyClick(list, Qt::Key_Down);
    QCoreApplication::processEvents();
    // Comparing with column 0 of row 1 and also with the number shown before catches a box that
    // did not change. Nothing is assumed about which entry the list puts first.
    QCOMPARE(text(window, number.constData()), cell(list, 1, 0));
    QVERIFY(text(window, number.constData()) != shown);
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(text(window, number.constData()), shown);
    QVERIFY(prompter.done());
}

// Takes one purchase through four saves: empty, with an unknown supplier, with one of the register
// that the page does not list, and with a listed one. The fields keep their values through a
// refusal, so only the supplier is typed again between the last three.
void FixedAssetWindowTest::yesToNextStartsTheNextPurchase()
{
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    ScriptedPrompter prompter;
    FixedAssetWindow window(t.db(), prompter, session, links());
    showDialog(window);
    clickPageTool(window, "TobarZC", "添加");
    prompter.expectInform(FixedAssetStore::kEmptyField.arg(QStringLiteral("规格、数量、单价、金额、供应商、资产名称、单位")));
    clickPageTool(window, "TobarZC", "保存");
    QVERIFY(prompter.done());
    QCOMPARE(QApplication::focusWidget(), child<QWidget>(window, "TxtZC2"));
    // A supplier typed by hand that the page does not list is refused at 保存.
    type(window, "CmbZC0", QStringLiteral("路边摊"));
    type(window, "CmbZC1", QStringLiteral("水泵"));
    typeText(window, "TxtZC2", QStringLiteral("QS"));
    type(window, "CmbZC2", QStringLiteral("台"));
    typeText(window, "TxtZC3", QStringLiteral("2"));
    // 2 × 150.228 = 300.456 is shown unrounded during entry. Saving rounds it to 300.46, which the
    // box shows when the next question comes up and which the table holds.
    typeText(window, "TxtZC4", QStringLiteral("150.228"));
    // 金额 follows what was typed, without being entered.
    QCOMPARE(text(window, "TxtZC5"), QStringLiteral("300.456"));
    type(window, "CmbZC3", assets::kUnpaid);
    prompter.expectInform(FixedAssetStore::kUnknownSupplier);
    clickPageTool(window, "TobarZC", "保存");
    QVERIFY(prompter.done());
    // So is a supplier of the register that the page does not list.
    type(window, "CmbZC0", QStringLiteral("大材供应商"));
    prompter.expectInform(FixedAssetStore::kUnknownSupplier);
    clickPageTool(window, "TobarZC", "保存");
    QVERIFY(prompter.done());
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 固定资产管理表")).toInt(), 0);
    type(window, "CmbZC0", fx::kSupplier);
    // Asked while the purchase shows as stored, its amount to the fen.
    QString shown;
    // The function passed along runs when the question is asked. After Yes the page already shows
    // a new purchase, ZC002, so the stored number and amount could no longer be read once 保存 is
    // done.
    prompter.expectAsk(FixedAssetWindow::kAskNext, true,
                       [&] { shown = text(window, "TxtZC0") + u' ' + text(window, "TxtZC5"); });
    clickPageTool(window, "TobarZC", "保存");
    QVERIFY(prompter.done());
    QCOMPARE(shown, QStringLiteral("ZC001 300.46"));
    QCOMPARE(t->scalar(QStringLiteral("SELECT 金额 FROM 固定资产管理表")).toDouble(), 300.46);
    QCOMPARE(text(window, "TxtZC0"), QStringLiteral("ZC002"));
    QCOMPARE(text(window, "TxtZC2"), QString());
    QVERIFY(pageToolEnabled(window, "TobarZC", "保存"));
    QCOMPARE(child<QTableWidget>(window, "MSFZC")->rowCount(), 1);
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 资金流水表")).toInt(), 0);
}

void FixedAssetWindowTest::statisticsPrintTheGridAsSorted()
{
    ProgramShare share;
    QTemporaryDir folder;
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    FixedAssetStore store(t.db(), session);
    const QString asset = fx::saved(store.savePurchase(fx::purchase("5")));
    // At 1.5 a day the stays come to 4.5, 13.5 and 9. They are saved out of order, so that sorting
    // has something to change.
    for (int days : {3, 9, 6})
        fx::saved(store.saveStay(fx::stay(asset, "1", QDate(2024, 3, 1), QDate(2024, 3, 1).addDays(days))));
    ScriptedPrompter prompter;
    FixedAssetWindow window(t.db(), prompter, session, links(folder.filePath(QStringLiteral("r.pdf"))));
    app::WindowProfile profile;
    profile.selectedPage = FixedAssetWindow::StatisticsPage;
    window.applyProfile(profile);
    showDialog(window);
    click(window, "CmdTj");
    auto* lines = child<QTableWidget>(window, "MSFMX2");
    QCOMPARE(cell(lines, 3, 9), QStringLiteral("27"));   // 1.5 × (3 + 9 + 6)
    // Sorted by 折旧额 (the totals row sorts with the others), then printed.
    QHeaderView* header = lines->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(9) + header->sectionSize(9) / 2, header->height() / 2));
    QStringList shown;
    for (int r = 0; r < lines->rowCount(); ++r)
        if (cell(lines, r, 0) != QStringLiteral("合计:"))
            shown << cell(lines, r, 9);
    // The order is by value: compared as text, 13.5 would come before 4.5.
    QCOMPARE(shown, (QStringList{"4.5", "9", "13.5"}));
    click(window, "CmdPrint");
    QVERIFY(prompter.done());
    // The printed lines are read from the session's temporary table in the order of 行ID, not from
    // the PDF. plainNumber writes them as the grid does, 9 and not 9.0, so the lists can be
    // compared as text. shown leaves out the totals row, so the table must not hold one either.
    const platform::Rows rows =
        t->query(QStringLiteral("SELECT 序号, 折旧额 FROM ") + session.userTempTable() + QStringLiteral(" ORDER BY 行ID"));
    QStringList printed;
    for (int r = 0; r < rows.size(); ++r)
        printed << common::plainNumber(rows.at(r, 1).toDouble());
    QCOMPARE(printed, shown);
}

void FixedAssetWindowTest::detailReportPrintsThePeriod()
{
    ProgramShare share;
    QTemporaryDir folder;
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    FixedAssetStore store(t.db(), session);
    assets::Purchase p = fx::purchase();
    // Dated by the database's day and not by the test machine's, as the two can differ around
    // midnight. The period expected below uses the same source.
    p.date = t->serverToday();
    store.savePurchase(p);
    p.date = QDate(2024, 3, 1);
    store.savePurchase(p);
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    assets::registerAssetWindows(registry);
    app::WindowContext context{const_cast<common::Session&>(session), t.db(), prompter, nullptr};
    std::unique_ptr<QWidget> window(registry.create(names::window::kFixedAssetReport, context));
    // The registry hands out a plain QWidget, but the output is set on the ReportFrame behind it.
    // That has to happen before Command2 is clicked, as the click prints.
    auto* frame = qobject_cast<common::ReportFrame*>(window.get());
    QVERIFY(frame);
    const QString pdf = folder.filePath(QStringLiteral("gdzcmx.pdf"));
    frame->setPrintOutput({common::ReportOutput::Kind::Pdf, pdf});
    showDialog(*frame);
    // The machinery suppliers only.
    auto* suppliers = child<QComboBox>(*frame, "Cmbgys");
    QCOMPARE(suppliers->findText(fx::kSupplier) >= 0, true);
    QCOMPARE(suppliers->findText(QStringLiteral("大材供应商")), -1);
    // The dates are left as the report opens them, so the period runs from today to today. The
    // date 2024-03-01 lies outside it and must not appear.
    click(*frame, "Command2");
    QVERIFY(prompter.done());
    const QString today = t->serverToday().toString(Qt::ISODate);
    const QString shown = pdfText(pdf);
    QVERIFY2(shown.contains(QStringLiteral("统计日期：") + today + QStringLiteral("至") + today), qPrintable(shown));
    QVERIFY(!shown.contains(QStringLiteral("2024-03-01")));
}

void FixedAssetWindowTest::detailReportFilters_data()
{
    // Box settings ("name=text"; the dates start at today) and the purchases
    // the report lists, by 资产名称, or the message it says.
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("message");
    // Nothing after the equals sign empties a date box, which lifts the limit at that end of the
    // period.
    const QStringList allDates{"Txt2=", "Txt3="};
    QTest::newRow("today, as opened") << QStringList{} << QStringList{"塔吊"} << "";
    // The names are expected in date order: 2024-01-10, 2024-03-05, today. 电钻, which has no site,
    // and 空调, at another user's site, are left out even with no limit on the dates.
    QTest::newRow("every date, the user's sites") << allDates << QStringList{"挖掘机", "水泵", "塔吊"} << "";
    QTest::newRow("one site") << allDates + QStringList{"CmbGd=二号工地"} << QStringList{"水泵"} << "";
    QTest::newRow("one name") << allDates + QStringList{"Cmbmc=挖掘机"} << QStringList{"挖掘机"} << "";
    // 电钻 of 2024-03-06 and 空调 of 2024-03-07 fall in this month too, so the rule on sites has to
    // hold together with the dates.
    QTest::newRow("a period") << QStringList{"Txt2=2024-03-01", "Txt3=2024-03-31"} << QStringList{"水泵"} << "";
    QTest::newRow("another supplier") << allDates + QStringList{"Cmbgys=大材供应商"} << QStringList{}
                                      << "没有符合条件的数据！！";
    QTest::newRow("no such day") << QStringList{"Txt2=2024-02-30"} << QStringList{}
                                 << common::ReportFrame::kDateFormatMessage;
}

void FixedAssetWindowTest::detailReportFilters()
{
    QFETCH(QStringList, settings);
    QFETCH(QStringList, listed);
    QFETCH(QString, message);
    ProgramShare share;
    QTemporaryDir folder;
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    FixedAssetStore store(t.db(), session);
    // 挖掘机 2024-01-10 and 塔吊 today at the first site, 水泵 2024-03-05 at
    // the second, 电钻 of no site, 空调 at a site of another user's.
    const std::tuple<const char*, QDate, QString> purchases[] = {
        {"挖掘机", QDate(2024, 1, 10), fx::kSite}, {"塔吊", t->serverToday(), fx::kSite},
        {"水泵", QDate(2024, 3, 5), fx::kOtherSite}, {"电钻", QDate(2024, 3, 6), QString()}};
    for (const auto& [name, date, site] : purchases) {
        assets::Purchase p = fx::purchase();
        p.name = QString::fromUtf8(name);
        p.date = date;
        p.site = site;
        fx::saved(store.savePurchase(p));
    }
    t->exec(QStringLiteral("INSERT INTO 固定资产管理表(编号, 日期, 资产名称, 供应商名称, 工地名称) VALUES ('ZC900', ?, '空调', ?, ?)"),
            {QDate(2024, 3, 7), fx::kSupplier, fx::kForeignSite});
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    assets::registerAssetWindows(registry);
    app::WindowContext context{const_cast<common::Session&>(session), t.db(), prompter, nullptr};
    std::unique_ptr<QWidget> window(registry.create(names::window::kFixedAssetReport, context));
    auto* frame = qobject_cast<common::ReportFrame*>(window.get());
    frame->setPrintOutput({common::ReportOutput::Kind::Pdf, folder.filePath(QStringLiteral("r.pdf"))});
    showDialog(*frame);
    for (const QString& setting : settings) {
        // The part before the first equals sign is the box, the rest its text. A combo box of that
        // name is typed into; otherwise the name has to be that of a line edit, which gets its
        // text at once.
        const QByteArray name = setting.section(u'=', 0, 0).toUtf8();
        if (frame->findChild<QComboBox*>(QString::fromUtf8(name)))
            type(*frame, name.constData(), setting.section(u'=', 1));
        else
            frame->findChild<QLineEdit*>(QString::fromUtf8(name))->setText(setting.section(u'=', 1));
    }
    if (!message.isEmpty())
        prompter.expectInform(message);
    click(*frame, "Command2");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    // The names are read from the session's temporary table, sorted by date because the purchases
    // were saved in another order. Rows that expect a message skip this, so their listed column is
    // not compared.
    if (message.isEmpty())
        QCOMPARE(t->query(QStringLiteral("SELECT 资产名称 FROM ") + session.userTempTable()
                          + QStringLiteral(" ORDER BY 日期, 编号"))
                     .texts(),
                 listed);
}

QUARROW_TEST(FixedAssetWindowTest)
#include "fixed_asset_window_test.moc"
