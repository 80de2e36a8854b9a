/*
 * Checks the receipt and issue reports of sundry materials at two depths. The data-driven tests of
 * conditions and sums take a report declaration from the window class, pick one of its modes, turn
 * "box=value" texts into conditions and let ReportTables build a result table, which they read
 * back with SQL. The other tests work the window itself by mouse and keys, script a message in
 * ScriptedPrompter before the click that raises it, and read the printed PDF as text. Both kinds
 * rest on the rows of addMovements() and the one site of clerk(), so a change to either shifts the
 * expected numbers.
 */
#include "common/report_tables.h"
#include "common/session.h"
#include "materials/sundry_movement_report_window.h"

#include "report_output.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "user_input.h"
#include "window_driving.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using materials::SundryMovementReportKind;
using W = materials::SundryMovementReportWindow;

using namespace driving;

namespace {

// Travels through the data tables as an int, because QFETCH needs a registered type; modeOf()
// turns it back into a mode of the declaration.
enum Mode { Receipts, Issues };

// 甲工地's receipts around March 2024: 10 for 50 and 30 for 210 of nails in
// two sub-classes, tape that cancels out, one waiting for review; one of
// 乙工地 (not the user's).
void addReceipts(platform::Db& db)
{
    struct Row { const char* number; const char* date; const char* site; const char* supplier; const char* name;
                 const char* subclass; double quantity; double amount; const char* paid; int state; };
    // Rows lie on both ends of March and one day outside each end, so an end that is wrongly left
    // out or taken in changes the result. A state of 1 marks a receipt in effect, 0 one still
    // waiting.
    const Row rows[] = {
        {"LR240229001", "2024-02-29", "甲工地", "供应商A", "钉子", "五金", 1, 5, "已付", 1},
        {"LR240301001", "2024-03-01", "甲工地", "供应商A", "钉子", "五金", 10, 50, "已付", 1},
        {"LR240315001", "2024-03-15", "甲工地", "供应商B", "钉子", "杂项", 30, 210, "未付", 1},
        {"LR240320001", "2024-03-20", "甲工地", "供应商A", "钉子", "五金", 99, 990, "未付", 0},
        {"LR240331001", "2024-03-31", "甲工地", "供应商B", "胶带", "杂项", 5, 10, "已付", 1},
        {"LR240331002", "2024-03-31", "甲工地", "供应商B", "胶带", "杂项", -5, -10, "已付", 1},
        {"LR240401001", "2024-04-01", "甲工地", "供应商A", "钉子", "五金", 1, 1, "已付", 1},
        {"LR240310001", "2024-03-10", "乙工地", "供应商A", "钉子", "五金", 7, 1, "已付", 1},
    };
    // The unit price is derived, 210 / 30 = 7 for the second nail receipt and -10 / -5 = 2 for the
    // returned tape, so no row may have a quantity of zero.
    for (const Row& r : rows)
        db.exec("INSERT INTO 零星材料入库表 (编号, 日期, 工地名称, 姓名, 品名, 规格, 单位, 数量, 单价, 金额, 付款标志, "
                "经手人, 类别2, 状态, 制单人) VALUES (?, ?, ?, ?, ?, '2寸', '斤', ?, ?, ?, ?, '张三', ?, ?, '张三')",
                {r.number, QDate::fromString(r.date, Qt::ISODate), r.site, r.supplier, r.name, r.quantity,
                 r.amount / r.quantity, r.amount, r.paid, r.subclass, r.state});
}

// Issues have no state column here, so every row of the user's site counts. In March 五金 has 4 for
// 20, while 杂项 adds up to 6 - 9 = -3 for 36 - 54 = -18, which gives the statistics a negative
// group.
void addIssues(platform::Db& db)
{
    struct Row { const char* number; const char* date; const char* site; const char* department; const char* stage;
                 const char* picker; const char* subclass; double quantity; double amount; };
    const Row rows[] = {
        {"LC240229001", "2024-02-29", "甲工地", "木工班", "基础", "王五", "五金", 1, 5},
        {"LC240301001", "2024-03-01", "甲工地", "木工班", "基础", "王五", "五金", 4, 20},
        {"LC240315001", "2024-03-15", "甲工地", "钢筋班", "主体", "赵六", "杂项", 6, 36},
        {"LC240331001", "2024-03-31", "甲工地", "钢筋班", "主体", "赵六", "杂项", -9, -54},
        {"LC240401001", "2024-04-01", "甲工地", "木工班", "基础", "王五", "五金", 2, 10},
        {"LC240310001", "2024-03-10", "乙工地", "木工班", "基础", "王五", "五金", 7, 35},
    };
    for (const Row& r : rows)
        db.exec("INSERT INTO 零星材料出库表 (编号, 日期, 工地名称, 承包商名称, 品名, 规格, 数量, 进度标志, 经手人, 单位, "
                "类别2, 单价, 金额, 制单人) VALUES (?, ?, ?, ?, '钉子', '2寸', ?, ?, ?, '斤', ?, ?, ?, '张三')",
                {r.number, QDate::fromString(r.date, Qt::ISODate), r.site, r.department, r.quantity, r.stage,
                 r.picker, r.subclass, r.amount / r.quantity, r.amount});
}

// 外地班 belongs to 乙工地 alone; the window test uses it to see that the department list keeps to the
// chosen site.
void addMovements(platform::Db& db)
{
    addReceipts(db);
    addIssues(db);
    db.exec("INSERT INTO 工地名称 (工地编号, 工地名称) VALUES (1, '甲工地'), (2, '乙工地')");
    db.exec("INSERT INTO 承包商 (工地编号, 承包商编号, 承包商名称) VALUES (1, 1, '木工班'), (2, 1, '外地班')");
}

// The user has 甲工地 but not 乙工地, so the rows of 乙工地 must stay out of each result even when no site
// is typed.
common::Session clerk()
{
    common::Session session;
    session.personId = "000001";
    session.personName = "张三";
    session.sites = {"甲工地"};
    return session;
}

// A declaration keeps its first mode in its own fields and the others in a list. The first is
// therefore copied into the caller's `first`, and the result refers either to that or into `d`;
// both must outlive it.
const common::ReportMode& modeOf(const common::ReportDeclaration& d, Mode mode, common::ReportMode& first)
{
    first = {d.modeCaption, d.boxes, d.layouts, d.source};
    return mode == Receipts ? first : d.otherModes.first();
}

// The conditions as the mode's boxes make them from "box=value" texts.
common::ReportConditions conditionsOf(const common::ReportMode& mode, const QStringList& typed, const QString& start,
                                      const QString& end)
{
    common::ReportConditions c;
    // Only the boxes of the mode are walked, so a typed text for a box the mode does not have is
    // dropped without a word. That is how a row can type a stage for receipts and expect it to
    // change nothing.
    for (const common::ReportBox& box : mode.boxes) {
        QString value;
        // The name ends at the first '=', and the rest is the value, spaces included: "Combo14= "
        // gives one blank. If a box is named twice, the last text wins.
        for (const QString& each : typed)
            if (each.section(u'=', 0, 0) == box.objectName)
                value = each.section(u'=', 1);
        // A box with a column adds a condition even when nothing was typed for it, with an empty
        // value; one without a column adds none.
        if (!box.column.isEmpty())
            c.equal << common::ReportCondition{box.column, value, box.blanks};
    }
    c.start = start;
    c.end = end;
    return c;
}

// Clears the box by a separate Delete, because typing an empty text sends no keys and would leave
// the old content selected but in place.
void typeInto(QLineEdit* box, const QString& text)
{
    QTest::mouseClick(box, Qt::LeftButton);
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

// Looks through all nested labels for an exact text, whether or not the label is visible.
bool hasLabel(const QWidget& window, const QString& text)
{
    for (const QLabel* label : window.findChildren<QLabel*>())
        if (label->text() == text)
            return true;
    return false;
}

} // namespace

// Each test fills its own TestDb, so none sees what another changed. Qt Test runs a slot once for
// each row of the slot with the same name and "_data".
class SundryMovementReportsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void detailConditions_data();
    void detailConditions();
    void statisticsSums_data();
    void statisticsSums();
    void listsWaitForTheBoxesTheyNeed_data();
    void listsWaitForTheBoxesTheyNeed();
    void handlersOfTheUsersSites();
    void detailWindowSwitchesModeAndPrints();
    void statisticsPrintsAnOpenPeriod();
};

