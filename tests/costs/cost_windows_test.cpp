/*
 * Opens the cost sheet, the budget comparison, the per-site statistics and the payment report on a
 * fresh test database and drives them with key presses, clicks and typed text. Results are read
 * back from text fields, grids, the session's temporary table and the text of printed PDFs.
 * Messages and child dialogs go through a scripted prompter, so an expectation has to be queued
 * before the key or click that triggers it. The small helpers turn a user's step into Qt events,
 * and Scene bundles the database, session, prompter and registry that a window is opened with. The
 * expected figures come from the shared fixture rows plus those inserted here, so a change to
 * either moves the numbers checked below.
 */
#include "cost_fixture.h"
#include "costs/budget_comparison_window.h"
#include "costs/cost_chart_plot.h"
#include "costs/cost_sheet_window.h"
#include "costs/costs_windows.h"
#include "costs/site_cost_window.h"
#include "report_output.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/report_frame.h"
#include "ui/walk_progress.h"
#include "ui/window_registry.h"
#include "user_input.h"
#include "window_driving.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <memory>

using namespace costs;
using namespace driving;
namespace fx = cost_fixture;

namespace {

// Registers the cost windows, lets the registry build the one asked for by name and hands it over
// as the concrete type W. A failed lookup and a window of another class both end as a null
// pointer, which stops the whole run through qFatal instead of crashing later in a test.
template <typename W>
std::unique_ptr<W> create(const QString& name, platform::Db& db, common::Session& session, ScriptedPrompter& prompter,
                          app::WindowRegistry& registry, const app::WindowProfile& profile = {})
{
    // Runs on every call, and one test opens two windows from the same registry, so registering
    // the same names again has to be harmless.
    registerCostWindows(registry);
    app::WindowContext context{session, db, prompter, nullptr};
    std::unique_ptr<W> window(qobject_cast<W*>(registry.create(name, context, profile)));
    if (!window)
        qFatal("%s not registered", qPrintable(name));
    return window;
}

// Through the list until the box shows the text, as a user steps through
// it: down to the end, then back up (an empty box stands on its first item).
void chooseByKeys(QComboBox* box, const QString& text)
{
    // Returns at once, without pressing a key, when the box already shows the text. That is what
    // happens when an empty project is asked of an empty box.
    box->setFocus();
    // The first item of a box that shows nothing: picked from the open list.
    if (box->currentText() != text && box->findText(text) == 0 && box->currentIndex() == 0) {
        // Arrow keys would step away from index 0 or, in a box with one item, change nothing. So
        // Alt+Down opens the list and Return takes the item it stands on. The window is then
        // activated and the box focused again, because the popup has taken both in the meantime.
        QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
        QTest::keyClick(box->view(), Qt::Key_Return);
        QCoreApplication::processEvents();
        activate(*box->window());
        box->setFocus();
    }
    // Once the last item has been reached the direction stays up. With three items, standing on
    // index 1 and looking for index 0, the keys are Down (to 2), Up (to 1), Up (to 0). The limit
    // of twice the count covers the way down and back and ends the loop for a text the list
    // doesn't hold.
    bool up = false;
    for (int i = 0; i <= 2 * box->count() && box->currentText() != text; ++i) {
        up = up || box->currentIndex() >= box->count() - 1;
        QTest::keyClick(box, up ? Qt::Key_Up : Qt::Key_Down);
    }
    // A missing text gives just a warning here. The helper returns void to its caller, so the
    // failure shows in the comparisons that follow, with this line in the log to explain it.
    if (box->currentText() != text)
        qWarning("%s not offered", qPrintable(text));
}

// Moves the focus on with Tab and then handles pending events, so that whatever a window does when
// a box is left has been done before the next check.
void leaveBy(QWidget* box)
{
    QTest::keyClick(box, Qt::Key_Tab);
    QCoreApplication::processEvents();
}

// The fields are named Txt plus a number, so tests address them by number. The buffer behind
// qPrintable lives until the end of the full expression, which is why the lookup and the text()
// call stay in one statement.
QString field(QWidget& window, int i)
{
    return child<QLineEdit>(window, qPrintable(QStringLiteral("Txt%1").arg(i)))->text();
}

// The caption is matched against the object name of the action, not its visible text. The click
// goes to the button that stands for the action, as a user's would, so a disabled button ignores
// it, which calling trigger() on the action would not show as a click.
void clickToolOf(QWidget& window, const char* bar, const char* caption)
{
    auto* toolbar = child<QToolBar>(window, bar);
    QAction* action = toolbar->findChild<QAction*>(QString::fromUtf8(caption));
    QTest::mouseClick(toolbar->widgetForAction(action), Qt::LeftButton);
    QCoreApplication::processEvents();
}

// Project, site and method chosen by keys: the statistics run.
void chooseScope(QWidget& window, const QString& project, const QString& site, const QString& method)
{
    // The order matters. Leaving the project box is a step the window reacts to, so it comes
    // before the site box is touched, and the method comes last because choosing it starts the
    // calculation. An empty site skips that box and leaves the run to the whole project. The
    // budget comparison uses the same box names, so this serves both windows.
    activate(window);
    auto* projectBox = child<QComboBox>(window, "cmbxm");
    chooseByKeys(projectBox, project);
    leaveBy(projectBox);
    auto* siteBox = child<QComboBox>(window, "Cmb");
    if (!site.isEmpty())
        chooseByKeys(siteBox, site);
    chooseByKeys(child<QComboBox>(window, "CmbFs"), method);
    QCoreApplication::processEvents();
}

QStringList rowOf(QTableWidget* grid, int row)
{
    QStringList cells;
    for (int c = 0; c < grid->columnCount(); ++c)
        cells << cell(grid, row, c);
    return cells;
}

// Wage slips and supplier payments of March 2024, effective or not, at the
// user's sites and one outside them.
void addPayments(platform::Db& db)
{
    // Each row left out of the usual result fails one condition: GZ12 has 状态 0, GZ13 falls in
    // April and GZ14 lies at a site outside the user's. That leaves GZ10 and GZ11 for March. The
    // five question marks take the sites in the order of the list bound below.
    const char* wages = "INSERT INTO 工资表(工资编号, 日期, 姓名, 类别, 支取金额, 工地名称, 状态) VALUES "
                        "('GZ10', '2024-03-05', '王五', '木工', 100, ?, 1), ('GZ11', '2024-03-20', '赵六', '瓦工', 200, ?, 1), "
                        "('GZ12', '2024-03-21', '王五', '木工', 300, ?, 0), ('GZ13', '2024-04-02', '王五', '木工', 400, ?, 1), "
                        "('GZ14', '2024-03-06', '王五', '木工', 500, ?, 1)";
    db.exec(QString::fromUtf8(wages), {fx::kSiteA, fx::kSiteB, fx::kSiteA, fx::kSiteA, fx::kSiteC});
    // FK10 alone carries a contract number, FK11 belongs to the other supplier and site, and FK12
    // has 状态 0. The bound values alternate between supplier and site, two for each row.
    const char* payments = "INSERT INTO 供应商帐目明细(工资编号, 日期, 姓名, 类别, 支取金额, 工地名称, 合同编号, 状态) VALUES "
                           "('FK10', '2024-03-05', ?, '现金', 1000, ?, 'GX1', 1), ('FK11', '2024-03-07', ?, '现金', 2000, ?, '', 1), "
                           "('FK12', '2024-03-08', ?, '现金', 3000, ?, '', 0)";
    db.exec(QString::fromUtf8(payments), {fx::kCounted, fx::kSiteA, fx::kNotCounted, fx::kSiteB, fx::kCounted, fx::kSiteA});
}

// A fresh database with the fixture (the documents, or the payments of
// March), the user, the scripted answers and the cost windows' registry.
struct Scene {
    // Chooses which rows are added after the projects: the cost documents for the sheet and
    // statistics tests, or the March slips and payments for the report tests.
    enum class Content { Documents, Payments };
    explicit Scene(Content content = Content::Documents)
    {
        fx::addProjects(t.db());
        if (content == Content::Documents)
            fx::addDocuments(t.db());
        else
            addPayments(t.db());
    }
    template <typename W>
    std::unique_ptr<W> open(const QString& name, const app::WindowProfile& profile = {})
    {
        // The window is given references to this scene's members, so it must be destroyed before
        // the scene. The tests get this by declaring the window after the scene, since locals are
        // destroyed in reverse order.
        return create<W>(name, t.db(), session, prompter, registry, profile);
    }

