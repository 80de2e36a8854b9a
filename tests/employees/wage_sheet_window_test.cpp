#include "employees/wage_sheet_window.h"

#include "common/names.h"
#include "common/number_format.h"
#include "check_list_answers.h"
#include "common/save_protocol.h"
#include "dialogs/check_list_dialog.h"
#include "employee_fixtures.h"
#include "employees/employee_windows.h"
#include "employees/employee_accounts.h"
#include "employees/wage_store.h"
#include "report_output.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/window_registry.h"
#include "window_driving.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <tuple>

using employees::WageSheetStore;
using employees::WageSheetWindow;
using namespace driving;
namespace fx = employee_fixtures;

class WageSheetWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fillEditSaveFindPrint();
    void savedForReviewSaysSoFirst();
    void namesakeChosenInTheGridByNumber();
    void debtAboveThePayIsWithheldAsFarAsItGoes();
    void aLineChosenForASettledMonthNamesItsSettlement();
    void aLineTypedForAMonthSettledInPartIsRefusedAtIt();
    void aLineTypedBeyondItsDaysIsAskedAtSave();
    void aDeletedLineRenumbersTheLinesBelow();
    void aLineAddedForAMonthPaidFillsNoDay_data();
    void aLineAddedForAMonthPaidFillsNoDay();
};

namespace {

// The batch sheet as its menu row opens it, 添加 pressed and the first
// site of the picker ticked.
struct AddedSheet {
    explicit AddedSheet(platform::Db& db) : context{session, db, prompter, nullptr}
    {
        employees::registerEmployeeWindows(registry);
        window.reset(registry.create(names::window::kBatchWageSheets, context, {}));
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("window not shown");
        QApplication::setActiveWindow(window.get());
        tickFirstRowWhenAsked(prompter);
        clickTool(*window, "添加");
    }

    // 应付 2024年3月, which lays out the month's lines; the grid.
    QTableWidget* forMarch2024()
    {
        type(*window, "Cmb2", QStringLiteral("2024"));
        chooseInList(*window, "Cmb3", QStringLiteral("3"));
        return child<QTableWidget>(*window, "MSH");
    }

    common::Session session = fx::user();
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    app::WindowContext context;
    std::unique_ptr<QWidget> window;
};

// The list a click lays over a line cell.
QComboBox* cellList(QTableWidget* grid, int row, int column)
{
    clickCell(grid, row, column);
    for (auto* shown : grid->viewport()->findChildren<QComboBox*>(QString(), Qt::FindDirectChildrenOnly))
        if (shown->isVisible())
            return shown;
    qFatal("no list over cell %d,%d", row, column);
}

} // namespace