void SundryMovementReportsTest::detailConditions_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QList<double>>("amounts");   // by date, then amount

    const int built = int(common::ReportOutcome::Built);
    const int nothing = int(common::ReportOutcome::NothingFound);
    using A = QList<double>;
    // By date the rows are 50, 210 and the two of 31 March, where -10 sorts before 10. The 990 is
    // waiting, and the 1 of 10 March is 乙工地's.
    QTest::newRow("receipts of March: both ends, effective, the user's sites")
        << int(Receipts) << QStringList() << "2024-03-01" << "2024-03-31" << built << A{50, 210, -10, 10};
    // Supplier and flag must both hold: 供应商B also has two paid tape rows, and the other unpaid
    // receipt is 供应商A's.
    QTest::newRow("supplier and payment flag") << int(Receipts) << QStringList{"Combo13=供应商B", "Combo15=未付"} << ""
                                               << "" << built << A{210};
    QTest::newRow("the stage is no receipt condition")
        << int(Receipts) << QStringList{"Combo16=主体", "CmbLb=五金"} << "2024-03-01" << "2024-03-31" << built << A{50};
    // The short form is read as 31 March and the open end lets the receipt of 1 April in.
    QTest::newRow("start typed short") << int(Receipts) << QStringList() << "2024-3-31" << "" << built << A{-10, 10, 1};
    // 乙工地 does have a receipt, so the empty result comes from the user's sites and not from
    // missing data.
    QTest::newRow("a site not the user's") << int(Receipts) << QStringList{"Combo12=乙工地"} << "" << "" << nothing << A();
    // An empty box sets no limit, but a blank one looks for receipts with no handler, and each
    // receipt here has 张三.
    QTest::newRow("a box of blanks asks for the empty value")
        << int(Receipts) << QStringList{"Combo14= "} << "" << "" << nothing << A();
    QTest::newRow("start after end") << int(Receipts) << QStringList() << "2024-03-31" << "2024-03-01" << nothing << A();
    QTest::newRow("bad start") << int(Receipts) << QStringList() << "2024-13-01" << ""
                               << int(common::ReportOutcome::BadStart) << A();
    // The return of -54 is listed like any other issue, as nothing is added up in the detail
    // report.
    QTest::newRow("issues of March: every row, the user's sites")
        << int(Issues) << QStringList() << "2024-03-01" << "2024-03-31" << built << A{20, 36, -54};
    QTest::newRow("department, picker and stage")
        << int(Issues) << QStringList{"Combo13=钢筋班", "Combo14=赵六", "Combo16=主体"} << "" << "" << built << A{36, -54};
    // Start and end on the same day still take in that day's issue of 2 for 10.
    QTest::newRow("the payment flag is no issue condition")
        << int(Issues) << QStringList{"Combo15=已付"} << "2024-04-01" << "2024-04-01" << built << A{10};
    // February 2024 has 29 days, so the text has the right form but names no day.
    QTest::newRow("bad end of issues") << int(Issues) << QStringList() << "" << "2024-02-30"
                                       << int(common::ReportOutcome::BadEnd) << A();
}