    // Members are built in this order and destroyed in reverse, so the database exists before the
    // constructor body fills it and outlives the other three.
    TestDb t;
    common::Session session = fx::user();
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
};

} // namespace

// Qt Test runs each private slot as a test and takes the rows for a slot from the one with the
// same name plus _data. Each test builds its own database, so they don't depend on their order. As
// the class is defined in a .cpp file, its moc output has to be included at the end.
class CostWindowsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sheetWalkByKeys();
    void sheetShowsSumsFixedAndItsOwnFiguresPlain();
    void sheetRefusalsChangeNothing_data();
    void sheetRefusalsChangeNothing();
    void chartLabelsTheShares();
    void aFailingFigureShowsNoTotalAndPrintsNothing();
    void budgetComparisonFromTheSheet();
    void siteStatisticsFromTheSheet();
    void siteStatisticsCancelledListsNothing();
    void siteStatisticsChecksItsConditions_data();
    void siteStatisticsChecksItsConditions();
    void paymentReport_data();
    void paymentReport();
    void paymentReportPrintsByModeAndPeriod();
    void paymentReportFindsANameStoredUntrimmed();
    void wageReportTellsNamesakesApartByNumber();
};

void CostWindowsTest::sheetWalkByKeys()
{
    ProgramShare share;
    QTemporaryDir folder;
    Scene scene;
    auto& prompter = scene.prompter;
    auto sheet = scene.open<CostSheetWindow>(CostSheetWindow::kName);
    showDialog(*sheet);
    QCOMPARE(sheet->windowTitle(), CostSheetWindow::kCaption);
    QCOMPARE(field(*sheet, 11), QStringLiteral("张三"));
    // Picking the method, the last step of chooseScope, fills the fields checked below. The profit
    // in Txt10 is the final account less the total: 10000 - 5000 = 5000.
    chooseScope(*sheet, fx::kProject, fx::kSiteA, kByIssue);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(field(*sheet, 0), fx::kSiteA);
    QCOMPARE(field(*sheet, 1), QStringLiteral("1150.00"));
    QCOMPARE(field(*sheet, 8), QStringLiteral("5000"));
    QCOMPARE(field(*sheet, 9), QStringLiteral("10000"));
    QCOMPARE(field(*sheet, 10), QStringLiteral("5000"));
    QCOMPARE(field(*sheet, 12), QStringLiteral("5500"));
    // The other method changes the material fields and what follows from them.
    chooseByKeys(child<QComboBox>(*sheet, "CmbFs"), kByReceipt);
    // Against the first method the total drops by 1050, from 5000 to 3950. The first field
    // accounts for 650 (1150 to 500) and the second for 400 (510 to 110, the figures the other
    // tests show), while the 550 in Txt3 is the same under both.
    QCOMPARE(field(*sheet, 1), QStringLiteral("500.00"));
    QCOMPARE(field(*sheet, 3), QStringLiteral("550.00"));
    QCOMPARE(field(*sheet, 8), QStringLiteral("3950"));

    // A typed final account: a letter is refused, leaving gives the profit.
    auto* budget = child<QLineEdit>(*sheet, "Txt9");
    budget->setFocus();
    budget->selectAll();
    QTest::keyClick(budget, Qt::Key_Backspace);
    QTest::keyClicks(budget, QStringLiteral("12"));
    // Queued before the key is pressed, because the message comes up while the key event is being
    // handled. The refused letter must leave the text at 12.
    prompter.expectInform(CostSheetWindow::kMustBeNumber);
    QTest::keyClick(budget, Qt::Key_A);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    leaveBy(budget);
    QCOMPARE(budget->text(), QStringLiteral("12"));
    // The profit is worked out anew when the box is left: 12 - 3950 = -3938. A loss is shown with
    // a plain minus sign.
    QCOMPARE(field(*sheet, 10), QStringLiteral("-3938"));

    // The print takes the fields as shown.
    const QString pdf = folder.filePath(QStringLiteral("szph.pdf"));
    // Sends the print to a file whose text can be read back. It has to be set before the print
    // button is clicked.
    sheet->setPrintOutput({common::ReportOutput::Kind::Pdf, pdf});
    clickToolOf(*sheet, "Tobar", "打印");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    const QString printed = pdfText(pdf);
    for (const char* text : {"工地(项目)成本实时统计单", "一号工地", "500.00", "3950", "-3938", "张三"})
        QVERIFY2(printed.contains(QString::fromUtf8(text)), qPrintable(printed));

    // A new site empties the sheet but income and depreciation, and the
    // method; who draws it up stays, typed or not, through the next run.
    auto* maker = child<QLineEdit>(*sheet, "Txt11");
    maker->setFocus();
    maker->selectAll();
    typeCommitted(maker, QStringLiteral("李四"));
    chooseByKeys(child<QComboBox>(*sheet, "Cmb"), fx::kSiteB);
    QCOMPARE(field(*sheet, 1), QString());
    QCOMPARE(field(*sheet, 11), QStringLiteral("李四"));
    QCOMPARE(field(*sheet, 12), QStringLiteral("5500"));
    // The method box is back at index -1, so choosing a method below is a real change of the box
    // and starts a run for the new site, even though it is the method used at first.
    QCOMPARE(child<QComboBox>(*sheet, "CmbFs")->currentIndex(), -1);
    chooseByKeys(child<QComboBox>(*sheet, "CmbFs"), kByIssue);
    QCOMPARE(field(*sheet, 0), fx::kSiteB);
    QCOMPARE(field(*sheet, 11), QStringLiteral("李四"));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// The cost sums show two decimals without separators; depreciation, income
// and what the sheet works out itself (total, budget, profit) show the plain
// number, so 5000 is never "5000.00".
void CostWindowsTest::sheetShowsSumsFixedAndItsOwnFiguresPlain()
{
    ProgramShare share;
    Scene scene;
    auto sheet = scene.open<CostSheetWindow>(CostSheetWindow::kName);
    showDialog(*sheet);
    chooseScope(*sheet, fx::kProject, fx::kSiteA, kByIssue);
    QVERIFY2(scene.prompter.done(), qPrintable(scene.prompter.pending()));
    // The first pattern takes 1150.00 and -840.00 but refuses 5,000.00 and .00, as it wants a
    // digit before the point and no separators. The second takes 5000 and 12.5 but refuses 5000.00
    // and 12.50, because a decimal part has to end in a digit other than zero.
    const QRegularExpression fixed(QStringLiteral("^-?[0-9]+\\.[0-9]{2}$"));
    const QRegularExpression plain(QStringLiteral("^-?[0-9]+(\\.[0-9]*[1-9])?$"));
    // Txt0 and Txt11 are in neither list, since they hold text: the name of the site or project
    // and the person who draws up the sheet.
    for (int i : {1, 2, 3, 4, 5, 6, 7, 14})
        QVERIFY2(fixed.match(field(*sheet, i)).hasMatch(),
                 qPrintable(QStringLiteral("field %1: %2").arg(i).arg(field(*sheet, i))));
    for (int i : {8, 9, 10, 12, 13})
        QVERIFY2(plain.match(field(*sheet, i)).hasMatch(),
                 qPrintable(QStringLiteral("field %1: %2").arg(i).arg(field(*sheet, i))));
}

void CostWindowsTest::sheetRefusalsChangeNothing_data()
{
    // The project is what gets chosen in the box, empty for leaving it alone. The message is the
    // one expected once the method is picked.
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("message");
    QTest::newRow("no project, no site") << "" << CostStore::kNoChoice;
    QTest::newRow("a project without sites") << fx::kEmptyProject << CostStore::kNoSites;
}

void CostWindowsTest::sheetRefusalsChangeNothing()
{
    QFETCH(QString, project);
    QFETCH(QString, message);
    Scene scene;
    auto& prompter = scene.prompter;
    auto sheet = scene.open<CostSheetWindow>(CostSheetWindow::kName);
    showDialog(*sheet);
    // Leaving an empty project box for the site box asks for a project first.
    if (project.isEmpty())
        prompter.expectInform(ScopeBoxes::kChooseProjectFirst);
    // For the row without a project two messages are expected in this order: the first on leaving
    // the project box, the second on choosing the method. The row with a project gets the second
    // alone.
    prompter.expectInform(message);
    chooseScope(*sheet, project, {}, kByIssue);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    // Stops before Txt11, which is filled with the user's name as soon as the sheet opens and so
    // isn't empty after a refusal.
    for (int i = 0; i < 11; ++i)
        QCOMPARE(field(*sheet, i), QString());
}

void CostWindowsTest::chartLabelsTheShares()
{
    Scene scene;
    auto sheet = scene.open<CostSheetWindow>(CostSheetWindow::kName);
    showDialog(*sheet);
    chooseScope(*sheet, fx::kChartProject, fx::kChartSite, kByIssue);
    // The first two shares add up to 100%, 12.50 + 87.50, so these two kinds of cost make up the
    // whole of the chart site's total.
    QCOMPARE(sheet->chartLabels().mid(0, 2), (QStringList{"大材支出:12.50%", "零星材料支出:87.50%"}));
    QVERIFY(CostChartPlot::available());
    // The widget under this name must be a real plot and not a label standing in its place. The
    // cast to a graphics view further down checks the same from the other side.
    QVERIFY(!qobject_cast<QLabel*>(child<QWidget>(*sheet, "MSChart1")));
    QWidget* panel = child<QWidget>(*sheet, "Pic");
    QVERIFY(!panel->isVisible());
    clickToolOf(*sheet, "Tobar", "显示分析");
    QVERIFY(panel->isVisible());
    // Every legend entry shows whole, none cut short.
    auto* view = qobject_cast<QGraphicsView*>(child<QWidget>(*sheet, "MSChart1"));
    QVERIFY(view);
    // Lets the layout and drawing that follow the panel's showing take place before the legend's
    // texts are read from the scene.
    QCoreApplication::processEvents();
    QStringList shown;
    // QGraphicsItem is not a QObject, so dynamic_cast is needed here. A text cut short would be
    // another string, and the exact match against chartLabels() would then fail.
    for (QGraphicsItem* item : view->scene()->items())
        if (auto* text = dynamic_cast<QGraphicsTextItem*>(item))
            shown << text->toPlainText();
    for (const QString& label : sheet->chartLabels())
        QVERIFY2(shown.contains(label), qPrintable(shown.join(" | ")));
    click(*sheet, "VsNetBut1");
    QVERIFY(!panel->isVisible());
}

void CostWindowsTest::aFailingFigureShowsNoTotalAndPrintsNothing()
{
    TestDb t;
    fx::addAll(t.db());
    // A rental line at site B without a date is the one row that makes a figure fail. It has to be
    // in the database before either window calculates.
    t->exec(QStringLiteral("INSERT INTO 租赁明细表(编号, 工地名称, 日期, 业务类型, 总量, 日租金) VALUES ('ZL9', ?, NULL, '租', 1, 1)"),
            {fx::kSiteB});
    common::Session session = fx::user();
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    auto sheet = create<CostSheetWindow>(CostSheetWindow::kName, t.db(), session, prompter, registry);
    showDialog(*sheet);
    prompter.expectInform(fx::kSiteB);
    // No site is given, so the run covers the whole project and Txt0 shows the project's name. The
    // message names the failing site, while the first sum and the total stay empty instead of
    // showing a figure that leaves site B out.
    chooseScope(*sheet, fx::kProject, {}, kByIssue);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(field(*sheet, 0), fx::kProject);
    QCOMPARE(field(*sheet, 1), QString());
    QCOMPARE(field(*sheet, 8), QString());
    QVERIFY(!child<QToolBar>(*sheet, "Tobar")->actions().at(0)->isEnabled());

    // The per-site list names the site and shows no row at all.
    auto sites = create<SiteCostWindow>(SiteCostWindow::kName, t.db(), session, prompter, registry);
    showDialog(*sites);
    type(*sites, "cmbxm", fx::kProject);
    chooseByKeys(child<QComboBox>(*sites, "CmbFs"), kByIssue);
    prompter.expectInform(fx::kSiteB);
    clickToolOf(*sites, "Toolbar1", "查询");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    // One failing site empties the whole list: the grid keeps its heading rows and shows none of
    // the project's other sites either.
    QCOMPARE(child<QTableWidget>(*sites, "MSF")->rowCount(), SiteCostWindow::kHeaderRows);
}

void CostWindowsTest::budgetComparisonFromTheSheet()
{
    ProgramShare share;
    QTemporaryDir folder;
    Scene scene;
    auto& prompter = scene.prompter;
    auto sheet = scene.open<CostSheetWindow>(CostSheetWindow::kName);
    showDialog(*sheet);
    const QString pdf = folder.filePath(QStringLiteral("ysfx.pdf"));
    QStringList groups;
    // The callback runs inside the click on 预算分析 below, while the dialog is open. Everything read
    // from the dialog is copied into locals of the test, as the dialog can't be relied on
    // afterwards. The comparisons wait until then too, because QCOMPARE returns without a value on
    // failure and this lambda has to return an int.
    prompter.expectDialog(BudgetComparisonWindow::kName, [&](QDialog& dialog) {
        auto* window = qobject_cast<BudgetComparisonWindow*>(&dialog);
        window->setPrintOutput({common::ReportOutput::Kind::Pdf, pdf});
        showDialog(dialog);
        chooseScope(dialog, fx::kProject, fx::kSiteA, kByReceipt);
        // The first sixteen fields come in groups of four: cost, budget, difference and
        // percentage, each group with one field per kind of cost. The last four hold the same four
        // figures for the total.
        for (int i = 0; i < 20; ++i)
            groups << child<QLineEdit>(dialog, qPrintable(QStringLiteral("Txtys%1").arg(i)))->text();
        clickToolOf(dialog, "Tobar", "打印");
        return 0;
    });
    clickToolOf(*sheet, "Tobar", "预算分析");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    // 材料费 500 + 110 + 550 against 2000; 机械费 620 against no budget.
    QCOMPARE((QStringList{groups[0], groups[4], groups[8], groups[12]}),
             (QStringList{"1160.00", "2000", "-840.00", "-42.00%"}));
    // 620 - 0 = 620. With no budget there is nothing to divide by, so the percentage shows a plain
    // 0.
    QCOMPARE((QStringList{groups[2], groups[6], groups[10], groups[14]}), (QStringList{"620.00", "0", "620.00", "0"}));
    // 3950 - 3500 = 450, and 450 / 3500 is 12.857 percent, shown as 12.86%.
    QCOMPARE((QStringList{groups[16], groups[17], groups[18], groups[19]}),
             (QStringList{"3950.00", "3500.00", "450.00", "12.86%"}));
    const QString printed = pdfText(pdf);
    for (const char* text : {"1160.00", "-840.00", "-42.00%", "一号工地", "张三"})
        QVERIFY2(printed.contains(QString::fromUtf8(text)), qPrintable(printed));
}

void CostWindowsTest::siteStatisticsFromTheSheet()
{
    ProgramShare share;
    QTemporaryDir folder;
    Scene scene;
    auto& t = scene.t;
    auto& session = scene.session;
    auto& prompter = scene.prompter;
    auto sheet = scene.open<CostSheetWindow>(CostSheetWindow::kName);
    showDialog(*sheet);
    const QString pdf = folder.filePath(QStringLiteral("GdCbMx.pdf"));
    QList<int> spans;
    QString heading;
    std::vector<QStringList> rows;
    // As with the budget comparison, this runs while the click on 批量统计 is being handled, and the
    // spans, heading and rows are carried out through the locals above.
    prompter.expectDialog(SiteCostWindow::kName, [&](QDialog& dialog) {
        qobject_cast<SiteCostWindow*>(&dialog)->setPrintOutput({common::ReportOutput::Kind::Pdf, pdf});
        showDialog(dialog);
        auto* grid = child<QTableWidget>(dialog, "MSF");
        // The spans and the heading are read before the query, so they show that the headings
        // stand in an empty grid too.
        spans = {grid->columnSpan(0, 2), grid->columnSpan(0, 5), grid->columnSpan(0, 8), grid->rowSpan(0, 0),
                 grid->rowSpan(0, 15)};
        heading = cell(grid, 1, 4);
        type(dialog, "cmbxm", fx::kProject);
        chooseByKeys(child<QComboBox>(dialog, "CmbFs"), kByIssue);
        clickToolOf(dialog, "Toolbar1", "查询");
        // Takes the heading rows along, so rows[2] is the first site and a full list has five
        // entries: two headings and three sites.
        for (int r = 0; r < grid->rowCount(); ++r)
            rows.push_back(rowOf(grid, r));
        clickToolOf(dialog, "Toolbar1", "打印");
        return 0;
    });
    clickToolOf(*sheet, "Tobar", "批量统计");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    // Two heading rows: groups across, single headings down both rows.
    QCOMPARE(spans, (QList<int>{3, 2, 2, 2, 2}));
    QCOMPARE(heading, QStringLiteral("租赁支出"));
    QCOMPARE(rows.size(), size_t(5));
    // Every amount in the one mask of 租赁支出, so that 成本总额 reads
    // alike beside the costs it adds up.
    QCOMPARE(rows[2], (QStringList{"1", fx::kSiteA, "1150.00", "510.00", "550.00", "1000.00", "1000.00", "620.00",
                                   "100.00", "70.00", "5000.00", "5500.00", "10000.00", "5000.00", "3840.00", "14600.00"}));
    QCOMPARE(rows[3].mid(0, 5), (QStringList{"2", fx::kSiteB, "10.00", ".00", "600.00"}));
    // Nothing at all shows in the mask's own form.
    QCOMPARE(rows[4].mid(0, 5), (QStringList{"3", fx::kSiteC, "5.00", ".00", ".00"}));
    // Printing leaves its rows in the session's own temporary table. Ordered by ID they must
    // follow the order of the grid, and the amount is compared as a number so that the column's
    // text form doesn't matter.
    const platform::Rows printed = t->query(QStringLiteral("SELECT ID, 工地名称, 成本合计, 应收账款 FROM ")
                                            + session.userTempTable() + QStringLiteral(" ORDER BY ID"));
    QCOMPARE(printed.size(), 3);
    QCOMPARE(printed.texts(1), (QStringList{fx::kSiteA, fx::kSiteB, fx::kSiteC}));
    QCOMPARE(printed.at(0, 2).toDouble(), 5000.0);
    const QString shown = pdfText(pdf);
    // The total may be printed with or without a thousands separator; both forms pass.
    QVERIFY2(shown.contains(QStringLiteral("14,600.00")) || shown.contains(QStringLiteral("14600.00")), qPrintable(shown));
    QVERIFY2(shown.indexOf(fx::kSiteA) < shown.indexOf(fx::kSiteC), qPrintable(shown));
}

// 取消 on the walk's progress bar, clicked as soon as the bar shows: the walk
// stops after its first site, the grid keeps its headings alone and nothing
// is said; the next run lists every site.
void CostWindowsTest::siteStatisticsCancelledListsNothing()
{
    Scene scene;
    auto& t = scene.t;
    auto window = scene.open<SiteCostWindow>(SiteCostWindow::kName);
    showDialog(*window);
    type(*window, "cmbxm", fx::kProject);
    chooseByKeys(child<QComboBox>(*window, "CmbFs"), kByIssue);
    auto* grid = child<QTableWidget>(*window, "MSF");

    // Stays at -1 if the progress bar never shows, which the check after the run turns into a
    // failure. Otherwise it takes the bar's value at the moment of the click.
    int shownAt = -1;
    QTimer watch;
    // An interval of zero fires whenever events are handled. The click on 查询 doesn't return until
    // the walk has ended, so the timer is the way to reach the cancel button in between.
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, this, [&] {
        auto* strip = window->findChild<QWidget*>(common::WalkProgress::kName);
        if (!strip || !strip->isVisible())
            return;
        // Stopped before the click, so that a further round of events can't press the button a
        // second time.
        watch.stop();
        shownAt = strip->findChild<QProgressBar*>()->value();
        QTest::mouseClick(strip->findChild<QPushButton*>(), Qt::LeftButton);
    });
    watch.start();
    // The statements of each run are told apart by differences. If the counter stood at 100, then
    // 110 after the cancelled run and 140 after the full one, they come to 10 and 30. Fewer for
    // the first run shows that the walk really broke off and didn't just hide its rows.
    const qint64 before = t->statementCount();
    clickToolOf(*window, "Toolbar1", "查询");
    const qint64 cancelled = t->statementCount() - before;
    // If the bar never showed, the timer would still be running and would cancel the second run as
    // well.
    watch.stop();
    QVERIFY(shownAt >= 0);
    QCOMPARE(grid->rowCount(), SiteCostWindow::kHeaderRows);
    // A cancelled walk has to clean up like a finished one: the progress strip is gone and no
    // override cursor is left over the application.
    QVERIFY(!window->findChild<QWidget*>(common::WalkProgress::kName));
    QVERIFY(!QGuiApplication::overrideCursor());

    clickToolOf(*window, "Toolbar1", "查询");
    const qint64 whole = t->statementCount() - before - cancelled;
    QCOMPARE(grid->rowCount(), SiteCostWindow::kHeaderRows + 3);
    QVERIFY2(cancelled < whole, qPrintable(QStringLiteral("%1 of %2").arg(cancelled).arg(whole)));
    QVERIFY2(scene.prompter.done(), qPrintable(scene.prompter.pending()));
}