// Two carpenters 李四 of the site, each with his rate and days: the fill
// gives each his line and number; the person cell lists them as
// 李四（YG002） and 李四（YG005）, and a choice by the keys makes a line
// the chosen one's, his number, days, debt and pay with it. The sheet
// saved pays each by his number.
void WageSheetWindowTest::namesakeChosenInTheGridByNumber()
{
    TestDb t;
    fx::addSites(t.db());
    fx::addEmployee(t.db(), "YG002", "李四", fx::kSite);
    fx::addEmployee(t.db(), "YG005", "李四", fx::kSite);
    t->exec("UPDATE 员工表 SET 基本工资 = 200, 工资类型 = '日工资' WHERE 编号 = 'YG002'");
    t->exec("UPDATE 员工表 SET 基本工资 = 300, 工资类型 = '日工资', 欠款金额 = 100 WHERE 编号 = 'YG005'");
    for (const auto& [day, number, present] : {std::tuple{1, "YG002", 2.5}, std::tuple{2, "YG005", 1.5}})
        t->exec("INSERT INTO 员工考勤表(日期, 年, 月, 日, 工地名称, 部门, 姓名, 出勤, 加班, 员工编号) "
                "VALUES (?, 2024, 3, ?, ?, ?, '李四', ?, 0, ?)",
                {QDate(2024, 3, day), day, fx::kSite, fx::kTrade, present, QString::fromUtf8(number)});
    AddedSheet sheet(t.db());
    QWidget* window = sheet.window.get();
    ScriptedPrompter& prompter = sheet.prompter;
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    type(*window, "Cmb2", QStringLiteral("2024"));
    chooseInList(*window, "Cmb3", QStringLiteral("3"));
    auto* lines = child<QTableWidget>(*window, "MSH");
    const auto line = [&](int row) {
        QStringList cells;
        for (int c : {employees::kPersonColumn, employees::kEmployeeColumn, employees::kDaysColumn,
                      employees::kRepaymentColumn, employees::kAmountColumn})
            cells << cell(lines, row, c);
        return cells.join(u'/');
    };
    QCOMPARE(line(0), QStringLiteral("李四/YG002/2.5/0/500"));
    QCOMPARE(line(1), QStringLiteral("李四/YG005/1.5/100/350"));

    QComboBox* people = cellList(lines, 0, employees::kPersonColumn);
    QStringList offered;
    for (int i = 0; i < people->count(); ++i)
        offered << people->itemText(i);
    QCOMPARE(offered, (QStringList{"李四（YG002）", "李四（YG005）"}));
    chooseEntry(people, QStringLiteral("李四（YG005）"));
    QCOMPARE(line(0), QStringLiteral("李四/YG005/1.5/100/350"));
    chooseEntry(cellList(lines, 1, employees::kPersonColumn), QStringLiteral("李四（YG002）"));
    QCOMPARE(line(1), QStringLiteral("李四/YG002/2.5/0/500"));

    chooseInList(*window, "Cmb4", QStringLiteral("现金"));
    prompter.expectAsk(WageSheetWindow::kPrintOffer, false);
    clickTool(*window, "保存");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join(u'\n')));
    const platform::Rows saved = t->query("SELECT 员工编号, 支取金额 FROM 工资表 ORDER BY 员工编号");
    QCOMPARE(saved.texts(0), (QStringList{"YG002", "YG005"}));
    QCOMPARE(saved.at(0, 1).toDouble(), 500.0);
    QCOMPARE(saved.at(1, 1).toDouble(), 350.0);
    QCOMPARE(fx::debtOf(t.db(), "YG005"), 0.0);
}

// 钱七 owes 9000, more than his 26 days at 260 pay: his line withholds the
// 6760 the pay covers and pays 零元整, never a negative pay; saved, the
// 2240 left stays his debt.
void WageSheetWindowTest::debtAboveThePayIsWithheldAsFarAsItGoes()
{
    TestDb t;
    fx::addSites(t.db());
    fx::addEmployee(t.db(), "YG006", "钱七", fx::kSite, 9000);
    t->exec("UPDATE 员工表 SET 基本工资 = 260, 工资类型 = '日工资' WHERE 编号 = 'YG006'");
    for (int day = 1; day <= 26; ++day)
        t->exec("INSERT INTO 员工考勤表(日期, 年, 月, 日, 工地名称, 部门, 姓名, 出勤, 加班, 员工编号) "
                "VALUES (?, 2024, 3, ?, ?, ?, '钱七', 1, 0, 'YG006')",
                {QDate(2024, 3, day), day, fx::kSite, fx::kTrade});
    AddedSheet sheet(t.db());
    QWidget* window = sheet.window.get();
    ScriptedPrompter& prompter = sheet.prompter;
    auto* lines = sheet.forMarch2024();
    QCOMPARE(cell(lines, 0, employees::kDaysColumn), QStringLiteral("26"));
    QCOMPARE(cell(lines, 0, employees::kRepaymentColumn), QStringLiteral("6760"));
    QCOMPARE(cell(lines, 0, employees::kAmountColumn), QStringLiteral("0"));
    QCOMPARE(cell(lines, 0, employees::kCapitalsColumn), QStringLiteral("零元整"));

    chooseInList(*window, "Cmb4", QStringLiteral("现金"));
    prompter.expectAsk(WageSheetWindow::kPrintOffer, false);
    clickTool(*window, "保存");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join(u'\n')));
    const platform::Rows saved = t->query("SELECT 借款归还, 支取金额 FROM 工资表");
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.at(0, 0).toDouble(), 6760.0);
    QCOMPARE(saved.at(0, 1).toDouble(), 0.0);
    QCOMPARE(fx::debtOf(t.db(), "YG006"), 2240.0);
}

