/*
 * Drives the site summary window with mouse and key events against a seeded database and compares
 * the grid it fills with expected text. A scripted prompter takes the user's part: a test queues
 * the messages and dialogs it expects, then makes the click that raises them, and checks at the
 * end that none is left over. One test comes in through the main window's menu; the other two
 * share a fixture that creates the window directly and picks the site. Grids are read as rows
 * joined with bars, so a whole line is compared at once.
 */
#include "app/main_window.h"
#include "common/permissions.h"
#include "masterdata/catalogue_windows.h"
#include "masterdata/movement_ledger_window.h"
#include "masterdata/site_summary_window.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "user_input.h"
#include "ui/window_registry.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>

using masterdata::MovementLedgerWindow;
using masterdata::SiteSummaryWindow;

namespace {

common::Session siteManager()
{
    common::Session s;
    s.personId = QStringLiteral("010002");
    s.personName = QStringLiteral("王五");
    QString functions(app::kFunctionCount, u'0');
    // Functions count from 1 and the string from 0, so function 50 is the character at 49. The
    // rest stay 0: the session holds this one function.
    functions[50 - 1] = u'1';
    s.functionList = functions;
    s.queryList = QStringLiteral("No");
    s.sites = {QStringLiteral("甲工地")};
    return s;
}

// The action is looked up by object name, so the caption must equal that name. Clicking the button
// the toolbar made for it takes the user's path, which trigger() would skip.
void clickTool(QWidget& window, const QString& caption)
{
    auto* bar = window.findChild<QToolBar*>(QStringLiteral("Toolbar1"));
    QTest::mouseClick(bar->widgetForAction(bar->findChild<QAction*>(caption)), Qt::LeftButton);
}

// Trailing empty cells are cut and inner ones kept, so a text's place still tells its column: in
// 合计：|||||||30.3 the seven bars put 30.3 in column 7. A cell without an item reads as empty.
QString rowText(const QTableWidget& grid, int row)
{
    QStringList cells;
    for (int c = 0; c < grid.columnCount(); ++c)
        cells << (grid.item(row, c) ? grid.item(row, c)->text() : QString());
    while (!cells.isEmpty() && cells.last().isEmpty())
        cells.removeLast();
    return cells.join(u'|');
}

// Rows 0 and 1 are headings. A grid without lines gives an empty list, which the check after a
// failed build relies on.
QStringList linesOf(const QTableWidget& grid)
{
    QStringList lines;
    for (int r = 2; r < grid.rowCount(); ++r)
        lines << rowText(grid, r);
    return lines;
}

// Read through the model from row 0, so the ledger's title row comes first in the list.
QStringList ledgerText(QDialog& ledger)
{
    const QAbstractItemModel& model = *ledger.findChild<QTableView*>("MSF")->model();
    QStringList rows;
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model.columnCount(); ++c)
            cells << model.index(r, c).data().toString();
        while (!cells.isEmpty() && cells.last().isEmpty())
            cells.removeLast();
        rows << cells.join(u'|');
    }
    return rows;
}

// An item view takes its mouse events in the viewport, and visualItemRect() gives viewport
// coordinates. The cell must have an item.
void clickCell(QTableWidget& grid, int row, int column)
{
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualItemRect(grid.item(row, column)).center());
}

// The summary as the site manager opens it on a database holding 甲工地,
// that site picked in its box.
struct SummaryOfSite {
    // The context is built on the test's database, so the TestDb must outlive this object.
    explicit SummaryOfSite(TestDb& t) : context{session, t.db(), prompter, nullptr}
    {
        masterdata::registerCatalogueWindows(registry);
    }
    // False means the window did not come on screen in time; check it before using window.
    bool openWithSitePicked()
    {
        window.reset(registry.create(SiteSummaryWindow::kName, context));
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return false;
        auto* site = window->findChild<QComboBox*>("Cmb0");
        QTest::mouseClick(site->lineEdit(), Qt::LeftButton);
        typeCommitted(site->lineEdit(), "甲工地");
        return true;
    }

    // The order of these members matters: session and prompter exist before context is built from
    // them, and window, being last, is destroyed first, while what it was created with is still
    // there.
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    common::Session session = siteManager();
    app::WindowContext context;
    std::unique_ptr<QWidget> window;
};

} // namespace