void CostWindowsTest::siteStatisticsChecksItsConditions_data()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QStringList>("dates");   // Txt1 to Txt4
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("sites");
    // QStringList(4) holds four empty strings, so the test can read one entry for each date box
    // without checking the length.
    QTest::newRow("no project") << "" << kByIssue << QStringList(4) << SiteCostWindow::kChooseProject << QStringList{};
    QTest::newRow("no method") << fx::kProject << "" << QStringList(4) << SiteCostWindow::kChooseMethod
                               << QStringList{};
    QTest::newRow("a bad start date") << fx::kProject << kByIssue << QStringList{"2024-13-01", "", "", ""}
                                      << common::ReportFrame::kDateFormatMessage << QStringList{};
    // A start date with slashes and without leading zeros is accepted. It keeps sites B and C and
    // drops A, which the next row finds through the upper limit on completion in Txt4.
    QTest::newRow("started from March") << fx::kProject << kByIssue << QStringList{"2024/3/1", "", "", ""} << ""
                                        << QStringList{fx::kSiteB, fx::kSiteC};
    QTest::newRow("completed up to 2024") << fx::kProject << kByIssue << QStringList{"", "", "", "2024-12-31"} << ""
                                          << QStringList{fx::kSiteA};
    QTest::newRow("an unknown project") << QStringLiteral("无此项目") << kByIssue << QStringList(4)
                                        << SiteCostWindow::kNoSites << QStringList{};
}