// 李四（YG005）settled to March's last day: the fill leaves him out, and
// choosing him by hand on a line shows no day to pay and names the
// settlement that paid the month, as his slip would; his namesake chosen
// back has his days again, with no word.
void WageSheetWindowTest::aLineChosenForASettledMonthNamesItsSettlement()
{
    TestDb t;
    fx::addSites(t.db());
    fx::addEmployee(t.db(), "YG002", "李四", fx::kSite);
    fx::addEmployee(t.db(), "YG005", "李四", fx::kSite);
    t->exec("UPDATE 员工表 SET 基本工资 = 200, 工资类型 = '日工资'");
    for (const auto& [day, number] : {std::pair{1, "YG002"}, std::pair{2, "YG005"}})
        t->exec("INSERT INTO 员工考勤表(日期, 年, 月, 日, 工地名称, 部门, 姓名, 出勤, 加班, 员工编号) "
                "VALUES (?, 2024, 3, ?, ?, ?, '李四', 1, 0, ?)",
                {QDate(2024, 3, day), day, fx::kSite, fx::kTrade, QString::fromUtf8(number)});
    t->exec("INSERT INTO 员工工资结算表(编号, 工地名称, 部门, 姓名, 员工编号, 结算日期, 出勤天数, 结算金额, 经办人, 状态, 级别) "
            "VALUES ('GzJ240331001', ?, ?, '李四', 'YG005', '2024-03-31', 1, 200, '张三', 1, 0)",
            {fx::kSite, fx::kTrade});
    AddedSheet sheet(t.db());
    ScriptedPrompter& prompter = sheet.prompter;
    auto* lines = sheet.forMarch2024();
    const auto line = [&] {
        QStringList cells;
        for (int c : {employees::kEmployeeColumn, employees::kDaysColumn, employees::kAmountColumn})
            cells << cell(lines, 0, c);
        return cells.join(u'/');
    };
    QCOMPARE(line(), QStringLiteral("YG002/1/200"));
    QCOMPARE(cell(lines, 1, employees::kPersonColumn), QString());

    prompter.expectInform(WageSheetWindow::kMonthSettled.arg("GzJ240331001", "2024-03-31").arg(2024).arg(3));
    chooseEntry(cellList(lines, 0, employees::kPersonColumn), QStringLiteral("李四（YG005）"));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(line(), QStringLiteral("YG005/0/0"));
    chooseEntry(cellList(lines, 0, employees::kPersonColumn), QStringLiteral("李四（YG002）"));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(line(), QStringLiteral("YG002/1/200"));
}