void SundryMovementReportsTest::detailConditions()
{
    QFETCH(int, mode);
    QFETCH(QStringList, typed);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(int, outcome);
    QFETCH(QList<double>, amounts);
    TestDb t;
    addMovements(t.db());
    const common::Session session = clerk();
    common::ReportTables tables(t.db(), session);
    const common::ReportDeclaration d = W::declaration(SundryMovementReportKind::Detail);
    common::ReportMode first;
    // `chosen` may refer into `d` or `first`, which is why both are kept as named locals until the
    // build is done.
    const common::ReportMode& chosen = modeOf(d, Mode(mode), first);
    const common::ReportBuild built = tables.build(chosen.source, conditionsOf(chosen, typed, start, end));
    QCOMPARE(int(built.outcome), outcome);
    // A build that was refused or found nothing has no result to read; the expected amounts of
    // those rows are empty.
    if (outcome != int(common::ReportOutcome::Built))
        return;
    // The amount is the second sort key because two receipts share 31 March; by date alone their
    // order would be open.
    const platform::Rows rows = t->query(QStringLiteral("SELECT 金额 FROM %1 ORDER BY 日期, 金额").arg(built.table));
    QList<double> found;
    for (int r = 0; r < rows.size(); ++r)
        found << rows.at(r, 0).toDouble();
    QCOMPARE(found, amounts);
}