void CostWindowsTest::siteStatisticsChecksItsConditions()
{
    QFETCH(QString, project);
    QFETCH(QString, method);
    QFETCH(QStringList, dates);
    QFETCH(QString, message);
    QFETCH(QStringList, sites);
    Scene scene;
    auto& prompter = scene.prompter;
    auto window = scene.open<SiteCostWindow>(SiteCostWindow::kName);
    showDialog(*window);
    if (!project.isEmpty())
        type(*window, "cmbxm", project);
    if (!method.isEmpty())
        chooseByKeys(child<QComboBox>(*window, "CmbFs"), method);
    // An empty date leaves its box as it was at opening. The list counts from 0 and the boxes from
    // Txt1, hence the added one.
    for (int i = 0; i < 4; ++i)
        if (!dates.at(i).isEmpty())
            typeText(*window, qPrintable(QStringLiteral("Txt%1").arg(i + 1)), dates.at(i));
    if (!message.isEmpty())
        prompter.expectInform(message);
    clickToolOf(*window, "Toolbar1", "查询");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    auto* grid = child<QTableWidget>(*window, "MSF");
    QStringList listed;
    // Reads the site names below the headings. For the rows that expect a message the expected
    // list is empty, so the same comparison shows that a refused query lists nothing.
    for (int r = SiteCostWindow::kHeaderRows; r < grid->rowCount(); ++r)
        if (!cell(grid, r, 1).isEmpty())
            listed << cell(grid, r, 1);
    QCOMPARE(listed, sites);
    // The focus must be back on the box with the wrong date. The one row with this message has its
    // bad date in Txt1, so the name can be fixed here.
    if (message == common::ReportFrame::kDateFormatMessage)
        QVERIFY(child<QLineEdit>(*window, "Txt1")->hasFocus());
    // 清空 empties the date boxes and nothing else.
    clickToolOf(*window, "Toolbar1", "清空");
    QCOMPARE(child<QLineEdit>(*window, "Txt1")->text(), QString());
    QCOMPARE(child<QComboBox>(*window, "cmbxm")->currentText(), project);
}