// 李四（YG005）'s March settled on the 15th, his ten days and a slip of 300
// in it: the fill leaves him out. Chosen by hand on the line of his
// namesake, from a list that shows each entry whole, he gets no day and
// the settlement is named; his ten days typed in pay 2000 again. 保存
// refuses the sheet at that line, naming the settlement, before asking
// about his slip already there; nothing is stored.
void WageSheetWindowTest::aLineTypedForAMonthSettledInPartIsRefusedAtIt()
{
    TestDb t;
    fx::addSites(t.db());
    fx::addEmployee(t.db(), "YG002", "李四", fx::kSite);
    fx::addEmployee(t.db(), "YG005", "李四", fx::kSite);
    t->exec("UPDATE 员工表 SET 基本工资 = 200, 工资类型 = '日工资'");
    t->exec("INSERT INTO 员工考勤表(日期, 年, 月, 日, 工地名称, 部门, 姓名, 出勤, 加班, 员工编号) "
            "VALUES ('2024-03-01', 2024, 3, 1, ?, ?, '李四', 1, 0, 'YG002')",
            {fx::kSite, fx::kTrade});
    for (int day = 1; day <= 10; ++day)
        t->exec("INSERT INTO 员工考勤表(日期, 年, 月, 日, 工地名称, 部门, 姓名, 出勤, 加班, 员工编号) "
                "VALUES (?, 2024, 3, ?, ?, ?, '李四', 1, 0, 'YG005')",
                {QDate(2024, 3, day), day, fx::kSite, fx::kTrade});
    t->exec("INSERT INTO 工资表(工资编号, 日期, 姓名, 类别, 工地名称, 员工编号, 应付年份, 应付月份, 支取金额, 借款归还, 状态, 级别) "
            "VALUES ('GZ240310001', '2024-03-10', '李四', ?, ?, 'YG005', 2024, 3, 300, 0, 1, 0)",
            {fx::kTrade, fx::kSite});
    t->exec("INSERT INTO 员工工资结算表(编号, 工地名称, 部门, 姓名, 员工编号, 结算日期, 出勤天数, 已付金额, 结算金额, 按考勤天数, "
            "经办人, 状态, 级别) VALUES ('GzJ240315001', ?, ?, '李四', 'YG005', '2024-03-15', 10, 300, 1700, 1, '张三', 1, 0)",
            {fx::kSite, fx::kTrade});
    AddedSheet sheet(t.db());
    QWidget* window = sheet.window.get();
    ScriptedPrompter& prompter = sheet.prompter;
    auto* lines = sheet.forMarch2024();
    QCOMPARE(cell(lines, 0, employees::kEmployeeColumn), QStringLiteral("YG002"));
    QCOMPARE(cell(lines, 1, employees::kPersonColumn), QString());

    QCOMPARE(entriesCutShort(cellList(lines, 0, employees::kPersonColumn)), QStringList());
    prompter.expectInform(employees::kMonthPartNoDays.arg("GzJ240315001", "2024-03-15").arg(2024).arg(3).arg(0));
    chooseEntry(cellList(lines, 0, employees::kPersonColumn), QStringLiteral("李四（YG005）"));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(cell(lines, 0, employees::kEmployeeColumn) + u'/' + cell(lines, 0, employees::kDaysColumn),
             QStringLiteral("YG005/0"));
    typeIntoCell(lines, 0, employees::kDaysColumn, QStringLiteral("10"));
    QCOMPARE(cell(lines, 0, employees::kAmountColumn), QStringLiteral("2000"));
    chooseInList(*window, "Cmb4", QStringLiteral("现金"));

    const QString number = QStringLiteral("GZ") + t->serverToday().toString(QStringLiteral("yyMMdd")) + QStringLiteral("001");
    prompter.expectInform(WageSheetStore::kLineRefused.arg(1)
                          + employees::kMonthPartOverpaid.arg("GzJ240315001", "2024-03-15").arg(2024).arg(3).arg("0", "0", number, "2000"));
    clickTool(*window, "保存");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join(u'\n')));
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 工资表").toInt(), 1);
}

// At a site whose wages pass a review, 保存 says the sheet was saved, then
// that it prints once passed.
void WageSheetWindowTest::savedForReviewSaysSoFirst()
{
    TestDb t;
    fx::addSites(t.db());
    fx::addEmployee(t.db(), "YG001", "张三", fx::kSite);
    t->exec("UPDATE 员工表 SET 基本工资 = 3000, 工资类型 = '月工资' WHERE 编号 = 'YG001'");
    t->exec("INSERT INTO 员工考勤表(日期, 年, 月, 日, 工地名称, 部门, 姓名, 出勤, 加班) VALUES ('2024-03-01', 2024, 3, 1, ?, ?, '张三', 1, 0)",
            {fx::kSite, fx::kTrade});
    t->exec("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, '员工工资', 1)", {fx::kSite});
    AddedSheet sheet(t.db());
    QWidget* window = sheet.window.get();
    ScriptedPrompter& prompter = sheet.prompter;
    type(*window, "Cmb2", QStringLiteral("2024"));
    chooseInList(*window, "Cmb3", QStringLiteral("3"));
    chooseInList(*window, "Cmb4", QStringLiteral("现金"));
    prompter.expectInform(common::kSavedAwaitingReview);
    clickTool(*window, "保存");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join('\n')));
    QCOMPARE(t->scalar("SELECT 级别 FROM 工资表").toInt(), 1);
}