void SundryMovementReportsTest::statisticsSums_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("typed");
    // A month such as "2024-03", to which the test adds "-01" and "-31". It must have 31 days, or
    // the end is no real date and the build is refused.
    QTest::addColumn<QString>("date");   // start and end
    QTest::addColumn<QStringList>("sums");

    // 10 + 30 = 40 for 50 + 210 = 260 gives a price of 260 / 40 = 6.5, which is neither receipt's
    // own price of 5 or 7. The tape adds up to 5 - 5 = 0.
    QTest::newRow("receipts: 40 for 260, sub-classes together, cancelled tape and waiting receipt left out")
        << int(Receipts) << QStringList() << "2024-03" << QStringList{"甲工地 钉子 40 260 6.5"};
    QTest::newRow("receipts of one sub-class") << int(Receipts) << QStringList{"CmbLb=五金"} << "2024-03"
                                               << QStringList{"甲工地 钉子 10 50 5"};
    // An empty list of sums stands for the outcome NothingFound.
    QTest::newRow("groups that add up to zero only") << int(Receipts) << QStringList{"Combo10=胶带"} << "2024-03"
                                                     << QStringList();
    // Unlike receipts, issues keep their sub-classes apart. The rows come by quantity, so -3
    // stands before 4, and its price is -18 / -3 = 6.
    QTest::newRow("issues: one row per sub-class, a negative sum stays")
        << int(Issues) << QStringList() << "2024-03" << QStringList{"甲工地 钉子 -3 -18 6", "甲工地 钉子 4 20 5"};
}

// A group's price is its amount over its quantity; a group whose
// quantities add up to zero gives no row, and nothing left says so.
void SundryMovementReportsTest::statisticsSums()
{
    QFETCH(int, mode);
    QFETCH(QStringList, typed);
    QFETCH(QString, date);
    QFETCH(QStringList, sums);
    TestDb t;
    addMovements(t.db());
    const common::Session session = clerk();
    common::ReportTables tables(t.db(), session);
    const common::ReportDeclaration d = W::declaration(SundryMovementReportKind::Statistics);
    common::ReportMode first;
    const common::ReportMode& chosen = modeOf(d, Mode(mode), first);
    // The layout's summary is what makes this build differ from the one in detailConditions(),
    // which passes none and gets single movements back.
    const common::ReportBuild built = tables.build(
        chosen.source, conditionsOf(chosen, typed, date + "-01", date + "-31"), chosen.layouts.first().summary);
    if (sums.isEmpty()) {
        QCOMPARE(int(built.outcome), int(common::ReportOutcome::NothingFound));
        return;
    }
    QCOMPARE(int(built.outcome), int(common::ReportOutcome::Built));
    // Sorting by quantity fixes the order of groups that have the same site and name.
    const platform::Rows rows = t->query(
        QStringLiteral("SELECT 工地名称, 品名, 数量, 金额, 单价 FROM %1 ORDER BY 数量").arg(built.table));
    QStringList found;
    for (int r = 0; r < rows.size(); ++r)
        found << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(rows.at(r, 0).toString(), rows.at(r, 1).toString())
                     .arg(rows.at(r, 2).toDouble())
                     .arg(rows.at(r, 3).toDouble())
                     .arg(rows.at(r, 4).toDouble());
    QCOMPARE(found, sums);
}