void CostWindowsTest::paymentReport_data()
{
    QTest::addColumn<int>("mode");   // the command's caller code
    // Each setting is written as a widget's name, an equals sign and the value. An empty value
    // clears the box.
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("numbers");
    const QStringList march{"Txt2=2024-03-01", "Txt3=2024-03-31"};
    QTest::newRow("wages of the user's sites") << 1 << march << "" << QStringList{"GZ10", "GZ11"};
    QTest::newRow("a name with blanks") << 1 << march + QStringList{"Cmbxm= 王五 "} << "" << QStringList{"GZ10"};
    QTest::newRow("a department") << 1 << march + QStringList{"Combo1=瓦工"} << "" << QStringList{"GZ11"};
    // With both date boxes cleared the April slip GZ13 comes in beside GZ10. GZ12 and GZ14 stay
    // out, which shows that the conditions on 状态 and on the user's sites hold without a period.
    QTest::newRow("no date condition") << 1 << QStringList{"Txt2=", "Txt3=", "Cmbxm=王五"} << ""
                                       << QStringList{"GZ10", "GZ13"};
    QTest::newRow("supplier payments") << 2 << march << "" << QStringList{"FK10", "FK11"};
    QTest::newRow("a contract") << 2 << march + QStringList{"CmbHtbh=GX1"} << "" << QStringList{"FK10"};
    // Starting on the 6th drops FK10 of the 5th and keeps FK11 of the 7th, so the date written
    // with slashes is compared as a date.
    QTest::newRow("a slashed start") << 2 << QStringList{"Txt2=2024/3/6", "Txt3=2024-03-31"} << ""
                                     << QStringList{"FK11"};
    QTest::newRow("a bad end") << 1 << QStringList{"Txt2=2024-03-01", "Txt3=2024-13-01"}
                               << common::ReportFrame::kDateFormatMessage << QStringList{};
    QTest::newRow("nothing found") << 2 << QStringList{"Txt2=2023-01-01", "Txt3=2023-01-31"}
                                   << QStringLiteral("没有符合条件的数据！！") << QStringList{};
}