// From its registry row: 添加 with the site picker, year and month lay out
// the site's employees; a bonus typed with Enter pays the line again; 保存
// with the print offer; 查找 through 工资表查询, the listed sheet shown by a
// double-click and printed from its stored lines.
void WageSheetWindowTest::fillEditSaveFindPrint()
{
    const ProgramShare share;
    TestDb t;
    fx::addSites(t.db());
    fx::addEmployee(t.db(), "YG001", "张三", fx::kSite);
    fx::addEmployee(t.db(), "YG002", "李四", fx::kSite, 0, QStringLiteral("瓦工"));
    t->exec("UPDATE 员工表 SET 基本工资 = 3000, 工资类型 = '月工资' WHERE 编号 = 'YG001'");
    t->exec("UPDATE 员工表 SET 基本工资 = 150.5, 工资类型 = '日工资' WHERE 编号 = 'YG002'");
    for (int d = 1; d <= 20; ++d)
        t->exec("INSERT INTO 员工考勤表(日期, 年, 月, 日, 工地名称, 部门, 姓名, 出勤, 加班) VALUES (?, 2024, 3, ?, ?, ?, '张三', 1, ?)",
                {QDate(2024, 3, d), d, fx::kSite, fx::kTrade, d <= 5 ? 0.5 : 0.0});
    t->exec("INSERT INTO 借款表(编号, 借款类别, 借款人, 借款金额, 工地名称, 状态, 级别) VALUES ('JK1', '借出', '张三', 1.5, ?, 1, 0)",
            {fx::kSite});
    t->exec("UPDATE 员工表 SET 欠款金额 = 1.5 WHERE 编号 = 'YG001'");
    common::Session session = fx::user();
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    employees::registerEmployeeWindows(registry);
    app::WindowContext context{session, t.db(), prompter, nullptr};
    std::unique_ptr<QWidget> created(registry.create(names::window::kBatchWageSheets, context, {}));
    auto* window = qobject_cast<WageSheetWindow*>(created.get());
    QVERIFY(window);
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("Gzd.pdf"));
    window->setPrintOutput({common::ReportOutput::Kind::Pdf, pdf});
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QApplication::setActiveWindow(window);

    prompter.expectDialog(names::window::kCheckList, [](QDialog& dialog) {
        auto& list = static_cast<dialogs::CheckListDialog&>(dialog);
        QAbstractItemModel* model = list.list()->model();
        model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole);
        list.handBackTickedRows();
        return int(QDialog::Accepted);
    });
    clickTool(*window, "添加");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(child<QComboBox>(*window, "Cmb1")->currentText(), fx::kSite);
    QVERIFY(text(*window, "Txt0").startsWith("GZ"));

    // A year that is no number lays out nothing: it would read attendance
    // of all time.
    auto* lines = child<QTableWidget>(*window, "MSH");
    type(*window, "Cmb2", QStringLiteral("二〇二四"));
    prompter.expectInform(employees::WageSlipStore::kBadYear);
    chooseInList(*window, "Cmb3", QStringLiteral("3"));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QVERIFY(cell(lines, 0, employees::kPersonColumn).isEmpty());

    // 李四 worked no day that month: his line would pay nothing.
    type(*window, "Cmb2", QStringLiteral("2024"));
    chooseInList(*window, "Cmb3", QStringLiteral("3"));
    QCOMPARE(lines->rowCount(), 1);
    QCOMPARE(cell(lines, 0, employees::kDaysColumn), QStringLiteral("22.5"));
    QCOMPARE(cell(lines, 0, employees::kAmountColumn), QStringLiteral("2248.5"));

    typeIntoCell(lines, 0, employees::kBonusColumn, QStringLiteral("100"));
    QCOMPARE(cell(lines, 0, employees::kAmountColumn), QStringLiteral("2348.5"));
    QCOMPARE(cell(lines, 0, employees::kCapitalsColumn), QStringLiteral("贰仟叁佰肆拾捌点伍元整"));
    // The pay is the rule's: a typed figure that disagrees is refused, the
    // editor kept open until the line pays what its figures give.
    prompter.expectInform(WageSheetWindow::kAmountIsComputed.arg("2348.5"));
    typeIntoCell(lines, 0, employees::kAmountColumn, QStringLiteral("9999"));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QLineEdit* open = nullptr;
    for (auto* box : lines->viewport()->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly))
        if (box->isVisible())
            open = box;
    QVERIFY(open);
    open->selectAll();
    QTest::keyClick(open, Qt::Key_Backspace);
    QTest::keyClicks(open, QStringLiteral("2348.5"));
    QTest::keyClick(open, Qt::Key_Return);
    QCOMPARE(cell(lines, 0, employees::kCapitalsColumn), QStringLiteral("贰仟叁佰肆拾捌点伍元整"));
    chooseInList(*window, "Cmb4", QStringLiteral("现金"));
    QVERIFY(!child<QLineEdit>(*window, "TxtBank")->isEnabled());

    prompter.expectAsk(WageSheetWindow::kPrintOffer, true);
    clickTool(*window, "保存");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    const QString number = t->scalar("SELECT 工资编号 FROM 工资表").toString();
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 资金流水表 WHERE 单据编号 = ?", {number}).toInt(), 1);
    QCOMPARE(fx::debtOf(t.db(), "YG001"), 0.0);
    QString printed = pdfText(pdf);
    QVERIFY2(printed.contains(number) && printed.contains(QStringLiteral("张三")) && printed.contains(QStringLiteral("2,348.50")),
             qPrintable(printed));
    QFile::remove(pdf);

    // A single slip of the site is no sheet: 查找 here does not list it.
    t->exec("INSERT INTO 工资表(工资编号, 日期, 姓名, 类别, 工地名称, 支取金额, 状态, 级别) "
            "VALUES ('GZ240405999', ?, '张三', ?, ?, 10, 1, 0)",
            {t->serverToday(), fx::kTrade, fx::kSite});
    prompter.expectDialog(names::window::kQueryConditions, driving::listEverything);
    clickTool(*window, "查找");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    auto* list = child<QTableWidget>(*window, "MSF");
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(cell(list, 0, 1), number);
    driving::openListed(list, 0);
    QCOMPARE(text(*window, "Txt0"), number);
    QCOMPARE(lines->rowCount(), 1);
    QCOMPARE(cell(lines, 0, employees::kAmountColumn), QStringLiteral("2348.5"));
    QVERIFY(toolEnabled(*window, "删除") && toolEnabled(*window, "保存") && toolEnabled(*window, "打印"));
    clickTool(*window, "打印");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    printed = pdfText(pdf);
    QVERIFY2(printed.contains(number) && printed.contains(QStringLiteral("2,348.50")), qPrintable(printed));
}