// Each slot makes its own TestDb, so no test sees another's rows. Q_OBJECT in a .cpp needs the
// .moc include at the end.
class SiteSummaryWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void menuOpensTheSummaryAndItsLedger();
    void linesOfTwoClassesShowTheirClassAndName();
    void typedDatesLimitThePeriod();
};

// From the menu row to the result and on to the site ledger of a line, with
// the refusals on the way and a build that fails in between.
void SiteSummaryWindowTest::menuOpensTheSummaryAndItsLedger()
{
    TestDb t(TestDb::Content::Seeded);
    t->exec("INSERT INTO 工地名称(工地编号, 工地名称) VALUES (901, '甲工地')");
    // R1 costs 10.10 for 0.25, a price of 40.40; R2 costs 20.20 for 2, a price of 10.10. R3
    // belongs to another site: if it got in, the total would be 129.3 instead of 30.3.
    t->exec("INSERT INTO 材料入库表(编号, 工地名称, 品名, 规格, 单位, 总量, 金额) VALUES "
            "('R1', '甲工地', '钢筋', 'Φ12', '吨', 0.25, 10.10), ('R2', '甲工地', '水泥', 'P42.5', '吨', 2, 20.20), "
            "('R3', '乙工地', '水泥', 'P42.5', '吨', 9, 99)");
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    masterdata::registerCatalogueWindows(registry);
    app::MainWindow main(t.db(), prompter, registry, {});
    main.logIn(siteManager());

    // Filled inside the dialog's callback and compared after it, because QCOMPARE leaves by a
    // plain return, which a lambda returning int does not allow.
    QStringList firstResult;
    QStringList ledgerShown;
    QStringList afterFailure;
    QString totalsAfterRetry;
    prompter.expectDialog(SiteSummaryWindow::kName, [&](QDialog& window) {
        // A child's isVisible() is false while its window is hidden, so without this the notice
        // check below would prove nothing.
        window.show();
        auto* grid = window.findChild<QTableWidget*>("MSF");
        prompter.expectInform(SiteSummaryWindow::kSiteRequired);
        clickTool(window, "查询");
        prompter.expectInform(SiteSummaryWindow::kNothingToPrint);
        clickTool(window, "打印");

        auto* site = window.findChild<QComboBox*>("Cmb0");
        QTest::mouseClick(site->lineEdit(), Qt::LeftButton);
        typeCommitted(site->lineEdit(), "甲工地");
        clickTool(window, "查询");
        firstResult = linesOf(*grid);

        // Row 2 is the first line and column 2 its 品名, so 明细 opens the ledger of 钢筋.
        clickCell(*grid, 2, 2);
        prompter.expectDialog(MovementLedgerWindow::kName, [&](QDialog& ledger) {
            ledgerShown = ledgerText(ledger);
            return int(QDialog::Rejected);
        });
        clickTool(window, "明细");

        // With a table out of the summary's reach the build fails; once it is renamed back, the
        // same window must be able to query again.
        t->exec("ALTER TABLE 材料退库表 RENAME TO 退库表暂存");
        prompter.expectInform(SiteSummaryWindow::kBuildFailed);
        clickTool(window, "查询");
        afterFailure = linesOf(*grid);
        // Added to the list that has to be empty, so one comparison covers leftover lines and a
        // leftover notice.
        if (window.findChild<QPushButton*>("Cmd")->isVisible())
            afterFailure << "notice still shown";
        t->exec("ALTER TABLE 退库表暂存 RENAME TO 材料退库表");
        clickTool(window, "查询");
        totalsAfterRetry = rowText(*grid, grid->rowCount() - 1);
        clickTool(window, "退出");
        return int(QDialog::Rejected);
    });
    // The callback above runs inside this call, so it has to be queued first, and the lists it
    // fills are complete on return.
    main.findChild<QAction*>("mnu_zhcx")->trigger();

    QCOMPARE(firstResult, (QStringList{"1|大材|钢筋|Φ12|吨|0.250|40.40|10.10|0.000|0.00|0.00|0.000|0.00|0.00",
                                       "2|大材|水泥|P42.5|吨|2.000|10.10|20.20|0.000|0.00|0.00|0.000|0.00|0.00",
                                       "合计：|||||||30.3|||0|||0"}));
    QCOMPARE(ledgerShown.value(0), QString("一|钢筋入库明细"));
    QVERIFY2(ledgerShown.join(u'\n').contains("R1"), qPrintable(ledgerShown.join(u'\n')));
    QCOMPARE(afterFailure, QStringList{});
    QCOMPARE(totalsAfterRetry, QString("合计：|||||||30.3|||0|||0"));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// Receipts of two classes: every line shows its 类别 and 品名, a run of one
// class as one cell over its lines.
void SiteSummaryWindowTest::linesOfTwoClassesShowTheirClassAndName()
{
    TestDb t(TestDb::Content::Seeded);
    t->exec("INSERT INTO 工地名称(工地编号, 工地名称) VALUES (901, '甲工地')");
    t->exec("INSERT INTO 材料入库表(编号, 工地名称, 品名, 规格, 单位, 总量, 金额) VALUES "
            "('R1', '甲工地', '钢筋', 'Φ12', '吨', 2, 1510558.3), ('R2', '甲工地', '水泥', 'P42.5', '吨', 2, 500)");
    t->exec("INSERT INTO 零星材料入库表(编号, 工地名称, 品名, 规格, 单位, 数量, 金额) VALUES "
            "('L1', '甲工地', '铁钉', '50mm', '斤', 3, 30)");
    SummaryOfSite summary(t);
    QVERIFY(summary.openWithSitePicked());
    QWidget* window = summary.window.get();
    ScriptedPrompter& prompter = summary.prompter;
    clickTool(*window, "查询");
    auto* grid = window->findChild<QTableWidget*>("MSF");
    QStringList shown;
    // Leaves out the two heading rows and the totals row at the bottom.
    for (int r = 2; r < grid->rowCount() - 1; ++r) {
        // Finds the text that speaks for a cell: from an empty cell in no row span it climbs to
        // the nearest filled or spanned one, no higher than row 2. An empty 类别 in row 3 under 大材
        // in row 2 would read 大材.
        const auto top = [&](int c) {
            int first = r;
            while (first > 2 && grid->rowSpan(first, c) == 1 && grid->item(first, c)->text().isEmpty())
                --first;
            return grid->item(first, c)->text();
        };
        shown << top(1) + u'|' + top(2);
    }
    QCOMPARE(shown, (QStringList{"大材|钢筋", "大材|水泥", "零星材料|铁钉"}));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// A date typed into a period box counts as one picked in its calendar; a
// text that is no date is refused naming its box, and nothing is queried.
void SiteSummaryWindowTest::typedDatesLimitThePeriod()
{
    TestDb t(TestDb::Content::Seeded);
    t->exec("INSERT INTO 工地名称(工地编号, 工地名称) VALUES (901, '甲工地')");
    // A period starting on 2024-03-15 leaves R1 out and takes R2 in.
    t->exec("INSERT INTO 材料入库表(编号, 日期, 工地名称, 品名, 规格, 单位, 总量, 金额) VALUES "
            "('R1', '2024-03-01', '甲工地', '钢筋', 'Φ12', '吨', 2, 20), "
            "('R2', '2024-04-01', '甲工地', '水泥', 'P42.5', '吨', 2, 500)");
    SummaryOfSite summary(t);
    QVERIFY(summary.openWithSitePicked());
    QWidget* window = summary.window.get();
    ScriptedPrompter& prompter = summary.prompter;
    auto* start = window->findChild<QLineEdit*>("Txt1");
    QTest::mouseClick(start, Qt::LeftButton);
    // No Enter and no calendar pick follows, so the query has to take the text as it stands in the
    // box.
    QTest::keyClicks(start, "2024-03-15");
    clickTool(*window, "查询");
    auto* grid = window->findChild<QTableWidget*>("MSF");
    const QStringList fromMidMarch = linesOf(*grid);
    auto* end = window->findChild<QLineEdit*>("Txt2");
    QTest::mouseClick(end, Qt::LeftButton);
    QTest::keyClicks(end, "2024-13-01");
    prompter.expectInform(SiteSummaryWindow::kEndDate);
    clickTool(*window, "查询");
    QCOMPARE(start->text(), QStringLiteral("2024-03-15"));
    // The line of 水泥 and the totals row.
    QCOMPARE(fromMidMarch.size(), 2);
    QVERIFY2(fromMidMarch.at(0).contains(QStringLiteral("水泥")), qPrintable(fromMidMarch.join(u'\n')));
    // The refused query leaves the earlier result standing and puts the focus in the box to
    // correct.
    QCOMPARE(linesOf(*grid), fromMidMarch);
    QVERIFY(end->hasFocus());
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

QUARROW_TEST(SiteSummaryWindowTest)
#include "site_summary_window_test.moc"