void CostWindowsTest::paymentReport()
{
    QFETCH(int, mode);
    QFETCH(QStringList, settings);
    QFETCH(QString, message);
    QFETCH(QStringList, numbers);
    ProgramShare share;
    QTemporaryDir folder;
    Scene scene(Scene::Content::Payments);
    auto& t = scene.t;
    auto& session = scene.session;
    auto& prompter = scene.prompter;
    app::WindowProfile profile;
    // Decides between wages (1) and supplier payments (2). It has to be set before the window is
    // opened, as the profile is passed in at creation.
    profile.callerCode = mode;
    auto frame = scene.open<common::ReportFrame>(names::window::kPaymentRecordReport, profile);
    frame->setPrintOutput({common::ReportOutput::Kind::Pdf, folder.filePath(QStringLiteral("r.pdf"))});
    showDialog(*frame);
    // The department box belongs to wages and the contract box to supplier payments; the one that
    // doesn't apply is disabled.
    QCOMPARE(child<QWidget>(*frame, "Combo1")->isEnabled(), mode == 1);
    QCOMPARE(child<QWidget>(*frame, "CmbHtbh")->isEnabled(), mode == 2);
    QVERIFY(!child<QWidget>(*frame, "Combo2")->isEnabled());
    // The mode's own option alone, chosen, whoever opens the window.
    QVERIFY(child<QRadioButton>(*frame, mode == 1 ? "Option1" : "Option2")->isVisible());
    QVERIFY(child<QRadioButton>(*frame, mode == 1 ? "Option1" : "Option2")->isChecked());
    QVERIFY(!child<QWidget>(*frame, mode == 1 ? "Option2" : "Option1")->isVisible());
    for (const QString& setting : settings) {
        // The name is the part before the first equals sign and the value is all that follows,
        // blanks included, which the row with blanks around the name relies on. Keeping the name
        // as a QByteArray keeps the bytes behind constData() alive for the calls below.
        const QByteArray name = setting.section(u'=', 0, 0).toUtf8();
        const QString value = setting.section(u'=', 1);
        if (frame->findChild<QComboBox*>(QString::fromUtf8(name)))
            type(*frame, name.constData(), value);
        else
            child<QLineEdit>(*frame, name.constData())->setText(value);
    }
    if (!message.isEmpty())
        prompter.expectInform(message);
    click(*frame, "Command2");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    // The temporary table is read for successful reports alone; for a row with a message the
    // expected numbers are not looked at. Sorting by number makes the order match the lists in the
    // data rows.
    if (message.isEmpty())
        QCOMPARE(t->query(QStringLiteral("SELECT 工资编号 FROM ") + session.userTempTable()
                          + QStringLiteral(" ORDER BY 工资编号"))
                     .texts(),
                 numbers);
}