// The fill lays out three men; 删除行 on the first moves the others up and
// their 序号 follow (1, 2), so a refusal naming 第2行 names the line whose
// 序号 is 2.
void WageSheetWindowTest::aDeletedLineRenumbersTheLinesBelow()
{
    const ProgramShare share;
    TestDb t;
    fx::addSites(t.db());
    const char* names[] = {"张三", "李四", "王五"};
    for (int i = 0; i < 3; ++i) {
        const QString number = QStringLiteral("YG00%1").arg(i + 1);
        fx::addEmployee(t.db(), number, names[i], fx::kSite);
        t->exec("UPDATE 员工表 SET 基本工资 = 100, 工资类型 = '日工资' WHERE 编号 = ?", {number});
        for (int d = 1; d <= 5; ++d)
            t->exec("INSERT INTO 员工考勤表(日期, 年, 月, 日, 工地名称, 部门, 姓名, 出勤, 加班, 员工编号) "
                    "VALUES (?, 2024, 3, ?, ?, ?, ?, 1, 0, ?)",
                    {QDate(2024, 3, d), d, fx::kSite, fx::kTrade, QString::fromUtf8(names[i]), number});
    }
    common::Session session = fx::user();
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    employees::registerEmployeeWindows(registry);
    app::WindowContext context{session, t.db(), prompter, nullptr};
    std::unique_ptr<QWidget> created(registry.create(names::window::kBatchWageSheets, context, {}));
    auto* window = qobject_cast<WageSheetWindow*>(created.get());
    QVERIFY(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QApplication::setActiveWindow(window);
    prompter.expectDialog(names::window::kCheckList, [](QDialog& dialog) {
        auto& list = static_cast<dialogs::CheckListDialog&>(dialog);
        QAbstractItemModel* model = list.list()->model();
        model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole);
        list.handBackTickedRows();
        return int(QDialog::Accepted);
    });
    clickTool(*window, "添加");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    type(*window, "Cmb2", QStringLiteral("2024"));
    chooseInList(*window, "Cmb3", QStringLiteral("3"));
    auto* lines = child<QTableWidget>(*window, "MSH");
    QCOMPARE(lines->rowCount(), 3);

    clickCell(lines, 0, employees::kSerialColumn);
    click(*window, "CmbDeleteRow");
    QCOMPARE(lines->rowCount(), 2);
    QCOMPARE(cell(lines, 0, employees::kPersonColumn), QStringLiteral("李四"));
    QCOMPARE(cell(lines, 0, employees::kSerialColumn), QStringLiteral("1"));
    QCOMPARE(cell(lines, 1, employees::kSerialColumn), QStringLiteral("2"));

    // 王五's line, now the second, pays nothing: the refusal names it as its 序号 does.
    typeIntoCell(lines, 1, employees::kDaysColumn, QStringLiteral("0"));
    chooseInList(*window, "Cmb4", QStringLiteral("现金"));
    prompter.expectInform(WageSheetStore::kNothingPaid.arg(cell(lines, 1, employees::kSerialColumn)));
    clickTool(*window, "保存");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 工资表").toInt(), 0);
}