// `box` is the list clicked and `focus` the box that must hold the focus afterwards. For 规格 that
// is the name box, where the missing choice is made; in the other two rows it is the clicked box
// itself.
void SundryMovementReportsTest::listsWaitForTheBoxesTheyNeed_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("规格 without a name") << "Op0" << "Combo11" << "请选择品名！" << "Combo10";
    QTest::newRow("pickers without site and department") << "Op1" << "Combo14" << "请选择工地名称和领料部门" << "Combo14";
    QTest::newRow("stages without a site") << "Op1" << "Combo16" << "请选择工地名称！" << "Combo16";
}

void SundryMovementReportsTest::listsWaitForTheBoxesTheyNeed()
{
    QFETCH(QString, mode);
    QFETCH(QString, box);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TestDb t;
    addMovements(t.db());
    const common::Session session = clerk();
    ScriptedPrompter prompter;
    W window(SundryMovementReportKind::Detail, t.db(), prompter, session);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    clickOption(child<QRadioButton>(window, qPrintable(mode)));
    // The message comes up during the click, so it has to be expected beforehand.
    prompter.expectInform(message);
    QTest::mouseClick(child<QComboBox>(window, qPrintable(box))->lineEdit(), Qt::LeftButton);
    // Waits for the focus instead of reading it once, since it may move only after the click has
    // returned.
    QTRY_VERIFY(child<QComboBox>(window, qPrintable(focus))->hasFocus());
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// The handlers offered are those of the user's sites' receipts.
void SundryMovementReportsTest::handlersOfTheUsersSites()
{
    TestDb t;
    addMovements(t.db());
    // Gives the foreign site a handler of its own; without it both sites would show 张三 and a
    // missing site filter would go unseen.
    t->exec("UPDATE 零星材料入库表 SET 经手人 = '外人' WHERE 工地名称 = '乙工地'");
    const common::Session session = clerk();
    ScriptedPrompter prompter;
    W window(SundryMovementReportKind::Statistics, t.db(), prompter, session);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* handler = child<QComboBox>(window, "Combo14");
    QTest::mouseClick(handler->lineEdit(), Qt::LeftButton);
    // No mode is chosen, so the window is in its first one, receipts. The many receipts of 甲工地
    // give 张三 a single entry.
    QCOMPARE(handler->count(), 1);
    QCOMPARE(handler->itemText(0), QString("张三"));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// The mode buttons relabel and switch the boxes and empty the dates; a
// list that needs another box says so; the PDF heads the lines with the
// period queried.
void SundryMovementReportsTest::detailWindowSwitchesModeAndPrints()
{
    ProgramShare share;
    TestDb t;
    addMovements(t.db());
    const common::Session session = clerk();
    ScriptedPrompter prompter;
    QTemporaryDir folder;
    const QString pdf = folder.filePath("detail.pdf");
    W window(SundryMovementReportKind::Detail, t.db(), prompter, session, {}, nullptr, [] { return false; });
    // Sends the print to a file, which lets the test read the report and also see that none was
    // written.
    window.setPrintOutput({common::ReportOutput::Kind::Pdf, pdf});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(hasLabel(window, "供应商名称") && hasLabel(window, "经办人"));
    // The stage box belongs to issues and the payment box to receipts, so one is disabled when the
    // other is in use.
    QVERIFY(!child<QComboBox>(window, "Combo16")->isEnabled());

    clickOption(child<QRadioButton>(window, "Op1"));
    QVERIFY(hasLabel(window, "领料部门") && hasLabel(window, "领料人"));
    QVERIFY(!child<QComboBox>(window, "Combo15")->isEnabled());
    QVERIFY(child<QComboBox>(window, "Combo16")->isEnabled());
    QVERIFY(child<QLineEdit>(window, "Txt2")->text().isEmpty());

    auto* site = child<QComboBox>(window, "Combo12");
    // The department list depends on the site: the click on it must give the message and lead the
    // user to the site box.
    prompter.expectInform("工地名称不能为空，请选择工地名称！");
    QTest::mouseClick(child<QComboBox>(window, "Combo13")->lineEdit(), Qt::LeftButton);
    QTRY_VERIFY(site->hasFocus());
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(site->count(), 1);   // the user's sites only
    typeCommitted(site->lineEdit(), "甲工地");
    auto* department = child<QComboBox>(window, "Combo13");
    QTest::mouseClick(department->lineEdit(), Qt::LeftButton);
    QCOMPARE(department->itemText(0), QString("木工班"));   // the site's departments first
    QCOMPARE(department->findText("外地班"), -1);
    // The site was needed for the department list only. Once it is cleared, the report falls back
    // on the user's own sites.
    site->lineEdit()->clear();

    typeInto(child<QLineEdit>(window, "Txt2"), "2024-03-01");
    // The start is good and the end names no day, so the focus must go to the end box, and the
    // check must stop the run before a file is written.
    typeInto(child<QLineEdit>(window, "Txt3"), "2024-02-30");
    prompter.expectInform(W::kDateFormatMessage);
    QTest::mouseClick(child<QPushButton>(window, "Command2"), Qt::LeftButton);
    QTRY_VERIFY(child<QLineEdit>(window, "Txt3")->hasFocus());
    QVERIFY(!QFileInfo::exists(pdf));

    // Only the end is typed again; the start has to survive the refused attempt for the period
    // line below to be right.
    typeInto(child<QLineEdit>(window, "Txt3"), "2024-03-31");
    clickOption(child<QRadioButton>(window, "Optfs1"));
    QTest::mouseClick(child<QPushButton>(window, "Command2"), Qt::LeftButton);
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains("零星材料出库明细报表") && text.contains("统计日期：2024-03-01至2024-03-31"), qPrintable(text));
    // One issue from inside the period and the one from the day after it show that the end date
    // reached the query.
    QVERIFY2(text.contains("LC240315001") && !text.contains("LC240401001"), qPrintable(text));

    // Switching back empties the dates, so the new start stands alone with an open end, and no
    // receipt is as late as 2030.
    clickOption(child<QRadioButton>(window, "Op0"));
    typeInto(child<QLineEdit>(window, "Txt2"), "2030-01-01");
    prompter.expectInform(W::kNothingFoundMessage);
    QTest::mouseClick(child<QPushButton>(window, "Command2"), Qt::LeftButton);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// Both date boxes empty: every date counts and the period line names none.
void SundryMovementReportsTest::statisticsPrintsAnOpenPeriod()
{
    ProgramShare share;
    TestDb t;
    addMovements(t.db());
    const common::Session session = clerk();
    ScriptedPrompter prompter;
    QTemporaryDir folder;
    const QString pdf = folder.filePath("statistics.pdf");
    W window(SundryMovementReportKind::Statistics, t.db(), prompter, session, {}, nullptr, [] { return false; });
    window.setPrintOutput({common::ReportOutput::Kind::Pdf, pdf});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Empties both boxes whatever the window put there when it opened.
    typeInto(child<QLineEdit>(window, "Txt2"), "");
    typeInto(child<QLineEdit>(window, "Txt3"), "");
    QTest::mouseClick(child<QPushButton>(window, "Command2"), Qt::LeftButton);
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains("零星材料入库统计报表") && text.contains("统计日期：至"), qPrintable(text));
    // With every date counted the tape still cancels out, 5 - 5 = 0, and must not be printed.
    QVERIFY2(text.contains("钉子") && !text.contains("胶带"), qPrintable(text));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// The .moc include has to stay below the class: the class is declared in a .cpp file, so its
// meta-object code is compiled in here.
QUARROW_TEST(SundryMovementReportsTest)
#include "sundry_movement_reports_test.moc"