void CostWindowsTest::paymentReportPrintsByModeAndPeriod()
{
    ProgramShare share;
    QTemporaryDir folder;
    Scene scene(Scene::Content::Payments);
    auto& prompter = scene.prompter;
    app::WindowProfile profile;
    profile.callerCode = 1;
    auto frame = scene.open<common::ReportFrame>(names::window::kPaymentRecordReport, profile);
    const QString pdf = folder.filePath(QStringLiteral("gzmx2.pdf"));
    frame->setPrintOutput({common::ReportOutput::Kind::Pdf, pdf});
    showDialog(*frame);
    child<QLineEdit>(*frame, "Txt2")->setText(QStringLiteral("2024-03-01"));
    child<QLineEdit>(*frame, "Txt3")->setText(QStringLiteral("2024-03-31"));
    // Switches the report to totals by name, which shows on paper as its own heading and a
    // subtotal line. The period in the caption is built from the two date boxes.
    click(*frame, "Optfs1");
    click(*frame, "Command2");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    const QString shown = pdfText(pdf);
    QVERIFY2(shown.contains(QStringLiteral("按姓名合计")), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("统计日期：2024-03-01至2024-03-31")), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("小计")), qPrintable(shown));
}

// A payment an older build stored with a blank after the supplier's name
// is his, once the database is brought up to this build: the condition on
// his name finds it beside his others.
void CostWindowsTest::paymentReportFindsANameStoredUntrimmed()
{
    ProgramShare share;
    QTemporaryDir folder;
    Scene scene(Scene::Content::Payments);
    auto& t = scene.t;
    t->exec(QStringLiteral("INSERT INTO 供应商帐目明细(工资编号, 日期, 姓名, 类别, 支取金额, 工地名称, 合同编号, 状态) "
                           "VALUES ('FK13', '2024-03-09', '%1 ', '现金', 500, '%2', '', 1)")
                .arg(fx::kCounted, fx::kSiteA));
    // Has to come after the insert, since the row with the trailing blank is what this step is
    // meant to put right.
    bringUpToThisBuild(t.db());
    app::WindowProfile profile;
    profile.callerCode = 2;
    auto frame = scene.open<common::ReportFrame>(names::window::kPaymentRecordReport, profile);
    frame->setPrintOutput({common::ReportOutput::Kind::Pdf, folder.filePath(QStringLiteral("r.pdf"))});
    showDialog(*frame);
    child<QLineEdit>(*frame, "Txt2")->setText(QStringLiteral("2024-03-01"));
    child<QLineEdit>(*frame, "Txt3")->setText(QStringLiteral("2024-03-31"));
    type(*frame, "Cmbxm", fx::kCounted);
    click(*frame, "Command2");
    QVERIFY2(scene.prompter.done(), qPrintable(scene.prompter.pending()));
    // FK11 belongs to the other supplier and FK12 has 状态 0, so these two are all that is his in
    // March.
    QCOMPARE(t->query(QStringLiteral("SELECT 工资编号 FROM ") + scene.session.userTempTable()
                      + QStringLiteral(" ORDER BY 工资编号"))
                 .texts(),
             QStringList({"FK10", "FK13"}));
}