// 李四's March paid on a slip (five days at 300 a day, or five days of his
// month's wage, which a slip pays without days), 王五's not: the fill lays out 王五
// alone. 李四 added by hand on the next line fills no day and no pay, and is
// told what paid his days, as his slip would be.
void WageSheetWindowTest::aLineAddedForAMonthPaidFillsNoDay_data()
{
    QTest::addColumn<QString>("wageType");
    QTest::addColumn<double>("baseWage");
    QTest::addColumn<int>("slipDays");
    QTest::addColumn<double>("paid");
    QTest::newRow("by the day") << "日工资" << 300.0 << 5 << 1500.0;
    QTest::newRow("by the month") << "月工资" << 6000.0 << 0 << 1000.0;
}

void WageSheetWindowTest::aLineAddedForAMonthPaidFillsNoDay()
{
    QFETCH(QString, wageType);
    QFETCH(double, baseWage);
    QFETCH(int, slipDays);
    QFETCH(double, paid);
    TestDb t;
    fx::addSites(t.db());
    fx::addEmployee(t.db(), "YG002", "李四", fx::kSite);
    fx::addEmployee(t.db(), "YG003", "王五", fx::kSite);
    t->exec("UPDATE 员工表 SET 基本工资 = ?, 工资类型 = ?", {baseWage, wageType});
    for (int day = 1; day <= 5; ++day)
        t->exec("INSERT INTO 员工考勤表(日期, 年, 月, 日, 工地名称, 部门, 姓名, 出勤, 加班, 员工编号) "
                "VALUES (?, 2024, 3, ?, ?, ?, ?, 1, 0, ?)",
                {QDate(2024, 3, day), day, fx::kSite, fx::kTrade, day == 1 ? "王五" : "李四", day == 1 ? "YG003" : "YG002"});
    t->exec("INSERT INTO 员工考勤表(日期, 年, 月, 日, 工地名称, 部门, 姓名, 出勤, 加班, 员工编号) "
            "VALUES ('2024-03-01', 2024, 3, 1, ?, ?, '李四', 1, 0, 'YG002')",
            {fx::kSite, fx::kTrade});
    t->exec("INSERT INTO 工资表(工资编号, 日期, 姓名, 类别, 工地名称, 员工编号, 应付年份, 应付月份, 支取金额, 借款归还, 天数, 状态, 级别) "
            "VALUES ('GZ240331001', '2024-03-31', '李四', ?, ?, 'YG002', 2024, 3, ?, 0, ?, 1, 0)",
            {fx::kTrade, fx::kSite, paid, slipDays});
    AddedSheet sheet(t.db());
    ScriptedPrompter& prompter = sheet.prompter;
    auto* lines = sheet.forMarch2024();
    QCOMPARE(cell(lines, 0, employees::kPersonColumn), QStringLiteral("王五"));
    QCOMPARE(lines->rowCount(), 1);

    click(*sheet.window, "CmdPl");
    typeIntoCell(lines, 1, employees::kDepartmentColumn, fx::kTrade);
    prompter.expectInform(employees::kMonthPaidNoDays.arg("李四", fx::kSite)
                              .arg(2024)
                              .arg(3)
                              .arg(employees::kMonthEarns.arg("5", common::plainNumber(paid)), "GZ240331001", common::plainNumber(paid)));
    chooseEntry(cellList(lines, 1, employees::kPersonColumn), QStringLiteral("李四"));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join(u'\n')));
    QCOMPARE(cell(lines, 1, employees::kDaysColumn) + u'/' + cell(lines, 1, employees::kAmountColumn), QStringLiteral("0/0"));
}