// Two carpenters 李四 paid in March: the name list offers each by his
// number; chosen so, his slip alone is reported, with his number; totalled
// by name, each has his own subtotal, never the two added into one.
void CostWindowsTest::wageReportTellsNamesakesApartByNumber()
{
    ProgramShare share;
    QTemporaryDir folder;
    Scene scene(Scene::Content::Payments);
    auto& t = scene.t;
    // Both men share name, trade and site, so the number is the one thing that tells them apart.
    for (const char* number : {"YG002", "YG004"})
        t->exec("INSERT INTO 员工表(编号, 姓名, 工种, 工地名称) VALUES (?, '李四', '木工', ?)", {QString::fromUtf8(number), fx::kSiteA});
    t->exec("INSERT INTO 工资表(工资编号, 日期, 姓名, 员工编号, 类别, 借款归还, 支取金额, 工地名称, 状态) VALUES "
            "('GZ20', '2024-03-10', '李四', 'YG002', '木工', 50.25, 300, ?, 1), "
            "('GZ21', '2024-03-11', '李四', 'YG004', '木工', 0, 500, ?, 1)",
            {fx::kSiteA, fx::kSiteA});
    app::WindowProfile profile;
    profile.callerCode = 1;
    auto frame = scene.open<common::ReportFrame>(names::window::kPaymentRecordReport, profile);
    const QString pdf = folder.filePath(QStringLiteral("gzmx.pdf"));
    frame->setPrintOutput({common::ReportOutput::Kind::Pdf, pdf});
    showDialog(*frame);
    child<QLineEdit>(*frame, "Txt2")->setText(QStringLiteral("2024-03-01"));
    child<QLineEdit>(*frame, "Txt3")->setText(QStringLiteral("2024-03-31"));
    // The name box has the focus at opening: the user comes back to it.
    auto* person = child<QComboBox>(*frame, "Cmbxm");
    activate(*frame);
    // Moves the focus to a date box and back, so that the name box is entered anew with the March
    // dates in place before its list is read.
    QTest::mouseClick(child<QLineEdit>(*frame, "Txt2"), Qt::LeftButton);
    QTest::mouseClick(person->lineEdit(), Qt::LeftButton);
    QStringList offered;
    for (int i = 0; i < person->count(); ++i)
        offered << person->itemText(i);
    // The bare name must not be offered, as it wouldn't say which of the two is meant. The list is
    // checked for whole entries, so the longer ones with a number don't count as the bare name.
    QVERIFY2(offered.contains(QStringLiteral("李四（YG002）")) && offered.contains(QStringLiteral("李四（YG004）"))
                 && !offered.contains(QStringLiteral("李四")),
             qPrintable(offered.join(u' ')));
    chooseInList(*frame, "Cmbxm", QStringLiteral("李四（YG004）"));
    click(*frame, "Command2");
    QVERIFY2(scene.prompter.done(), qPrintable(scene.prompter.pending()));
    // GZ20 has the same name, trade, site and month, so getting one row back proves that the
    // choice was narrowed by the number.
    const platform::Rows chosen =
        t->query(QStringLiteral("SELECT 工资编号, 员工编号 FROM ") + scene.session.userTempTable() + QStringLiteral(" ORDER BY 工资编号"));
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.at(0, 0).toString(), QStringLiteral("GZ21"));
    QCOMPARE(chosen.at(0, 1).toString(), QStringLiteral("YG004"));
    QVERIFY2(pdfText(pdf).contains(QStringLiteral("YG004")), qPrintable(pdfText(pdf)));

    // Typed without a number, the name covers both men. The second print goes to the same PDF
    // path, so the first one's text had to be read before this point.
    type(*frame, "Cmbxm", QStringLiteral("李四"));
    click(*frame, "Optfs1");
    click(*frame, "Command2");
    QVERIFY2(scene.prompter.done(), qPrintable(scene.prompter.pending()));
    const QString byName = pdfText(pdf);
    // Two subtotals, one for each number. A single one would mean that the 300 and the 500 had
    // been added together under the shared name.
    QVERIFY2(byName.contains(QStringLiteral("李四（YG002）")) && byName.contains(QStringLiteral("李四（YG004）"))
                 && byName.count(QStringLiteral("小计")) == 2,
             qPrintable(byName));
}

QUARROW_TEST(CostWindowsTest)
#include "cost_windows_test.moc"