// 钱七 worked 8 March days at 260 (2080); his filled line typed to 26
// days pays 6760: 保存 asks, naming his line, what his days earn and the
// 4680 beyond them that becomes his debt at his next settlement. No keeps
// the sheet unsaved as typed, Yes stores it.
void WageSheetWindowTest::aLineTypedBeyondItsDaysIsAskedAtSave()
{
    TestDb t;
    fx::addSites(t.db());
    fx::addEmployee(t.db(), "YG006", "钱七", fx::kSite);
    t->exec("UPDATE 员工表 SET 基本工资 = 260, 工资类型 = '日工资' WHERE 编号 = 'YG006'");
    for (int day = 1; day <= 8; ++day)
        t->exec("INSERT INTO 员工考勤表(日期, 年, 月, 日, 工地名称, 部门, 姓名, 出勤, 加班, 员工编号) "
                "VALUES (?, 2024, 3, ?, ?, ?, '钱七', 1, 0, 'YG006')",
                {QDate(2024, 3, day), day, fx::kSite, fx::kTrade});
    AddedSheet sheet(t.db());
    QWidget* window = sheet.window.get();
    ScriptedPrompter& prompter = sheet.prompter;
    auto* lines = sheet.forMarch2024();
    QCOMPARE(cell(lines, 0, employees::kDaysColumn) + u'/' + cell(lines, 0, employees::kAmountColumn), QStringLiteral("8/2080"));
    typeIntoCell(lines, 0, employees::kDaysColumn, QStringLiteral("26"));
    QCOMPARE(cell(lines, 0, employees::kAmountColumn), QStringLiteral("6760"));
    chooseInList(*window, "Cmb4", QStringLiteral("现金"));
    const QString asked = WageSheetStore::kPaidBeyond.arg(
        WageSheetStore::kLineRefused.arg(1)
        + employees::kMonthPaidBeyond.arg("钱七", fx::kSite)
              .arg(2024)
              .arg(3)
              .arg(employees::kMonthEarns.arg("8", "2080"), QString(), "6760", "4680"));
    prompter.expectAsk(asked, false);
    clickTool(*window, "保存");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join(u'\n')));
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 工资表").toInt(), 0);
    QCOMPARE(cell(lines, 0, employees::kDaysColumn), QStringLiteral("26"));
    prompter.expectAsk(asked, true);
    prompter.expectAsk(WageSheetWindow::kPrintOffer, false);
    clickTool(*window, "保存");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join(u'\n')));
    QCOMPARE(t->scalar("SELECT 支取金额 FROM 工资表").toDouble(), 6760.0);
}

QUARROW_TEST(WageSheetWindowTest)
#include "wage_sheet_window_test.moc"
