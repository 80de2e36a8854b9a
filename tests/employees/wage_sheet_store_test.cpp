/*
 * Checks how wage sheets are laid out, saved, reviewed, printed and deleted, along with the pay
 * rules behind a single line. A test writes employees, attendance, debts and earlier payments
 * straight into a fresh database, drives WageSheetStore (and WageSlipStore where slips and sheets
 * meet), then reads the wage, ledger and employee tables back with SQL. The path under test runs
 * from a fill or a hand-built sheet through save, which gives it its number, to the review passes
 * that make it effective; only then do ledger rows appear and debts fall. Saving again or deleting
 * needs the version last read from the store, so tests re-read a sheet before they touch it.
 */
#include "employees/wage_sheet_store.h"

#include "common/document_lines.h"
#include "common/number_format.h"
#include "common/rounding.h"
#include "employee_fixtures.h"
#include "employees/employee_debt.h"
#include "employees/wage_rules.h"
#include "employees/wage_store.h"
#include "generic_plans.h"
#include "sqlite_statement_count.h"
#include "test_db.h"
#include "test_registry.h"
#include "workstations.h"

#include <QSet>
#include <QTest>
#include <memory>
#include <mutex>

using employees::WageSheet;
using employees::WageSheetLine;
using employees::WageSheetStore;
using platform::Db;
using platform::textOf;
namespace fx = employee_fixtures;

// Lets QTest carry a whole WageSheet in a data column, as refusesBadEntries_data does. The macro
// specialises a template of Qt's, so it has to stand at global scope, before the anonymous
// namespace and before the first use of the type in addColumn or QFETCH.
Q_DECLARE_METATYPE(WageSheet)

namespace {

// The second trade next to fx::kTrade. Tests use it to give two people the same name at one site
// and tell them apart by trade alone.
const QString kMason = QStringLiteral("瓦工");

// Sets how many review levels the site's wage sheets need. The level is stored with the rows of a
// sheet when it is saved, so a call affects later saves and not the sheets already stored.
void setSheetLevel(Db& db, const QString& site, int level)
{
    // Deleting first leaves one row for the site and function however often a test calls this.
    // withheldRepaymentMovesTheDebt, for one, sets level 1 and later 0 at the same site.
    db.exec(QStringLiteral("DELETE FROM 功能审核级别表 WHERE 工地名称 = ? AND 功能名称 = '员工工资'"), {site});
    db.exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, '员工工资', ?)"), {site, level});
}

// The wage is written in a second statement keyed by 编号, so the number must be unique in the test
// or the update would reach another employee too. What `base` means depends on the type: 3000 for
// a month, 36500 for a year, 100 for a day.
void addPaidEmployee(Db& db, const QString& number, const QString& name, const QString& type, double base,
                     const QString& trade = fx::kTrade)
{
    fx::addEmployee(db, number, name, fx::kSite, 0, trade);
    db.exec(QStringLiteral("UPDATE 员工表 SET 基本工资 = ?, 工资类型 = ? WHERE 编号 = ?"), {base, type, number});
}

// Writes an attendance row that keeps no employee number, so the store has to match it by trade
// and name. One row may hold more than a day: fillOfOneEmployee puts 25 days on a single date.
void addAttendance(Db& db, const QString& name, const QString& day, double present, double overtime,
                   const QString& trade = fx::kTrade)
{
    // The text must be a full ISO date with two-digit month and day. An invalid QDate gives 0 for
    // year, month and day, and the row would then belong to no month; this is why the callers that
    // count days pad them to two digits.
    const QDate date = QDate::fromString(day, Qt::ISODate);
    db.exec(QStringLiteral("INSERT INTO 员工考勤表(工地名称, 部门, 姓名, 日期, 年, 月, 日, 出勤, 加班) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {fx::kSite, trade, name, date, date.year(), date.month(), date.day(), present, overtime});
}

// The sites, and the employees the sheets of these tests pay: 张三, 李四 and
// 王五 the carpenters and 张三 the mason of the first site.
void addSitesAndPayees(Db& db)
{
    // The sites come first, then YG101 to YG103 for the three carpenters and YG109 for the mason.
    // No wage is set for them here: the tests that save hand-built sheets bring wage type and base
    // wage on the lines themselves.
    fx::addSites(db);
    int number = 0;
    for (const char* name : {"张三", "李四", "王五"})
        fx::addEmployee(db, QStringLiteral("YG10%1").arg(++number), QString::fromUtf8(name), fx::kSite);
    // This second 张三 is why the carpenter appears as 张三（YG101） in the expected ledger texts and on
    // the print, while 李四 and 王五, who have no namesake, appear by name alone.
    fx::addEmployee(db, QStringLiteral("YG109"), QStringLiteral("张三"), fx::kSite, 0, QStringLiteral("瓦工"));
}

// An effective loan, with the debt it has raised.
void addLoan(Db& db, const QString& number, const QString& name, double amount)
{
    // State 1 with level 0 marks the loan as effective without any review.
    db.exec(QStringLiteral("INSERT INTO 借款表(编号, 借款类别, 借款人, 借款金额, 工地名称, 状态, 级别) "
                           "VALUES (?, '借出', ?, ?, ?, 1, 0)"),
            {number, name, amount, fx::kSite});
    // The debt is raised by name and site, so it would reach all namesakes at the site. A test
    // that needs one of two namesakes to owe writes 欠款金额 by employee number instead, as
    // namesakesOweApart does.
    db.exec(QStringLiteral("UPDATE 员工表 SET 欠款金额 = COALESCE(欠款金额, 0) + ? WHERE 姓名 = ? AND 工地名称 = ?"),
            {amount, name, fx::kSite});
}

// A line of one day at a daily wage of `amount`: it pays `amount` by the
// rules (a text that is no number stays in 付款金额 for the checks).
WageSheetLine sheetLine(const QString& person, const QString& amount, const QString& department = fx::kTrade)
{
    WageSheetLine l;
    l.department = department;
    l.person = person;
    l.wageType = employees::kDailyWage;
    // For "12元" the base wage stays empty and only the amount carries the bad text, so the refusal
    // a test sees comes from the check on 付款金额 and not from one on the wage.
    l.baseWage = common::typedNumber(amount, true) ? amount : QString();
    l.days = QStringLiteral("1");
    l.amount = amount;
    return l;
}

// The line paid `amount` instead, by its figures.
void payLine(WageSheetLine& l, const QString& amount)
{
    // Wage and amount move together because save refuses an amount that differs from the pay the
    // rules give. This works for lines of one day with nothing withheld, added or deducted, which
    // is what sheetLine lays out.
    l.baseWage = amount;
    l.amount = amount;
}

// A new sheet for March 2024 with the number left empty, so the first save draws one. The default
// lines add up to three people of one trade with three different amounts, which lets ledger rows
// be told apart by amount.
WageSheet wageSheet(std::vector<WageSheetLine> lines = {sheetLine("张三", "1000"), sheetLine("李四", "1500.5"),
                                                        sheetLine("王五", "800")})
{
    WageSheet s;
    s.site = fx::kSite;
    s.year = QStringLiteral("2024");
    s.month = QStringLiteral("3");
    s.way = QStringLiteral("现金");
    s.date = QStringLiteral("2024/4/5");
    s.lines = std::move(lines);
    return s;
}

// Takes the sheet by value and returns the copy that save has given its number. A save that only
// asks a question counts as not saved as well, so this suits sheets that are expected to go
// through without answers.
WageSheet savedSheet(WageSheetStore& store, WageSheet s)
{
    const common::SaveOutcome outcome = store.save(s);
    // qFatal stands in for QVERIFY here and in storedSheet: the QTest macros leave with a bare
    // return, which a function that returns a value cannot have.
    if (!outcome.saved())
        qFatal("save refused: %s", qPrintable(outcome.refusal.message));
    return s;
}

// Reads the sheet as it is stored now, with its current version. Tests call it right before a
// second save or a delete, since a version read before another change makes both be refused as
// stale.
WageSheet storedSheet(WageSheetStore& store, const QString& number)
{
    const std::optional<employees::ShownWageSheet> shown = store.shown(number);
    if (!shown)
        qFatal("sheet not stored");
    return shown->sheet;
}

// 审核状态 / 审核状态2 / 状态 of every row of the number, one text per row.
QStringList sheetStates(Db& db, const QString& number)
{
    // Ordering by 行ID keeps the rows in the order they were inserted. The two review fields are
    // empty where the site asks for no review, so such an effective row reads "//1", while one
    // waiting at level 2 reads "未审核/未审核/0".
    const platform::Rows rows = db.query(
        QStringLiteral("SELECT 审核状态, 审核状态2, 状态 FROM 工资表 WHERE 工资编号 = ? ORDER BY 行ID"), {number});
    QStringList states;
    for (int r = 0; r < rows.size(); ++r)
        states << textOf(rows.at(r, 0)) + "/" + textOf(rows.at(r, 1)) + "/" + rows.at(r, 2).toString();
    return states;
}

// One text per ledger row of the number, as credit, debit, memo, way and site joined by "|". Rows
// come in ascending credit order, not in line order, so expected lists have to be sorted by
// amount: 800, 1000, 1500.5.
QStringList ledgerAmounts(Db& db, const QString& number)
{
    const platform::Rows rows = db.query(
        QStringLiteral("SELECT 贷方金额, 借方金额, 摘要, 交易方式, 工地名称 FROM 资金流水表 WHERE 单据编号 = ? ORDER BY 贷方金额"),
        {number});
    QStringList amounts;
    for (int r = 0; r < rows.size(); ++r)
        amounts << QString::number(rows.at(r, 0).toDouble()) + "|" + QString::number(rows.at(r, 1).toDouble()) + "|"
                       + textOf(rows.at(r, 2)) + "|" + textOf(rows.at(r, 3)) + "|" + textOf(rows.at(r, 4));
    return amounts;
}

// A session apart from the one fx::user() gives by default, with a name of its own. The name
// matters: it is what a decision leaves in 审核人 and 审核人2, which reviewTransitions looks for.
common::Session reviewerSession(const QString& name)
{
    common::Session s = fx::user(name, QStringLiteral("9"));
    return s;
}

} // namespace

// The pay rules of a sheet line need no database.
class WageSheetPayTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QTest pairs a slot with the one of the same name plus _data and runs it once per row, so the
    // two names have to change together. The column names are matched by text in QFETCH in the
    // same way.
    void pay_data();
    void pay();
};

void WageSheetPayTest::pay_data()
{
    // Column order is the order of the values streamed into each row below. A line's pay is the
    // gross for its days, less the balance, plus the bonus, less the deductions.
    QTest::addColumn<QString>("type");
    QTest::addColumn<double>("base");
    QTest::addColumn<double>("days");
    QTest::addColumn<double>("balance");
    QTest::addColumn<double>("bonus");
    QTest::addColumn<double>("deductions");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("capitals");
    // A month counts 30 days: 3000 ÷ 30 × 22.5 = 2250, less the balance of 1.5 gives 2248.5. The
    // rounding to whole yuan touches the gross only, so the half yuan of the balance survives.
    QTest::newRow("monthly, the gross to even, then the balance")
        << "月工资" << 3000.0 << 22.5 << 1.5 << 0.0 << 0.0 << "2248.5" << "贰仟贰佰肆拾捌点伍元整";
    // 3100 ÷ 30 × 25 = 2583.33, rounded to 2583, less 500 gives 2083.
    QTest::newRow("monthly, a third of a yuan") << "月工资" << 3100.0 << 25.0 << 500.0 << 0.0 << 0.0 << "2083"
                                                << "贰仟零捌拾叁元整";
    // 2000 ÷ 30 × 10 = 666.67 rounds to 667, and 667 − 1000 = −333. The recompute gives the
    // negative figure as it is and writes it with 负 in capitals; refusing it is left to save.
    QTest::newRow("balance beyond the pay") << "月工资" << 2000.0 << 10.0 << 1000.0 << 0.0 << 0.0 << "-333"
                                            << "负叁佰叁拾叁元整";
    // 40000 is above 32767, the largest signed 16-bit number, so a pay held in such a type would
    // overflow.
    QTest::newRow("no 16-bit limit") << "月工资" << 40000.0 << 30.0 << 0.0 << 0.0 << 0.0 << "40000" << "肆万元整";
    // A year counts 365 days: 36682.5 ÷ 365 = 100.5 a day, times 20 gives 2010. Rounding the day
    // rate to whole yuan first would give 2000 or 2020.
    QTest::newRow("yearly, the gross rounded, not the day rate")
        << "年工资" << 36682.5 << 20.0 << 0.0 << 0.0 << 0.0 << "2010" << "贰仟零壹拾元整";
    // 36591.25 ÷ 365 × 10 = 1002.5, exactly halfway, and goes to the even 1002. Rounding halves up
    // would give 1003.
    QTest::newRow("yearly, half to even") << "年工资" << 36591.25 << 10.0 << 0.0 << 0.0 << 0.0 << "1002"
                                          << "壹仟零贰元整";
    // 150.5 × 3 = 451.5: a daily wage keeps its fraction where a monthly or yearly one is rounded
    // to whole yuan.
    QTest::newRow("daily, not rounded to yuan") << "日工资" << 150.5 << 3.0 << 0.0 << 0.0 << 0.0 << "451.5"
                                          << "肆佰伍拾壹点伍元整";
    // 100 × 10 = 1000, less 200 of balance, plus 50.5 of bonus, less 30 of deductions gives 820.5.
    QTest::newRow("bonus and deductions") << "日工资" << 100.0 << 10.0 << 200.0 << 50.5 << 30.0 << "820.5"
                                          << "捌佰贰拾点伍元整";
    // With no days the gross is 0, so what remains is the balance turned negative.
    QTest::newRow("no attendance: the balance alone") << "月工资" << 3000.0 << 0.0 << 100.0 << 0.0 << 0.0 << "-100"
                                                      << "负壹佰元整";
    // 150.333 × 11 = 1653.663 is cut to the cent as 1653.66. The day rate itself is not rounded
    // first: 150.33 × 11 would give 1653.63.
    QTest::newRow("daily, kept in cents") << "日工资" << 150.333 << 11.0 << 0.0 << 0.0 << 0.0 << "1653.66"
                                          << "壹仟陆佰伍拾叁点陆陆元整";
    // 1000 + 50.456 = 1050.456 rounds up to 1050.46, so the rounding to cents comes after the
    // bonus is added.
    QTest::newRow("a bonus to a tenth of a fen") << "日工资" << 100.0 << 10.0 << 0.0 << 50.456 << 0.0 << "1050.46"
                                                 << "壹仟零伍拾点肆陆元整";
    // The rules pay by the day, month or year. For another wage type the recompute leaves both the
    // amount and the capitals as pay() set them beforehand.
    QTest::newRow("another type keeps what is typed") << "计件" << 100.0 << 10.0 << 0.0 << 0.0 << 0.0 << "77"
                                                      << "typed";
}

void WageSheetPayTest::pay()
{
    QFETCH(QString, type);
    QFETCH(double, base);
    QFETCH(double, days);
    QFETCH(double, balance);
    QFETCH(double, bonus);
    QFETCH(double, deductions);
    QFETCH(QString, amount);
    QFETCH(QString, capitals);
    WageSheetLine line;
    line.wageType = type;
    // Fifteen digits keep the figure intact on its way through text. The default of six would
    // shorten 36591.25 and shift the half that the rounding rows depend on.
    line.baseWage = QString::number(base, 'g', 15);
    line.days = QString::number(days, 'g', 15);
    line.repayment = QString::number(balance, 'g', 15);
    line.bonus = QString::number(bonus, 'g', 15);
    line.deductions = QString::number(deductions, 'g', 15);
    // Values that none of the three paid types would produce in these rows. They show that a
    // recompute overwrites old figures, and that it leaves them alone for a type it does not pay.
    line.amount = QStringLiteral("77");
    line.capitals = QStringLiteral("typed");
    WageSheetStore::recompute(line);
    QCOMPARE(line.amount, amount);
    QCOMPARE(line.capitals, capitals);
}

// The slots share no members: each builds its own TestDb, so they can run alone or in another
// order. Slots that act as maker and reviewer use two stores with two sessions on the same
// database.
class WageSheetStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fillTakesDaysBalancesAndPay();
    void fillTakesEachEmployeesOwnDays();
    void fillCountsRowsByNumberAndOlderRowsByName();
    void namesakesOweApart();
    void namesakesOfOneTradeArePaidByNumber();
    void fillLeavesOutOnlyThosePaid();
    void fillLeavesOutWhomItWouldPayNothing();
    void debtAboveTheMonthsPayIsWithheldAsFarAsItGoes_data();
    void debtAboveTheMonthsPayIsWithheldAsFarAsItGoes();
    void fillOfOneEmployee();
    void lineAddedByHandFillsOnlyTheDaysUnpaid_data();
    void lineAddedByHandFillsOnlyTheDaysUnpaid();
    void yearlyMonthIsPaidOnceBySlipOrLine_data();
    void yearlyMonthIsPaidOnceBySlipOrLine();
    void fillProposesWhatASlipWould_data();
    void fillProposesWhatASlipWould();
    void fillStatementsDoNotGrowWithTheHeadCount();
    void repeatedFillsArePlannedForTheirSite();
    void refusesBadEntries_data();
    void refusesBadEntries();
    void saveAtTheSitesLevel_data();
    void saveAtTheSitesLevel();
    void resaveReplacesLinesAndLedger();
    void withheldRepaymentMovesTheDebt();
    void moneyIsKeptInCents();
    void failingLineStoresNothing();
    void employeePaidElsewhereIsAskedAbout();
    void slipAndSheetNumbersAreDistinct();
    void resaveAfterAPassSinceShownIsRefused();
    void rights_data();
    void rights();
    void printsOnlyEffectiveSheets();
    void reviewTransitions_data();
    void reviewTransitions();
    void firstUndoAfterSecondPassIsRefused();
    void concurrentPassesWriteOneSet();
    void unfinishedPassLeavesSheetWaiting_data();
    void unfinishedPassLeavesSheetWaiting();
};

// 20 days and 2.5 of overtime, a loan of 1.5 and a monthly wage of 3000;
// another month's attendance does not count; the line the fill lays out is
// the line a recompute of its own figures gives.
void WageSheetStoreTest::fillTakesDaysBalancesAndPay()
{
    TestDb t;
    fx::addSites(t.db());
    addPaidEmployee(t.db(), "YG001", "张三", employees::kMonthlyWage, 3000);
    addPaidEmployee(t.db(), "YG002", "李四", employees::kDailyWage, 150.5, kMason);
    addPaidEmployee(t.db(), "YG003", "王五", QStringLiteral("计件"), 10);
    // Day numbers are padded to two digits ("2024-03-01"), as addAttendance parses ISO dates.
    for (int day = 1; day <= 20; ++day)
        addAttendance(t.db(), "张三", QStringLiteral("2024-03-%1").arg(day, 2, 10, QChar('0')), 1, 0);
    // Overtime counts as days at the same rate: 20 present days and 2.5 of overtime make 22.5, and
    // this row adds nothing else since its present days are 0.
    addAttendance(t.db(), "张三", "2024-03-21", 0, 2.5);
    addAttendance(t.db(), "张三", "2024-04-01", 1, 0);
    addAttendance(t.db(), "李四", "2024-03-02", 3, 0, kMason);
    addLoan(t.db(), "JK1", "张三", 1.5);
    const common::Session session = fx::user();
    WageSheetStore store(t.db(), session);

    const employees::SheetFill fill = store.fill(fx::kSite, 2024, 3);
    QVERIFY(!fill.refusal);
    // Lines are checked by index from here on, so the order of the fill is part of the check; in
    // these tests it agrees with the order of the employee numbers.
    QCOMPARE(fill.lines.size(), size_t(3));
    const WageSheetLine& first = fill.lines[0];
    QCOMPARE(first.department, fx::kTrade);
    QCOMPARE(first.days, QStringLiteral("22.5"));
    QCOMPARE(first.repayment, QStringLiteral("1.5"));
    QCOMPARE(first.amount, QStringLiteral("2248.5"));
    QCOMPARE(first.capitals, QStringLiteral("贰仟贰佰肆拾捌点伍元整"));
    QCOMPARE(fill.lines[1].amount, QStringLiteral("451.5"));
    // The piece-paid line comes with an empty amount, not "0": the rules have no pay for it and
    // the user is to type one.
    QCOMPARE(fill.lines[2].amount, QString());
    // save compares an amount with the pay recomputed from the line's figures. Were a filled line
    // to differ from its own recompute, an untouched fill could be refused on saving.
    for (const WageSheetLine& line : fill.lines) {
        WageSheetLine again = line;
        WageSheetStore::recompute(again);
        QCOMPARE(again.amount, line.amount);
        QCOMPARE(again.capitals, line.capitals);
    }
}

// Namesakes of two trades at the site are two people: the loan of the
// carpenter is withheld from his line alone.
// Namesakes of two trades each take the days of their own trade; days at
// another site or of a name nobody of the site has count for no one.
void WageSheetStoreTest::fillTakesEachEmployeesOwnDays()
{
    TestDb t;
    fx::addSites(t.db());
    addPaidEmployee(t.db(), "YG001", "张三", employees::kDailyWage, 100);
    addPaidEmployee(t.db(), "YG002", "张三", employees::kDailyWage, 100, kMason);
    // The carpenter has 2 days; the mason has 1 + 0.5 overtime + 3 = 4.5. Each number below is
    // different, so days that slip to the wrong person show in the sum.
    addAttendance(t.db(), "张三", "2024-03-01", 2, 0);
    addAttendance(t.db(), "张三", "2024-03-02", 1, 0.5, kMason);
    addAttendance(t.db(), "张三", "2024-03-03", 3, 0, kMason);
    // Nobody called 李四 works at the site, so his 7 days must neither make a line of their own nor
    // land on another one.
    addAttendance(t.db(), "李四", "2024-03-01", 7, 0);
    t->exec(QStringLiteral("INSERT INTO 员工考勤表(工地名称, 部门, 姓名, 日期, 年, 月, 日, 出勤, 加班) "
                           "VALUES (?, ?, '张三', '2024-03-04', 2024, 3, 4, 9, 0)"),
            {fx::kOtherSite, fx::kTrade});
    const common::Session session = fx::user();
    const employees::SheetFill fill = WageSheetStore(t.db(), session).fill(fx::kSite, 2024, 3);
    QVERIFY(!fill.refusal);
    QCOMPARE(fill.lines.size(), size_t(2));
    QCOMPARE(fill.lines[0].department, fx::kTrade);
    QCOMPARE(fill.lines[0].days, QStringLiteral("2"));
    QCOMPARE(fill.lines[1].department, kMason);
    QCOMPARE(fill.lines[1].days, QStringLiteral("4.5"));
}

// His month is the rows that kept his number, under whatever name they
// were stored, with the older rows under his names that kept none; his
// namesake's numbered rows and his own of another month or site are not.
void WageSheetStoreTest::fillCountsRowsByNumberAndOlderRowsByName()
{
    TestDb t;
    fx::addSites(t.db());
    addPaidEmployee(t.db(), "YG001", "张三", employees::kDailyWage, 100);
    addPaidEmployee(t.db(), "YG002", "李四", employees::kDailyWage, 100);
    // Like addAttendance, but the row also keeps the employee's number. The name is passed
    // separately because it may be one he no longer has.
    const auto numberedDay = [&t](const QString& site, const QString& name, const QString& number, const QDate& day,
                                  double present, double overtime) {
        t->exec(QStringLiteral("INSERT INTO 员工考勤表(工地名称, 部门, 姓名, 日期, 年, 月, 日, 出勤, 加班, 员工编号) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {site, fx::kTrade, name, day, day.year(), day.month(), day.day(), present, overtime, number});
    };
    numberedDay(fx::kSite, "张老三", "YG001", QDate(2024, 3, 1), 1, 0);   // before his rename
    numberedDay(fx::kSite, "张三", "YG001", QDate(2024, 3, 2), 1, 0.5);
    numberedDay(fx::kSite, "张三", "YG001", QDate(2024, 4, 1), 1, 0);
    numberedDay(fx::kOtherSite, "张三", "YG001", QDate(2024, 3, 3), 1, 0);
    numberedDay(fx::kSite, "李四", "YG002", QDate(2024, 3, 1), 1, 0);
    // A row without a number falls back to the name. 张三's month is then 1 under his old name, 1.5
    // under his present one and 2 from this row: 4.5. The April row and the one of the other site
    // stay out.
    addAttendance(t.db(), "张三", "2024-03-04", 2, 0);
    const common::Session session = fx::user();
    const employees::SheetFill fill = WageSheetStore(t.db(), session).fill(fx::kSite, 2024, 3);
    QVERIFY(!fill.refusal);
    QCOMPARE(fill.lines.size(), size_t(2));
    QCOMPARE(fill.lines[0].person, QStringLiteral("张三"));
    QCOMPARE(fill.lines[0].days, QStringLiteral("4.5"));
    QCOMPARE(fill.lines[1].person, QStringLiteral("李四"));
    QCOMPARE(fill.lines[1].days, QStringLiteral("1"));
}

void WageSheetStoreTest::namesakesOweApart()
{
    TestDb t;
    fx::addSites(t.db());
    addPaidEmployee(t.db(), "YG001", "张三", employees::kDailyWage, 100);
    addPaidEmployee(t.db(), "YG002", "张三", employees::kDailyWage, 100, kMason);
    // The loan names the carpenter's trade and the debt is written by his number, so it cannot
    // reach the mason who shares his name.
    t->exec("INSERT INTO 借款表(编号, 借款类别, 部门, 借款人, 借款金额, 工地名称, 状态, 级别) "
            "VALUES ('JK1', '借出', ?, '张三', 300, ?, 1, 0)",
            {fx::kTrade, fx::kSite});
    t->exec("UPDATE 员工表 SET 欠款金额 = 300 WHERE 编号 = 'YG001'");
    addAttendance(t.db(), "张三", "2024-03-01", 3, 0);
    addAttendance(t.db(), "张三", "2024-03-01", 1, 0, kMason);
    const common::Session session = fx::user();
    WageSheetStore store(t.db(), session);
    const employees::SheetFill fill = store.fill(fx::kSite, 2024, 3);
    QCOMPARE(fill.lines.size(), size_t(2));
    // His three days earn 300 and the debt takes all of it, so his line pays 0. It is still laid
    // out, because withholding 300 moves money even when nothing is handed over.
    QCOMPARE(fill.lines[0].repayment, QStringLiteral("300"));
    QCOMPARE(fill.lines[1].department, kMason);
    QCOMPARE(fill.lines[1].repayment, QStringLiteral("0"));
    // A line added by hand has to find the same balance as the fill, by trade as well as name.
    QCOMPARE(store.employeeLine(fx::kSite, 2024, 3, kMason, "张三")->repayment, QStringLiteral("0"));

    // The carpenter paid for the month leaves the mason in the fill.
    t->exec("INSERT INTO 工资表(工资编号, 工地名称, 应付年份, 应付月份, 类别, 姓名, 天数, 支取金额, 借款归还, 状态, 级别) "
            "VALUES ('GZ240301001', ?, 2024, 3, ?, '张三', 3, 0, 300, 1, 0)",
            {fx::kSite, fx::kTrade});
    const employees::SheetFill after = store.fill(fx::kSite, 2024, 3);
    QCOMPARE(after.lines.size(), size_t(1));
    QCOMPARE(after.lines[0].department, kMason);
}

// 钱七 owes more than his month pays: the line withholds what the pay
// covers, as his settlement would, pays nothing more and saves; the rest
// stays his debt. A line the rules do not pay keeps the whole debt to
// withhold, and one that owes less has it all withheld.
void WageSheetStoreTest::debtAboveTheMonthsPayIsWithheldAsFarAsItGoes_data()
{
    QTest::addColumn<QString>("wageType");
    QTest::addColumn<double>("debt");
    QTest::addColumn<QString>("repayment");
    QTest::addColumn<QString>("amount");
    // 26 days at 260 earn 6760. Of a debt of 9000 that much is withheld, the line pays 0, and 2240
    // stays owed.
    QTest::newRow("daily, debt above the pay") << employees::kDailyWage << 9000.0 << "6760" << "0";
    // 7000 ÷ 30 × 26 = 6066.67 rounds to 6067, and the limit is this rounded pay: 2933 of the 9000
    // stays owed.
    QTest::newRow("monthly, debt above the pay") << employees::kMonthlyWage << 9000.0 << "6067" << "0";
    // The debt is below the pay, so it is withheld whole, half yuan included: 6760 − 760.5 =
    // 5999.5.
    QTest::newRow("daily, debt below the pay") << employees::kDailyWage << 760.5 << "760.5" << "5999.5";
    // With no pay from the rules there is nothing to limit the repayment by, so the whole 9000 is
    // proposed and the amount stays empty. Saved like this, the sheet clears the debt.
    QTest::newRow("a wage type the rules do not pay") << QStringLiteral("计件") << 9000.0 << "9000" << "";
}

void WageSheetStoreTest::debtAboveTheMonthsPayIsWithheldAsFarAsItGoes()
{
    QFETCH(QString, wageType);
    QFETCH(double, debt);
    QFETCH(QString, repayment);
    QFETCH(QString, amount);
    TestDb t;
    fx::addSites(t.db());
    // The one base that is not 7000 belongs to the daily row. The piece-paid row gets 7000 as
    // well, which has no effect since the rules do not use it.
    addPaidEmployee(t.db(), "YG006", "钱七", wageType, wageType == employees::kDailyWage ? 260 : 7000);
    t->exec("UPDATE 员工表 SET 欠款金额 = ? WHERE 编号 = 'YG006'", {debt});
    for (int day = 1; day <= 26; ++day)
        addAttendance(t.db(), "钱七", QStringLiteral("2024-03-%1").arg(day, 2, 10, QChar('0')), 1, 0);
    const common::Session session = fx::user();
    WageSheetStore store(t.db(), session);
    const employees::SheetFill fill = store.fill(fx::kSite, 2024, 3);
    QCOMPARE(fill.lines.size(), size_t(1));
    QCOMPARE(fill.lines[0].repayment, repayment);
    QCOMPARE(fill.lines[0].amount, amount);
    QCOMPARE(store.employeeLine(fx::kSite, 2024, 3, fx::kTrade, "钱七")->repayment, repayment);

    // The fill is saved without a change, which shows that what it proposes passes save's own
    // checks. No level is set for the site, so the sheet is effective at once and the debt has
    // moved by the time it is read.
    WageSheet sheet = wageSheet(fill.lines);
    const common::SaveOutcome saved = store.save(sheet);
    QVERIFY2(saved.saved(), qPrintable(saved.refusal.message));
    QCOMPARE(fx::debtOf(t.db(), "YG006"), common::roundCents(debt - repayment.toDouble()));
}

// Two carpenters 李四 of the site, each with his own days and rate: the
// fill gives each his line by number, the sheet saves both, each row
// keeping his number and moving his debt; a slip pays the one chosen by
// number. One number on two lines, or a number of someone else's names,
// is refused naming the line.
void WageSheetStoreTest::namesakesOfOneTradeArePaidByNumber()
{
    TestDb t;
    fx::addSites(t.db());
    addPaidEmployee(t.db(), "YG002", "李四", employees::kDailyWage, 200);
    addPaidEmployee(t.db(), "YG005", "李四", employees::kDailyWage, 300);
    addPaidEmployee(t.db(), "YG007", "王五", employees::kDailyWage, 100);
    t->exec("UPDATE 员工表 SET 欠款金额 = 100 WHERE 编号 = 'YG005'");
    // Only the number on the attendance row tells the two apart, as name and trade are the same.
    // YG002 has 2.5 days, YG005 has 1.5.
    for (const auto& [day, number, present] : {std::tuple{1, "YG002", 2.5}, std::tuple{2, "YG005", 1.5}})
        t->exec("INSERT INTO 员工考勤表(工地名称, 部门, 姓名, 日期, 年, 月, 日, 出勤, 加班, 员工编号) "
                "VALUES (?, ?, '李四', ?, 2024, 3, ?, ?, 0, ?)",
                {fx::kSite, fx::kTrade, QDate(2024, 3, day), day, present, QString::fromUtf8(number)});
    addAttendance(t.db(), "王五", "2024-03-03", 1, 0);
    const common::Session session = fx::user();
    WageSheetStore store(t.db(), session);
    const employees::SheetFill fill = store.fill(fx::kSite, 2024, 3);
    QCOMPARE(fill.lines.size(), size_t(3));
    QStringList lines;
    for (const WageSheetLine& l : fill.lines)
        lines << l.person + u'/' + l.employee + u'/' + l.days + u'/' + l.repayment + u'/' + l.amount;
    // 2.5 × 200 = 500 for YG002; 1.5 × 300 = 450 less his debt of 100 gives 350 for YG005. 王五 has
    // a row without a number and is found by his name, which nobody else has.
    QCOMPARE(lines, (QStringList{"李四/YG002/2.5/0/500", "李四/YG005/1.5/100/350", "王五/YG007/1/0/100"}));
    const std::vector<employees::ChosenPerson> people = store.people(fx::kSite, fx::kTrade);
    // `namesake` marks the people whose name alone does not pick one person, so that a choice
    // between them has to go by number.
    QVERIFY(people[0].namesake && people[1].namesake && !people[2].namesake);
    QCOMPARE(store.employeeLine(fx::kSite, 2024, 3, fx::kTrade, "李四", "YG005")->days, QStringLiteral("1.5"));

    // Two lines with one number are a repeat, and the refusal names the second of them. The two 李四
    // lines further down share name and trade too, but save, since their numbers differ.
    WageSheet twice = wageSheet({fill.lines[0], fill.lines[0]});
    QCOMPARE(store.save(twice).refusal.line, 2);
    // A number must belong to the name and trade written beside it. YG002 exists at the site and
    // in the trade, but as 李四, so he is not taken for 王五.
    WageSheet other = wageSheet({fill.lines[2]});
    other.lines[0].employee = QStringLiteral("YG002");
    QCOMPARE(store.save(other).refusal.message, employees::kNotThatEmployee.arg("YG002", fx::kTrade, "王五"));

    WageSheet sheet = wageSheet({fill.lines[0], fill.lines[1]});
    const common::SaveOutcome saved = store.save(sheet);
    QVERIFY2(saved.saved(), qPrintable(saved.refusal.message));
    // Sorted by number, not by row, so that index 1 is YG005 below whatever order the rows were
    // inserted in.
    const platform::Rows rows =
        t->query("SELECT 员工编号, 支取金额 FROM 工资表 WHERE 工资编号 = ? ORDER BY 员工编号", {sheet.number});
    QCOMPARE(rows.texts(0), (QStringList{"YG002", "YG005"}));
    QCOMPARE(rows.at(1, 1).toDouble(), 350.0);
    // The 100 withheld came off the debt of YG005; with both lines keeping a number, the repayment
    // is not left to the shared name.
    QCOMPARE(fx::debtOf(t.db(), "YG005"), 0.0);
    QCOMPARE(storedSheet(store, sheet.number).lines[1].employee, QStringLiteral("YG005"));

    employees::WageSlip slip;
    slip.site = fx::kSite;
    slip.department = fx::kTrade;
    slip.person = QStringLiteral("李四");
    slip.employee = QStringLiteral("YG002");
    slip.year = QStringLiteral("2024");
    slip.month = QStringLiteral("4");
    slip.date = QStringLiteral("2024-05-05");
    slip.way = QStringLiteral("现金");
    slip.amount = QStringLiteral("200");
    employees::WageSlipStore slips(t.db(), session);
    QCOMPARE(slips.presets(fx::kSite, "李四", "YG005")->baseWage, 300.0);
    // No day of his April is recorded: the save asks, and Yes keeps it.
    common::Answers slipYes;
    slipYes.answered = true;
    slipYes.yes.insert(employees::WageSlipStore::kPaidBeforeQuestion);
    const common::SaveOutcome slipSaved = slips.save(slip, slipYes);
    QVERIFY2(slipSaved.saved(), qPrintable(slipSaved.refusal.message));
    // save has filled in rowId, by which a slip is read back: slips go by row, whereas a sheet's
    // rows go by the shared 工资编号.
    QCOMPARE(t->scalar("SELECT 员工编号 FROM 工资表 WHERE 行ID = ?", {slip.rowId}).toString(), QStringLiteral("YG002"));
    QCOMPARE(slips.shown(slip.rowId)->slip.employee, QStringLiteral("YG002"));
}

// An employee whose month a slip paid is left out (by his number where the
// slip kept it), one on a rejected slip or a slip of another month is not;
// a read that fails refuses the fill.
void WageSheetStoreTest::fillLeavesOutOnlyThosePaid()
{
    TestDb t;
    fx::addSites(t.db());
    int number = 0;
    for (const char* name : {"张三", "李四", "王五", "赵六"}) {
        addPaidEmployee(t.db(), QStringLiteral("YG%1").arg(++number), QString::fromUtf8(name), employees::kDailyWage, 100);
        addAttendance(t.db(), QString::fromUtf8(name), "2024-03-04", 1, 0);
    }
    // State 0 with level 1 makes these slips ones under review. Only 审核状态, the month and the
    // person change between the three uses.
    const QString slip = "INSERT INTO 工资表(工资编号, 工地名称, 应付年份, 应付月份, 类别, 姓名, 天数, 支取金额, 借款归还, "
                         "审核状态, 状态, 级别) VALUES (?, ?, 2024, ?, ?, ?, 1, 100, 0, ?, 0, 1)";
    // A slip still waiting for review already counts as payment of the month, or the same month
    // could be paid again while it waits.
    t->exec(slip, {"GZ240301001", fx::kSite, 3, fx::kTrade, "张三", "未审核"});
    // A rejected slip pays nothing, so 李四 stays in the fill.
    t->exec(slip, {"GZ240301002", fx::kSite, 3, fx::kTrade, "李四", "未通过"});
    t->exec(slip, {"GZ240301003", fx::kSite, 2, fx::kTrade, "王五", "未审核"});
    const common::Session session = fx::user();
    WageSheetStore store(t.db(), session);
    QStringList people;
    for (const WageSheetLine& line : store.fill(fx::kSite, 2024, 3).lines)
        people << line.person;
    QCOMPARE(people, (QStringList{"李四", "王五", "赵六"}));

    // A slip that keeps 赵六's number pays him under the name he had then.
    t->exec("INSERT INTO 工资表(工资编号, 工地名称, 应付年份, 应付月份, 类别, 姓名, 员工编号, 天数, 支取金额, 借款归还, 状态, "
            "级别) VALUES ('GZ240301004', ?, 2024, 3, ?, '赵老六', 'YG4', 1, 100, 0, 1, 0)",
            {fx::kSite, fx::kTrade});
    people.clear();
    for (const WageSheetLine& line : store.fill(fx::kSite, 2024, 3).lines)
        people << line.person;
    QCOMPARE(people, (QStringList{"李四", "王五"}));

    // A year that is no number would read attendance of all time.
    const employees::SheetFill noYear = store.fill(fx::kSite, 0, 3);
    QVERIFY(noYear.lines.empty());
    QCOMPARE(noYear.refusal->field, employees::sheet_field::kYear);
    QCOMPARE(noYear.refusal->message, employees::WageSlipStore::kBadYear);

    // With the table gone the read fails. An empty result without a refusal would look like a
    // month in which nobody is left to pay.
    dropTable(t.db(), "员工考勤表");
    const employees::SheetFill failed = store.fill(fx::kSite, 2024, 3);
    QVERIFY(failed.lines.empty());
    QCOMPARE(failed.refusal->message, WageSheetStore::kFillFailed);
}

// October's sheet: 赵六 at the site from 11-01 worked no October day, and
// his line would pay nothing; 孙八 paid by the piece is offered without
// days, waiting for his figure; 张三 with his days is offered.
void WageSheetStoreTest::fillLeavesOutWhomItWouldPayNothing()
{
    TestDb t;
    fx::addSites(t.db());
    addPaidEmployee(t.db(), "YG001", "张三", employees::kDailyWage, 100);
    addPaidEmployee(t.db(), "YG006", "赵六", employees::kDailyWage, 100);
    t->exec("UPDATE 员工表 SET 到岗日期 = '2024-11-01' WHERE 编号 = 'YG006'");
    addPaidEmployee(t.db(), "YG008", "孙八", QStringLiteral("计件"), 0);
    // 1 day at 100 gives 张三 "1/100". 赵六's only attendance lies in November, so his October line
    // would be 0 days and 0 yuan.
    addAttendance(t.db(), "张三", "2024-10-08", 1, 0);
    addAttendance(t.db(), "赵六", "2024-11-01", 1, 0);
    const common::Session session = fx::user();
    QStringList people;
    for (const WageSheetLine& line : WageSheetStore(t.db(), session).fill(fx::kSite, 2024, 10).lines)
        people << line.person + u'/' + line.days + u'/' + line.amount;
    // An empty amount is not the same as zero: 孙八 without days is offered because his figure is
    // still to be typed, while a computed pay of 0 with nothing to withhold leaves a person out.
    QCOMPARE(people, (QStringList{"张三/1/100", "孙八/0/"}));
}

// The site's employees, their attendance and their balances are read in
// the same few statements for 3 employees as for 40.
// Filled again and again, the sheet is read by a statement planned for the
// site and month asked about, never by the plan PostgreSQL keeps for any
// site after a statement's fifth run.
void WageSheetStoreTest::repeatedFillsArePlannedForTheirSite()
{
    TestDb t;
    fx::addSites(t.db());
    addPaidEmployee(t.db(), "YG001", "张三", employees::kDailyWage, 100);
    addAttendance(t.db(), "张三", "2024-03-02", 1, 0.5);
    const common::Session session = fx::user();
    WageSheetStore store(t.db(), session);
    // Eight runs go past the five after which PostgreSQL may turn to a generic plan for a prepared
    // statement. The amount is checked on each run too: 1.5 days at 100 make 150.
    for (int run = 0; run < 8; ++run) {
        const employees::SheetFill fill = store.fill(fx::kSite, 2024, 3);
        QCOMPARE(int(fill.lines.size()), 1);
        QCOMPARE(fill.lines.front().amount, QStringLiteral("150"));
    }
    // The text is a piece of the fill's SQL and picks out the statement to look at. It has to
    // follow the wording of that query when the query is changed.
    QCOMPARE(genericPlans(t.db(), QStringLiteral("days_by_name.天数, 0) FROM 员工表")), 0);
}

// 张三 worked the first five days of March at a wage of 100 a day (3000 a
// month, 36500 a year); part of it was paid by a slip, a sheet or a
// settlement dated inside the month. The fill lays out for him what a
// slip proposes for the same month, and nothing once the month is paid in
// full.
void WageSheetStoreTest::fillProposesWhatASlipWould_data()
{
    QTest::addColumn<QString>("wageType");
    QTest::addColumn<double>("base");
    QTest::addColumn<QString>("paidBy");   // slip, sheet or settlement
    QTest::addColumn<double>("paidDays");
    QTest::addColumn<double>("paidAmount");
    QTest::addColumn<QString>("proposed");   // days/amount; empty: no line, no proposal
    // Two of five days and 200 of 500 are paid, which leaves 3 days and 300.
    QTest::newRow("daily, a slip paid two days") << employees::kDailyWage << 100.0 << "slip" << 2.0 << 200.0 << "3/300";
    QTest::newRow("daily, a slip paid them all") << employees::kDailyWage << 100.0 << "slip" << 5.0 << 500.0 << "";
    // A slip for a monthly wage names no days, so what is left follows from the money: 5 days at
    // 3000 ÷ 30 = 100 earn 500, 200 is paid, and the remaining 300 buys 3 days.
    QTest::newRow("monthly, a slip paid 200") << employees::kMonthlyWage << 3000.0 << "slip" << 0.0 << 200.0 << "3/300";
    // 36500 ÷ 365 = 100 a day, so five days earn 500 and the slip has paid them all. No line and
    // no proposal are expected.
    QTest::newRow("yearly, a slip paid them all") << employees::kYearlyWage << 36500.0 << "slip" << 0.0 << 500.0 << "";
    QTest::newRow("daily, a sheet paid two days") << employees::kDailyWage << 100.0 << "sheet" << 2.0 << 200.0 << "3/300";
    // A settlement on 2 March covers the two days up to it, so the three after it are still to be
    // paid.
    QTest::newRow("daily, settled on the 2nd") << employees::kDailyWage << 100.0 << "settlement" << 2.0 << 200.0 << "3/300";
}

void WageSheetStoreTest::fillProposesWhatASlipWould()
{
    QFETCH(QString, wageType);
    QFETCH(double, base);
    QFETCH(QString, paidBy);
    QFETCH(double, paidDays);
    QFETCH(double, paidAmount);
    QFETCH(QString, proposed);
    TestDb t;
    fx::addSites(t.db());
    addPaidEmployee(t.db(), "YG001", "张三", wageType, base);
    // 李四 works the same five days and is paid by nobody. His full line of 5 days and 500 has to
    // stand in every case, so a payment to 张三 that spills over to others is noticed.
    addPaidEmployee(t.db(), "YG002", "李四", employees::kDailyWage, 100);
    for (int day = 1; day <= 5; ++day) {
        addAttendance(t.db(), "张三", QDate(2024, 3, day).toString(Qt::ISODate), 1, 0);
        addAttendance(t.db(), "李四", QDate(2024, 3, day).toString(Qt::ISODate), 1, 0);
    }
    const common::Session session = fx::user();
    employees::WageSlipStore slips(t.db(), session);
    WageSheetStore store(t.db(), session);
    // The same answers serve all the slip rows, so a question whether the month was paid before
    // does not stop the setup.
    common::Answers yes;
    yes.answered = true;
    yes.yes.insert(employees::WageSlipStore::kPaidBeforeQuestion);
    if (paidBy == QStringLiteral("slip")) {
        employees::WageSlip slip;
        slip.date = QStringLiteral("2024-04-01");
        slip.person = QStringLiteral("张三");
        slip.way = QStringLiteral("现金");
        slip.department = fx::kTrade;
        slip.site = fx::kSite;
        slip.year = QStringLiteral("2024");
        slip.month = QStringLiteral("3");
        slip.baseWage = common::plainNumber(base);
        // An empty text, not "0", is what a slip paid by the month has for its days.
        slip.days = paidDays > 0 ? common::plainNumber(paidDays) : QString();
        slip.amount = common::plainNumber(paidAmount);
        const common::SaveOutcome saved = slips.save(slip, yes);
        QVERIFY2(saved.saved(), qPrintable(saved.refusal.message));
    } else if (paidBy == QStringLiteral("sheet")) {
        WageSheetLine line = sheetLine("张三", common::plainNumber(base));
        line.days = common::plainNumber(paidDays);
        // The amount must match the days just set, or save would refuse the line: 2 days at 100
        // make 200.
        WageSheetStore::recompute(line);
        savedSheet(store, wageSheet({line}));
    } else {
        // Written as an effective settlement (state 1, level 0) directly into its table: 已付金额 is 0
        // and the sum for the two days stands in 应付金额.
        t->exec("INSERT INTO 员工工资结算表(编号, 员工编号, 部门, 姓名, 工地名称, 结算日期, 基本工资, 出勤天数, 已付金额, "
                "应付金额, 状态, 级别) VALUES ('GzJ1', 'YG001', ?, '张三', ?, '2024-03-02', ?, ?, 0, ?, 1, 0)",
                {fx::kTrade, fx::kSite, base, paidDays, paidAmount});
    }

    // What the slip's window proposes: his days left and the wage they are
    // paid at, by the month as his account has it.
    const std::optional<employees::MonthPay> month = slips.monthPay(fx::kSite, fx::kTrade, "张三", 2024, 3);
    QString slipProposal;
    if (month) {
        // Days are passed for a daily wage only. For a monthly or yearly wage the pay is worked
        // out from what the month still has open, which `month` carries.
        const double days = employees::paidByTheDay(wageType) ? month->daysLeft() : 0;
        // After a settlement inside the month, the days left are priced at the rate the month's
        // account holds and not at the base wage handed to the test.
        const double rate = month->settledInside ? month->rate : base;
        if (const auto pay = employees::proposedSlipPay({wageType, days, rate, 0, 0, 0, month}))
            slipProposal = common::plainNumber(month->daysLeft()) + u'/' + common::plainNumber(pay->pay);
    }
    // The slip's side is compared with the expected text first, and the fill with the same text
    // below. If both failed in the same way, comparing them only with each other would not show
    // it.
    QCOMPARE(slipProposal, proposed);

    const employees::SheetFill fill = store.fill(fx::kSite, 2024, 3);
    QVERIFY(!fill.refusal);
    QStringList lines;
    for (const WageSheetLine& l : fill.lines)
        lines << l.person + u'/' + l.days + u'/' + l.amount;
    QStringList expected;
    if (!proposed.isEmpty())
        expected << QStringLiteral("张三/") + proposed;
    expected << QStringLiteral("李四/5/500");
    QCOMPARE(lines, expected);
    // The line added by hand takes the same route as the fill for an open month. For a month paid
    // in full the two differ: the fill leaves him out, while employeeLine still gives a line, with
    // 0 days.
    if (!proposed.isEmpty()) {
        const std::optional<WageSheetLine> added = store.employeeLine(fx::kSite, 2024, 3, fx::kTrade, "张三");
        QCOMPARE(added->days + u'/' + added->amount, proposed);
    }
}

// Runs the same fill for two head counts on one database and compares how many statements it took.
// A query per employee would make the second count grow by at least 37.
void WageSheetStoreTest::fillStatementsDoNotGrowWithTheHeadCount()
{
    TestDb t;
    fx::addSites(t.db());
    const common::Session session = fx::user();
    WageSheetStore store(t.db(), session);
    const auto statementsOfFill = [&](int headCount) {
        // Starts from the number of employees already there, so the second call adds the 37 that
        // are missing and does not insert the first three again.
        for (int i = t->scalar("SELECT COUNT(*) FROM 员工表").toInt(); i < headCount; ++i) {
            const QString name = QStringLiteral("员工%1").arg(i);
            addPaidEmployee(t.db(), QStringLiteral("YG%1").arg(i, 3, 10, QChar('0')), name, employees::kDailyWage, 100);
            addAttendance(t.db(), name, "2024-03-02", 1, 0.5);
            addLoan(t.db(), QStringLiteral("JK%1").arg(i), name, 10);
        }
        // Counting starts after the inserts, so that only the fill's own statements are in the
        // result.
        SqliteStatementCount statements(t.db());
        const employees::SheetFill fill = store.fill(fx::kSite, 2024, 3);
        // Each employee has 1.5 days at 100, less a loan of 10, which is 140. The check makes sure
        // that the fill really read attendance and debts, as a fill that skipped them would need
        // few statements for any head count.
        if (int(fill.lines.size()) != headCount || fill.lines.back().amount != QStringLiteral("140"))
            qFatal("fill of %d employees gave %d lines", headCount, int(fill.lines.size()));
        return statements.take();
    };
    const int few = statementsOfFill(3);
    const int many = statementsOfFill(40);
    // A negative count means that statements cannot be counted on this backend. Both fills have
    // been run and checked by then, so the skip leaves out the comparison alone.
    if (few < 0)
        QSKIP("statements are counted on SQLite only");
    QCOMPARE(many, few);
}

// A line set by hand: the employee of that trade at the site.
void WageSheetStoreTest::fillOfOneEmployee()
{
    TestDb t;
    fx::addSites(t.db());
    addPaidEmployee(t.db(), "YG001", "张三", employees::kMonthlyWage, 3100);
    addAttendance(t.db(), "张三", "2024-03-05", 25, 0);
    addLoan(t.db(), "JK1", "张三", 500);
    const common::Session session = fx::user();
    WageSheetStore store(t.db(), session);
    // The blanks around the name are deliberate: typed names are trimmed before the lookup.
    const std::optional<WageSheetLine> line = store.employeeLine(fx::kSite, 2024, 3, fx::kTrade, " 张三 ");
    QVERIFY(line);
    // 3100 ÷ 30 × 25 rounds to 2583, less the loan of 500 makes 2083, the same figure as in the
    // pay rules' own test.
    QCOMPARE(line->amount, QStringLiteral("2083"));
    QCOMPARE(line->days, QStringLiteral("25"));
    // Nobody of that name works in the other trade, so there is no line at all, as opposed to a
    // line with 0 days.
    QVERIFY(!store.employeeLine(fx::kSite, 2024, 3, kMason, "张三"));
    const std::vector<employees::ChosenPerson> people = store.people(fx::kSite, fx::kTrade);
    QCOMPARE(people.size(), size_t(1));
    QCOMPARE(people[0].name, QStringLiteral("张三"));
}

// 张三 worked five days of March; a slip for March paid some of it. His
// line added by hand takes only what no slip or other sheet paid and says
// why nothing is left; the shown sheet's own line pays none of it yet. A
// month's or a year's wage is paid by the month on a slip, which keeps no
// days: what it paid leaves the days that what is left of the month buys,
// at his wage's price of a day, never more than he worked.
// 张三 paid by the year (36500) worked the 29 days of February 2024,
// nothing paid: a slip and a line added by hand each price them at
// 36500 ÷ 365 × 29 = 2900, and whichever pays them first leaves the other
// nothing to pay.
void WageSheetStoreTest::yearlyMonthIsPaidOnceBySlipOrLine_data()
{
    QTest::addColumn<bool>("slipFirst");
    QTest::newRow("slip first") << true;
    QTest::newRow("line first") << false;
}

void WageSheetStoreTest::yearlyMonthIsPaidOnceBySlipOrLine()
{
    QFETCH(bool, slipFirst);
    TestDb t;
    fx::addSites(t.db());
    addPaidEmployee(t.db(), "YG001", "张三", employees::kYearlyWage, 36500);
    for (int day = 1; day <= 29; ++day)
        addAttendance(t.db(), "张三", QDate(2024, 2, day).toString(Qt::ISODate), 1, 0);
    const common::Session session = fx::user();
    employees::WageSlipStore slips(t.db(), session);
    WageSheetStore store(t.db(), session);
    // Asks for the month anew on each call, so it shows the state before and after a payment. An
    // empty text means that there is nothing left to propose.
    const auto slipProposal = [&]() -> QString {
        const std::optional<employees::MonthPay> month = slips.monthPay(fx::kSite, fx::kTrade, "张三", 2024, 2);
        const std::optional<employees::SlipProposal> pay =
            employees::proposedSlipPay({employees::kYearlyWage, 0, 36500, 0, 0, 0, month});
        return pay ? common::plainNumber(pay->pay) : QString();
    };
    // Also read anew on each call; the optional is dereferenced below without a check, since an
    // employee who is paid in full still gets a line.
    const auto line = [&] { return store.employeeLine(fx::kSite, 2024, 2, fx::kTrade, "张三"); };
    if (slipFirst) {
        QCOMPARE(slipProposal(), QStringLiteral("2900"));
        employees::WageSlip slip;
        slip.date = QStringLiteral("2024-03-01");
        slip.person = QStringLiteral("张三");
        slip.way = QStringLiteral("现金");
        slip.department = fx::kTrade;
        slip.site = fx::kSite;
        slip.year = QStringLiteral("2024");
        slip.month = QStringLiteral("2");
        slip.baseWage = QStringLiteral("36500");
        // The slip keeps no days, only the sum. 2900 is what 29 days at 100 earn, so the month
        // closes with nothing left.
        slip.amount = QStringLiteral("2900");
        QVERIFY(slips.save(slip).saved());
        QCOMPARE(line()->days + u'/' + line()->amount, QStringLiteral("0/0"));
        // His 29 days typed on the line anyway: asked naming the month as
        // paid in full by the slip.
        WageSheetLine typed = *line();
        typed.days = QStringLiteral("29");
        WageSheetStore::recompute(typed);
        WageSheet sheet = wageSheet({typed});
        sheet.month = QStringLiteral("2");
        const common::SaveOutcome asked = store.save(sheet);
        QCOMPARE(asked.status, common::SaveOutcome::Status::NeedsAnswers);
        QCOMPARE(asked.questions.front().text, WageSheetStore::kPaidInFull.arg("张三", fx::kSite).arg(2024).arg(2).arg(
                                                   employees::kMonthEarns.arg("29", "2900"), slip.number, "2900"));
    } else {
        WageSheetLine added = *line();
        QCOMPARE(added.days + u'/' + added.amount, QStringLiteral("29/2900"));
        WageSheet sheet = wageSheet({added});
        sheet.month = QStringLiteral("2");
        savedSheet(store, sheet);
        QCOMPARE(slipProposal(), QString());
    }
    // Holds for both orders: the sheet that was only asked about left no row, so the month has
    // cost 2900 once and not 5800.
    QCOMPARE(t->scalar("SELECT SUM(支取金额) FROM 工资表").toDouble(), 2900.0);
}

void WageSheetStoreTest::lineAddedByHandFillsOnlyTheDaysUnpaid_data()
{
    QTest::addColumn<QString>("wageType");
    QTest::addColumn<double>("baseWage");
    QTest::addColumn<QString>("slipDays");
    QTest::addColumn<QString>("slipAmount");
    QTest::addColumn<QString>("days");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("earns");   // what his five days earn
    QTest::newRow("all paid") << "日工资" << 300.0 << "5" << "1500" << "0" << "0" << "1500";
    // 5 days at 300 earn 1500; the slip paid 3 days and 900, which leaves 2 days and 600.
    QTest::newRow("two of five left") << "日工资" << 300.0 << "3" << "900" << "2" << "600" << "1500";
    QTest::newRow("five days' wage paid") << "月工资" << 6000.0 << "" << "1000" << "0" << "0" << "1000";
    // 6000 ÷ 30 = 200 a day, so five days earn 1000. The slip paid 500, and the other 500 buys 2.5
    // days.
    QTest::newRow("five days' wage paid but 500") << "月工资" << 6000.0 << "" << "500" << "2.5" << "500" << "1000";
    QTest::newRow("five days of a year's wage paid") << "年工资" << 36500.0 << "" << "500" << "0" << "0" << "500";
    // 36500 ÷ 365 = 100 a day, so five days earn 500. After 300 is paid, 200 is left, which is 2
    // days.
    QTest::newRow("five days of a year's wage paid but 200") << "年工资" << 36500.0 << "" << "300" << "2" << "200" << "500";
}

void WageSheetStoreTest::lineAddedByHandFillsOnlyTheDaysUnpaid()
{
    QFETCH(QString, wageType);
    QFETCH(double, baseWage);
    QFETCH(QString, slipDays);
    QFETCH(QString, slipAmount);
    QFETCH(QString, days);
    QFETCH(QString, amount);
    QFETCH(QString, earns);
    TestDb t;
    fx::addSites(t.db());
    addPaidEmployee(t.db(), "YG001", "张三", wageType, baseWage);
    for (int day = 1; day <= 5; ++day)
        addAttendance(t.db(), "张三", QDate(2024, 3, day).toString(Qt::ISODate), 1, 0);
    const common::Session session = fx::user();
    employees::WageSlipStore slips(t.db(), session);
    employees::WageSlip slip;
    slip.date = QStringLiteral("2024-03-31");
    slip.person = QStringLiteral("张三");
    slip.way = QStringLiteral("现金");
    slip.department = fx::kTrade;
    slip.site = fx::kSite;
    slip.year = QStringLiteral("2024");
    slip.month = QStringLiteral("3");
    slip.baseWage = common::plainNumber(baseWage);
    slip.days = slipDays;
    slip.amount = slipAmount;
    QVERIFY(slips.save(slip).saved());

    WageSheetStore store(t.db(), session);
    const std::optional<WageSheetLine> line = store.employeeLine(fx::kSite, 2024, 3, fx::kTrade, "张三");
    QVERIFY(line);
    QCOMPARE(line->days, days);
    QCOMPARE(line->amount, amount);
    const std::optional<QString> why = store.noDayLeft(fx::kSite, 2024, 3, fx::kTrade, "张三");
    // noDayLeft gives its text only when the line came out with 0 days, and names the slip and
    // what it paid. With days left there must be no text, or the user would be told of a full
    // payment that did not happen.
    if (days == "0")
        QCOMPARE(why, std::optional<QString>(employees::kMonthPaidNoDays.arg("张三", fx::kSite).arg(2024).arg(3).arg(
                          employees::kMonthEarns.arg("5", earns), slip.number, slipAmount)));
    else
        QCOMPARE(why, std::nullopt);

    // A sheet paying him what is left, shown again: its own line's days
    // are still his to pay on it.
    if (days == "0")
        return;
    WageSheetLine left = *line;
    WageSheet sheet = wageSheet({left});
    // The slip of the setup paid part of this month, so save may ask about it; the Yes is given in
    // advance.
    common::Answers yes;
    yes.answered = true;
    yes.yes.insert(WageSheetStore::kPaidBeforeQuestion);
    QVERIFY(store.save(sheet, yes).saved());
    // Once the sheet is saved, another line for the same month finds nothing left. Given the
    // sheet's own number, the lookup leaves that sheet's rows out of what was paid, and the days
    // come back. Without this, opening a saved sheet would turn its own line to 0.
    QCOMPARE(store.employeeLine(fx::kSite, 2024, 3, fx::kTrade, "张三")->days, QStringLiteral("0"));
    QCOMPARE(store.employeeLine(fx::kSite, 2024, 3, fx::kTrade, "张三", {}, sheet.number)->days, days);
}

void WageSheetStoreTest::refusesBadEntries_data()
{
    QTest::addColumn<WageSheet>("sheet");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("line");
    namespace SF = employees::sheet_field;
    // Some sheets carry two faults on purpose: the expected message then fixes which check comes
    // first, site before month and month before way.
    WageSheet s = wageSheet();
    s.site = " ";
    s.month.clear();
    // The last column is the line the refusal points at, counted from 1; 0 means that the fault
    // lies in the head of the sheet.
    QTest::newRow("site first") << s << WageSheetStore::kNoSite << SF::kSite << 0;
    s = wageSheet();
    s.month.clear();
    s.way.clear();
    QTest::newRow("month before way") << s << WageSheetStore::kNoMonth << SF::kMonth << 0;
    s = wageSheet();
    s.way.clear();
    QTest::newRow("way") << s << WageSheetStore::kNoWay << SF::kWay << 0;
    s = wageSheet();
    s.date.clear();
    QTest::newRow("no date") << s << WageSheetStore::kNoDate << SF::kDate << 0;
    // Text that is no calendar date gets another message than an empty date.
    s.date = "2008-13-45";
    QTest::newRow("no date at all") << s << WageSheetStore::kBadDate << SF::kDate << 0;
    s = wageSheet();
    s.month = "13";
    QTest::newRow("month 13") << s << employees::WageSlipStore::kBadMonth
                              << SF::kMonth << 0;
    s = wageSheet({WageSheetLine{}, WageSheetLine{}});
    QTest::newRow("only blank lines") << s << WageSheetStore::kNoLines << SF::kLines << 1;
    s = wageSheet({WageSheetLine{}, sheetLine("张三", "1", ""), sheetLine("李四", "1")});
    QTest::newRow("first kept line without department") << s << WageSheetStore::kNoDepartment.arg(2) << SF::kLines << 2;
    s = wageSheet({sheetLine("张三", "1"), WageSheetLine{}, sheetLine(" ", "1")});
    QTest::newRow("line without name") << s << WageSheetStore::kNoPerson.arg(3) << SF::kLines << 3;
    s = wageSheet({sheetLine("张三", "1"), sheetLine("李四", "12元")});
    QTest::newRow("amount not a number") << s << WageSheetStore::kNotANumber.arg(2).arg("付款金额") << SF::kLines << 2;
    s = wageSheet({sheetLine("张三", "1"), sheetLine("李四", "1")});
    // The negative figure is put in after sheetLine has built a valid line, so the days are the
    // only thing wrong with what was typed.
    s.lines[1].days = "-1";
    QTest::newRow("negative days") << s << QStringLiteral("第2行出勤天数不能为负数，请检查！") << SF::kLines << 2;
    s = wageSheet({sheetLine("张三", "1"), sheetLine("张三", "2", kMason), WageSheetLine{}, sheetLine(" 张三", "3")});
    QTest::newRow("same pair repeated") << s << WageSheetStore::kRepeated.arg("木工张三") << SF::kLines << 4;
    s = wageSheet({sheetLine("张三", "1"), sheetLine("李四", "1")});
    // One day at 1 pays 1, so 9999 is refused and the message names the pay that the figures give.
    s.lines[1].amount = "9999";
    QTest::newRow("amount typed over the pay") << s << WageSheetStore::kAmountNotPay.arg(2).arg("1") << SF::kLines << 2;
    s = wageSheet({sheetLine("张三", "100")});
    // 100 − 150 = −50 agrees with the rules, so the line gets past the comparison with the pay and
    // is refused for being negative.
    s.lines[0].deductions = "150";
    s.lines[0].amount = "-50";
    QTest::newRow("pay below nothing") << s << QStringLiteral("第1行付款金额不能为负数，请检查！") << SF::kLines << 1;
    s = wageSheet({sheetLine("张三", "1"), WageSheetLine{}, sheetLine("路人", "1")});
    QTest::newRow("no employee") << s << employees::kNoSuchEmployee.arg(fx::kSite, fx::kTrade, "路人") << SF::kLines << 3;
}

void WageSheetStoreTest::refusesBadEntries()
{
    QFETCH(WageSheet, sheet);
    QFETCH(QString, message);
    QFETCH(QString, field);
    QFETCH(int, line);
    TestDb t;
    addSitesAndPayees(t.db());
    const common::Session session = fx::user();
    WageSheetStore store(t.db(), session);
    const common::SaveOutcome outcome = store.save(sheet);
    QCOMPARE(outcome.status, common::SaveOutcome::Status::Refused);
    QCOMPARE(outcome.refusal.message, message);
    QCOMPARE(outcome.refusal.field, field);
    QCOMPARE(outcome.refusal.line, line);
    // A refused sheet leaves no row behind, not even for its good lines.
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 工资表").toInt(), 0);
}

// Without a level row the sheet is effective at once, one ledger row per
// kept line; at level 2 both sets wait and no ledger row is written.
void WageSheetStoreTest::saveAtTheSitesLevel_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QStringList>("states");
    QTest::addColumn<QStringList>("ledger");
    const QString memo = "|0|员工%1付工资(现金)|现金|" + fx::kSite;
    // −1 stands for having no level row at all, which must act like level 0. The expected ledger
    // texts are in ascending order of amount, as ledgerAmounts returns them.
    QTest::newRow("no level row") << -1 << QStringList{"//1", "//1", "//1"}
                                  << QStringList{"800" + memo.arg("王五"), "1000" + memo.arg("张三（YG101）"),
                                                 "1500.5" + memo.arg("李四")};
    QTest::newRow("level 2") << 2 << QStringList{"未审核/未审核/0", "未审核/未审核/0", "未审核/未审核/0"} << QStringList{};
}

void WageSheetStoreTest::saveAtTheSitesLevel()
{
    QFETCH(int, level);
    QFETCH(QStringList, states);
    QFETCH(QStringList, ledger);
    TestDb t;
    addSitesAndPayees(t.db());
    if (level >= 0)
        setSheetLevel(t.db(), fx::kSite, level);
    const common::Session session = fx::user();
    WageSheetStore store(t.db(), session);
    WageSheet s = wageSheet();
    // The blank line between two filled ones must not be stored: three states are expected from
    // four lines.
    s.lines.insert(s.lines.begin() + 1, WageSheetLine{});
    // The capitals on a sheet are not taken as given; save writes them from the amount, and 1000
    // is read back as 壹仟元整.
    s.lines[0].capitals = "stale";
    const common::SaveOutcome outcome = store.save(s);
    QVERIFY(outcome.saved());
    QCOMPARE(outcome.number, s.number);
    // The number is built from the database server's day, so the expected prefix asks the server
    // too. The clock of the machine running the test could be on another date.
    QVERIFY(s.number.startsWith("GZ" + t->serverToday().toString("yyMMdd")));
    QCOMPARE(sheetStates(t.db(), s.number), states);
    QCOMPARE(ledgerAmounts(t.db(), s.number), ledger);
    const platform::Rows rows =
        t->query("SELECT 大写, 日期, 经办人, 级别 FROM 工资表 WHERE 工资编号 = ? ORDER BY 行ID", {s.number});
    QCOMPARE(textOf(rows.at(0, 0)), QStringLiteral("壹仟元整"));
    QCOMPARE(common::readDate(rows.at(0, 1)), QDate(2024, 4, 5));
    QCOMPARE(textOf(rows.at(0, 2)), session.personName);
    // The rows keep the level the sheet was saved at, and a missing level row is stored as 0.
    QCOMPARE(rows.at(0, 3).toInt(), std::max(level, 0));
}

// A re-save keeps the maker and the number; a removed line loses its
// ledger row, a changed one gets its new amount, one whose deduction takes
// all its pay none. A line that moves nothing at all is refused naming it.
void WageSheetStoreTest::resaveReplacesLinesAndLedger()
{
    TestDb t;
    addSitesAndPayees(t.db());
    const common::Session maker = fx::user();
    WageSheetStore store(t.db(), maker);
    const WageSheet saved = savedSheet(store, wageSheet());
    const common::Session super = fx::superuser();
    WageSheetStore superStore(t.db(), super);
    WageSheet shown = storedSheet(superStore, saved.number);
    QCOMPARE(shown.lines.size(), size_t(3));
    QCOMPARE(shown.lines[2].amount, QStringLiteral("800"));
    // Takes out 李四, so index 1 is now 王五 and the sheet's second line is his.
    shown.lines.erase(shown.lines.begin() + 1);
    payLine(shown.lines[0], "900");
    // One day at a wage of 0 pays nothing and withholds nothing, which is what makes the line
    // worth refusing.
    payLine(shown.lines[1], "0");
    const common::SaveOutcome nothing = superStore.save(shown);
    QCOMPARE(nothing.refusal.message, WageSheetStore::kNothingPaid.arg(2));
    QCOMPARE(nothing.refusal.line, 2);
    // The line pays 0 again, but now because deductions of 800 use up a pay of 800. That is a real
    // settlement of his month, so it is kept as a row and gets no ledger row.
    shown.lines[1].baseWage = QStringLiteral("800");
    shown.lines[1].deductions = QStringLiteral("800");
    QVERIFY(superStore.save(shown).saved());
    QCOMPARE(shown.number, saved.number);
    const QString memo = "|0|员工%1付工资(现金)|现金|" + fx::kSite;
    // Replacing the rows also replaces the ledger: the 1500.5 of the removed line and the old 1000
    // and 800 are gone.
    QCOMPARE(ledgerAmounts(t.db(), saved.number), (QStringList{"900" + memo.arg("张三（YG101）")}));
    // The superuser saved last, yet 经办人 is still the maker, on all rows.
    QCOMPARE(t->scalar("SELECT COUNT(DISTINCT 经办人) FROM 工资表").toInt(), 1);
    QCOMPARE(textOf(t->scalar("SELECT 经办人 FROM 工资表")), maker.personName);

    // The save above changed the version, so the delete reads it anew. It has to take the ledger
    // rows with it, or the journal would show payments of a sheet that no longer exists.
    QVERIFY(store.remove(saved.number, storedSheet(store, saved.number).version).ok);
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 工资表").toInt(), 0);
    QCOMPARE(fx::ledgerRowCount(t.db(), saved.number), 0);
}

// What a line withholds comes off that employee's debt while the sheet is
// effective, and goes back when it stops being so; his namesake of
// another trade keeps his own.
void WageSheetStoreTest::withheldRepaymentMovesTheDebt()
{
    TestDb t;
    addSitesAndPayees(t.db());
    // The two namesakes owe different sums, so a repayment booked to the wrong one would change
    // the 40.
    t->exec("UPDATE 员工表 SET 欠款金额 = CASE 编号 WHEN 'YG101' THEN 500 WHEN 'YG109' THEN 40 ELSE 0 END");
    setSheetLevel(t.db(), fx::kSite, 1);
    const common::Session maker = fx::user();
    WageSheetStore store(t.db(), maker);
    WageSheet s = wageSheet({sheetLine("张三", "1000"), sheetLine("张三", "100", kMason)});
    s.lines[0].repayment = "300";
    // 1000 less the 300 withheld is 700. Both figures are set, since save compares the amount with
    // the pay.
    s.lines[0].amount = "700";
    s = savedSheet(store, s);
    // The sheet waits for its review, so saving it has not moved the debt yet.
    QCOMPARE(fx::debtOf(t.db(), "YG101"), 500.0);
    const common::Session reviewer = reviewerSession("审核员");
    WageSheetStore reviews(t.db(), reviewer);
    QVERIFY(reviews.review(s.number, 1, review::ReviewDecision::Pass, {}).ok);
    // The pass makes the sheet effective: 500 − 300 = 200. The undo below adds the 300 back.
    QCOMPARE(fx::debtOf(t.db(), "YG101"), 200.0);
    QCOMPARE(fx::debtOf(t.db(), "YG109"), 40.0);
    QVERIFY(reviews.review(s.number, 1, review::ReviewDecision::Undo, {}).ok);
    QCOMPARE(fx::debtOf(t.db(), "YG101"), 500.0);

    // At level 0 the next save takes effect without a review, so this time save itself withholds
    // the 300 and the delete has to return it.
    setSheetLevel(t.db(), fx::kSite, 0);
    WageSheet shown = storedSheet(store, s.number);
    QVERIFY(store.save(shown).saved());
    QCOMPARE(fx::debtOf(t.db(), "YG101"), 200.0);
    QVERIFY(store.remove(s.number, storedSheet(store, s.number).version).ok);
    QCOMPARE(fx::debtOf(t.db(), "YG101"), 500.0);
    QCOMPARE(fx::debtOf(t.db(), "YG109"), 40.0);
}

// Money is kept in cents: a line paid by the rules from a day rate with a
// tenth of a fen takes its pay typed to the cent, a line the rules do not
// pay is paid what is typed to the cent, and a repayment below a cent
// withholds nothing. The sheet, its capitals and the journal agree.
void WageSheetStoreTest::moneyIsKeptInCents()
{
    TestDb t;
    addSitesAndPayees(t.db());
    t->exec("UPDATE 员工表 SET 欠款金额 = 500 WHERE 编号 = 'YG102'");
    const common::Session session = fx::user();
    WageSheetStore store(t.db(), session);
    WageSheet s = wageSheet({sheetLine("张三", "1000"), sheetLine("李四", "1000")});
    s.lines[0].baseWage = "150.333";
    s.lines[0].days = "11";
    // 150.333 × 11 = 1653.663. The amount typed to the cent is accepted as the pay, although the
    // exact product differs by 0.003.
    s.lines[0].amount = "1653.66";
    s.lines[1].wageType = "计件";
    s.lines[1].amount = "300.456";
    // 0.004 rounds to 0.00, so nothing is withheld and the debt of 500 must stay as it is.
    s.lines[1].repayment = "0.004";
    s = savedSheet(store, s);
    const platform::Rows rows = t->query(
        "SELECT 支取金额, 大写, 借款归还, 基本工资 FROM 工资表 WHERE 工资编号 = ? ORDER BY 行ID", {s.number});
    QCOMPARE(rows.at(0, 0).toDouble(), 1653.66);
    // The rate keeps its third decimal in storage. Rounded to 150.33 it would give 1653.63, and
    // the stored line would no longer match its own amount.
    QCOMPARE(rows.at(0, 3).toDouble(), 150.333);
    QCOMPARE(rows.at(1, 0).toDouble(), 300.46);
    QCOMPARE(textOf(rows.at(1, 1)), QStringLiteral("叁佰点肆陆元整"));
    QCOMPARE(rows.at(1, 2).toDouble(), 0.0);
    const QString memo = "|0|员工%1付工资(现金)|现金|" + fx::kSite;
    QCOMPARE(ledgerAmounts(t.db(), s.number), QStringList({"300.46" + memo.arg("李四"), "1653.66" + memo.arg("张三（YG101）")}));
    QCOMPARE(fx::debtOf(t.db(), "YG102"), 500.0);
    // Shown again, the line is its stored self.
    QCOMPARE(storedSheet(store, s.number).lines.at(1).amount, QStringLiteral("300.46"));
}

// A database error on the third of five lines: neither rows nor ledger rows,
// the shown sheet unchanged.
void WageSheetStoreTest::failingLineStoresNothing()
{
    TestDb t;
    addSitesAndPayees(t.db());
    const common::Session session = fx::user();
    WageSheetStore store(t.db(), session);
    const WageSheet saved = savedSheet(store, wageSheet());
    WageSheet shown = storedSheet(store, saved.number);
    int number = 0;
    // The new names need employees, or the sheet would be refused by the employee check before it
    // got to the database.
    for (const char* name : {"甲", "乙", "坏", "丁", "戊"})
        fx::addEmployee(t.db(), QStringLiteral("YG2%1").arg(++number), QString::fromUtf8(name), fx::kSite);
    shown.lines = {sheetLine("甲", "1"), sheetLine("乙", "2"), sheetLine("坏", "3"), sheetLine("丁", "4"),
                   sheetLine("戊", "5")};
    // SQLite takes the body inside the trigger, whereas PostgreSQL wants a function first and a
    // trigger that calls it, hence the second statement below. Both raise an error when the row
    // named 坏 is inserted.
    t->exec(t->backend() == platform::Backend::SQLite
                ? "CREATE TRIGGER bad_line BEFORE INSERT ON 工资表 WHEN NEW.姓名 = '坏' "
                  "BEGIN SELECT RAISE(ABORT, 'blocked by the test'); END"
                : "CREATE FUNCTION bad_line() RETURNS trigger AS $$ BEGIN IF NEW.姓名 = '坏' THEN "
                  "RAISE EXCEPTION 'blocked by the test'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql");
    if (t->backend() != platform::Backend::SQLite)
        t->exec("CREATE TRIGGER bad_line BEFORE INSERT ON 工资表 FOR EACH ROW EXECUTE FUNCTION bad_line()");
    const common::SaveOutcome outcome = store.save(shown);
    // Failed and not Refused: the entries were valid and the database gave the error.
    QCOMPARE(outcome.status, common::SaveOutcome::Status::Failed);
    // Saving again replaces the stored lines, so the old three must be back as well. The count of
    // 甲 shows that the lines inserted before the error were undone with the rest.
    QCOMPARE(storedSheet(store, saved.number).lines.size(), size_t(3));
    QCOMPARE(fx::ledgerRowCount(t.db(), saved.number), 3);
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 工资表 WHERE 姓名 = '甲'").toInt(), 0);
}

// A name on another slip of the month is asked about (by number where the
// slip kept one); Yes saves.
void WageSheetStoreTest::employeePaidElsewhereIsAskedAbout()
{
    TestDb t;
    addSitesAndPayees(t.db());
    const common::Session session = fx::user();
    WageSheetStore store(t.db(), session);
    savedSheet(store, wageSheet({sheetLine("张三", "1")}));
    WageSheet second = wageSheet({sheetLine("李四", "1"), sheetLine("张三", "2")});
    const common::SaveOutcome asked = store.save(second);
    QCOMPARE(asked.status, common::SaveOutcome::Status::NeedsAnswers);
    QCOMPARE(asked.questions.front().text, WageSheetStore::kPaidBefore.arg("张三", fx::kSite, "2024", "3", "1", "1"));
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 工资表").toInt(), 1);
    common::Answers yes;
    yes.answered = true;
    yes.yes.insert(WageSheetStore::kPaidBeforeQuestion);
    QVERIFY(store.save(second, yes).saved());
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 工资表").toInt(), 3);

    // Renamed since, 张三 the carpenter is still the one those lines paid;
    // the mason 张三 was paid by none.
    t->exec("UPDATE 员工表 SET 姓名 = '张叁' WHERE 编号 = 'YG101'");
    WageSheet third = wageSheet({sheetLine("张叁", "1")});
    const common::SaveOutcome renamed = store.save(third);
    QCOMPARE(renamed.status, common::SaveOutcome::Status::NeedsAnswers);
    // The two sheets paid him 1 + 1 = 2 days and 1 + 2 = 3 yuan. The stored rows say 张三, so
    // finding them under 张叁 goes by his number.
    QCOMPARE(renamed.questions.front().text, WageSheetStore::kPaidBefore.arg("张叁", fx::kSite, "2024", "3", "2", "3"));
    WageSheet mason = wageSheet({sheetLine("张三", "1", kMason)});
    // No answers are passed, so this save shows that the mason is not asked about for the
    // carpenter's rows.
    QVERIFY(store.save(mason).saved());
    // Several paid before: each named with his own days and amount.
    WageSheet both = wageSheet({sheetLine("李四", "1"), sheetLine("张叁", "1")});
    QCOMPARE(store.save(both).questions.front().text,
             WageSheetStore::kPaidBeforeMany.arg("李四（1天，1元）、张叁（2天，3元）", fx::kSite, "2024", "3"));
}

// Slips and sheets saved at once draw distinct numbers of the one serial.
void WageSheetStoreTest::slipAndSheetNumbersAreDistinct()
{
    TestDb t;
    fx::addSites(t.db());
    for (int i = 0; i < 4; ++i) {
        // 甲 is for the sheets and 乙 for the slips, a different person for each document, so that
        // no save stops at the question about a month already paid.
        fx::addEmployee(t.db(), QStringLiteral("YG1%1").arg(i), QStringLiteral("甲%1").arg(i), fx::kSite);
        fx::addEmployee(t.db(), QStringLiteral("YG2%1").arg(i), QStringLiteral("乙%1").arg(i), fx::kSite);
    }
    const common::Session session = fx::user();
    // One list per workstation: each writes to its own only, so no lock is needed, and they are
    // joined after runWorkstations has returned.
    QStringList numbers[2];
    const QStringList failures = runWorkstations(t, 2, [&](Db& db, int index) {
        for (int i = 0; i < 4; ++i) {
            QString number;
            if (index == 0) {
                WageSheet s = wageSheet({sheetLine(QStringLiteral("甲%1").arg(i), "1")});
                const common::SaveOutcome outcome = WageSheetStore(db, session).save(s);
                // Thrown, since the checks of QTest would only leave this callback and not the
                // test.
                if (!outcome.saved())
                    throw platform::DbError(outcome.refusal.message);
                number = outcome.number;
            } else {
                employees::WageSlip slip;
                slip.date = "2024-03-31";
                slip.amount = "1";
                slip.person = QStringLiteral("乙%1").arg(i);
                slip.way = "现金";
                slip.department = fx::kTrade;
                slip.site = fx::kSite;
                slip.year = "2024";
                slip.month = "3";
                const common::SaveOutcome outcome = employees::WageSlipStore(db, session).save(slip);
                if (!outcome.saved())
                    throw platform::DbError(outcome.refusal.message);
                number = outcome.number;
            }
            numbers[index] << number;
        }
    });
    // One text per workstation, empty where nothing went wrong.
    QCOMPARE(failures, QStringList(2));
    const QStringList all = numbers[0] + numbers[1];
    // Eight documents and eight different numbers. The set drops duplicates, so a number drawn
    // twice would make it smaller.
    QCOMPARE(QSet<QString>(all.begin(), all.end()).size(), 8);
}

void WageSheetStoreTest::resaveAfterAPassSinceShownIsRefused()
{
    TestDb t;
    addSitesAndPayees(t.db());
    setSheetLevel(t.db(), fx::kSite, 1);
    const common::Session session = fx::user();
    WageSheetStore store(t.db(), session);
    const WageSheet saved = savedSheet(store, wageSheet());
    // Read before the pass, so it holds the version of the sheet while it was waiting.
    WageSheet onScreen = storedSheet(store, saved.number);
    const common::Session reviewer = reviewerSession("审核员");
    QVERIFY(WageSheetStore(t.db(), reviewer).review(saved.number, 1, review::ReviewDecision::Pass, {}).ok);
    // A real change to the sheet, which would alter a paid amount after the review if the save
    // were let through.
    payLine(onScreen.lines[0], "1");
    QCOMPARE(store.save(onScreen).refusal.message, common::kStaleDocument);
    // The delete is bound by the same version. Ledger rows still number three afterwards, so the
    // refused save and delete have both left the pass alone.
    QCOMPARE(store.remove(saved.number, onScreen.version).refusal.message, common::kStaleDocument);
    QCOMPARE(fx::ledgerRowCount(t.db(), saved.number), 3);
}

// Who may delete and save a shown sheet, and whether it prints, by its
// review state.
void WageSheetStoreTest::rights_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("canChange");
    QTest::addColumn<bool>("canPrint");
    for (const char* who : {"maker", "other", "superuser"}) {
        // The maker and the superuser may change a sheet as long as its state allows it, another
        // user in no state. Printing depends on the state alone.
        const bool mine = QString::fromUtf8(who) != "other";
        const auto row = [&](const char* state, bool changeable, bool effective) {
            QTest::addRow("%s, %s", who, state) << QString::fromUtf8(who) << QString::fromUtf8(state)
                                                << (mine && changeable) << effective;
        };
        // Effective without review, a level 0 sheet can be printed and still be changed, while one
        // made effective by a pass can be printed but is closed to changes.
        row("level 0", true, true);
        row("waiting", true, false);
        row("passed", false, true);
        row("rejected", true, false);
        // The first of two passes already closes the sheet to changes, though it is not effective
        // yet and does not print.
        row("first of two passed", false, false);
    }
}

void WageSheetStoreTest::rights()
{
    QFETCH(QString, who);
    QFETCH(QString, state);
    QFETCH(bool, canChange);
    QFETCH(bool, canPrint);
    TestDb t;
    addSitesAndPayees(t.db());
    // The state texts are compared literally here and below, so they have to stay the same as
    // those in rights_data. "waiting", "passed" and "rejected" all need a site with one level.
    const int level = state == "level 0" ? 0 : state == "first of two passed" ? 2 : 1;
    setSheetLevel(t.db(), fx::kSite, level);
    const common::Session maker = fx::user();
    WageSheetStore store(t.db(), maker);
    const WageSheet saved = savedSheet(store, wageSheet());
    const common::Session reviewer = fx::superuser();
    WageSheetStore reviews(t.db(), reviewer);
    if (state == "passed" || state == "first of two passed")
        QVERIFY(reviews.review(saved.number, 1, review::ReviewDecision::Pass, {}).ok);
    if (state == "rejected")
        QVERIFY(reviews.review(saved.number, 1, review::ReviewDecision::Reject, {}).ok);
    const common::Session other = fx::user(QStringLiteral("李四"), QStringLiteral("8"));
    // The superuser plays the reviewer and the third person of the table alike.
    const common::Session& session = who == "maker" ? maker : who == "other" ? other : reviewer;
    WageSheetStore mine(t.db(), session);
    const std::optional<employees::ShownWageSheet> shown = mine.shown(saved.number);
    QVERIFY(shown);
    QCOMPARE(shown->canChange, canChange);
    QCOMPARE(shown->canPrint, canPrint);
    // The flag is checked against a real save, so what the window is told and what the store lets
    // through cannot drift apart. A delete is tried only where it must fail.
    WageSheet again = shown->sheet;
    QCOMPARE(mine.save(again).saved(), canChange);
    if (!canChange)
        QVERIFY(!mine.remove(saved.number, shown->sheet.version).ok);
}

// The print takes the stored lines of an effective sheet; a waiting sheet
// does not print.
void WageSheetStoreTest::printsOnlyEffectiveSheets()
{
    TestDb t;
    addSitesAndPayees(t.db());
    const common::Session session = fx::user();
    WageSheetStore store(t.db(), session);
    const WageSheet effective = savedSheet(store, wageSheet());
    // fillPrint gives the name of the table it has filled, which is then read in the order of its
    // serial number.
    const QString table = store.fillPrint(effective.number);
    const platform::Rows rows = t->query("SELECT 姓名, 支取金额 FROM " + table + " ORDER BY 序号");
    // 张三 the mason is another 张三: the carpenter prints with his number.
    QCOMPARE(rows.texts(0), (QStringList{"张三（YG101）", "李四", "王五"}));
    QCOMPARE(rows.at(1, 1).toDouble(), 1500.5);

    setSheetLevel(t.db(), fx::kSite, 1);
    WageSheet next = wageSheet();
    // Another month, as the people were already paid for March by the first sheet. The save would
    // ask about that, and savedSheet stops the run when a sheet is not saved.
    next.month = "4";
    const WageSheet waiting = savedSheet(store, next);
    try {
        store.fillPrint(waiting.number);
        // Reached only if no exception came. Any exception other than Refused leaves the test slot
        // and does not pass for the expected refusal.
        QFAIL("a waiting sheet printed");
    } catch (const common::Refused& refused) {
        QCOMPARE(refused.refusal().message, employees::WageSlipStore::kNotEffective);
    }
}

// Each decision at each level: the review sets, 状态 and the ledger rows
// (one per line while effective).
void WageSheetStoreTest::reviewTransitions_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QStringList>("steps");   // "p1" pass at 1, "r2" reject at 2, "u1" undo at 1 ...
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("ledgerRows");
    QTest::newRow("1: pass") << 1 << QStringList{"p1"} << "通过/未审核/1" << 3;
    // On a site with one level the second field keeps its 未审核 and has no say in 状态.
    QTest::newRow("1: reject") << 1 << QStringList{"r1"} << "未通过/未审核/0" << 0;
    QTest::newRow("1: pass, undo") << 1 << QStringList{"p1", "u1"} << "未审核/未审核/0" << 0;
    // One pass of two moves the first field alone: 状态 stays 0 and there is no ledger row until the
    // second pass.
    QTest::newRow("2: pass first") << 2 << QStringList{"p1"} << "通过/未审核/0" << 0;
    QTest::newRow("2: reject first") << 2 << QStringList{"r1"} << "未通过/未审核/0" << 0;
    QTest::newRow("2: pass first, undo") << 2 << QStringList{"p1", "u1"} << "未审核/未审核/0" << 0;
    QTest::newRow("2: pass both") << 2 << QStringList{"p1", "p2"} << "通过/通过/1" << 3;
    // A reject at the second level turns the first field to 未通过 as well, with the same reviewer
    // entered for both levels.
    QTest::newRow("2: reject second covers the first") << 2 << QStringList{"p1", "r2"} << "未通过/未通过/0" << 0;
    // Undoing the second pass takes back the first too, so the sheet starts its review from the
    // beginning, and the three ledger rows are gone.
    QTest::newRow("2: pass both, undo second") << 2 << QStringList{"p1", "p2", "u2"} << "未审核/未审核/0" << 0;
}

void WageSheetStoreTest::reviewTransitions()
{
    QFETCH(int, level);
    QFETCH(QStringList, steps);
    QFETCH(QString, state);
    QFETCH(int, ledgerRows);
    TestDb t;
    addSitesAndPayees(t.db());
    setSheetLevel(t.db(), fx::kSite, level);
    const common::Session maker = fx::user();
    WageSheetStore store(t.db(), maker);
    const WageSheet saved = savedSheet(store, wageSheet());
    const common::Session reviewer = reviewerSession("审核员");
    WageSheetStore reviews(t.db(), reviewer);
    for (const QString& step : steps) {
        // The first character gives the decision and the rest the level: "r2" is a reject at level
        // 2. A letter other than p or r is read as an undo.
        const review::ReviewDecision decision = step[0] == 'p'   ? review::ReviewDecision::Pass
                                                : step[0] == 'r' ? review::ReviewDecision::Reject
                                                                 : review::ReviewDecision::Undo;
        const common::WriteOutcome outcome = reviews.review(saved.number, step.mid(1).toInt(), decision, "意见");
        QVERIFY2(outcome.ok, qPrintable(outcome.refusal.message));
    }
    // QStringList(3, state) is the same text three times, one per line: a decision has to reach
    // all rows of the sheet.
    QCOMPARE(sheetStates(t.db(), saved.number), QStringList(3, state));
    QCOMPARE(fx::ledgerRowCount(t.db(), saved.number), ledgerRows);
    if (steps.last() == "r2")
        QCOMPARE(t->scalar("SELECT COUNT(*) FROM 工资表 WHERE 审核人 = '审核员' AND 审核人2 = '审核员'").toInt(), 3);
}

void WageSheetStoreTest::firstUndoAfterSecondPassIsRefused()
{
    TestDb t;
    addSitesAndPayees(t.db());
    setSheetLevel(t.db(), fx::kSite, 2);
    const common::Session maker = fx::user();
    // The temporary store lives to the end of this statement, which is long enough since
    // savedSheet returns a copy of the sheet.
    const WageSheet saved = savedSheet(*std::make_unique<WageSheetStore>(t.db(), maker), wageSheet());
    const common::Session reviewer = reviewerSession("审核员");
    WageSheetStore reviews(t.db(), reviewer);
    QVERIFY(reviews.review(saved.number, 1, review::ReviewDecision::Pass, {}).ok);
    QVERIFY(reviews.review(saved.number, 2, review::ReviewDecision::Pass, {}).ok);
    // Passes are taken back from the top: the first cannot be undone while the second stands, or
    // the sheet would be effective with its first level open.
    QCOMPARE(reviews.review(saved.number, 1, review::ReviewDecision::Undo, {}).refusal.message,
             WageSheetStore::kSecondLevelPassed);
    QCOMPARE(sheetStates(t.db(), saved.number), QStringList(3, "通过/通过/1"));
    QCOMPARE(fx::ledgerRowCount(t.db(), saved.number), 3);
    common::Session noRight = reviewerSession("无权");
    // The list holds nothing but "0", so no function is granted. The refusal is the one for the
    // second level's right, which shows that an undo asks for the right of the level it undoes.
    noRight.functionList = QString(300, u'0');
    QCOMPARE(WageSheetStore(t.db(), noRight).review(saved.number, 2, review::ReviewDecision::Undo, {}).refusal.message,
             common::rightRefusalText(t.db(), common::rights::kWageSheet.reviewFunction2));
}

// Two reviewers pass the same sheet at once: one pass, one set of rows.
void WageSheetStoreTest::concurrentPassesWriteOneSet()
{
    TestDb t;
    addSitesAndPayees(t.db());
    setSheetLevel(t.db(), fx::kSite, 1);
    const common::Session maker = fx::user();
    WageSheetStore store(t.db(), maker);
    const WageSheet saved = savedSheet(store, wageSheet());
    const common::Session reviewer = reviewerSession("审核员");
    int passed = 0;
    // The callbacks run side by side and share the counter, so it is raised under a lock.
    std::mutex counting;
    // Each workstation has its own connection and builds its own store on it; only the session and
    // the number are shared, and both are just read.
    const QStringList failures = runWorkstations(t, 3, [&](Db& db, int) {
        if (WageSheetStore(db, reviewer).review(saved.number, 1, review::ReviewDecision::Pass, {}).ok) {
            std::lock_guard<std::mutex> lock(counting);
            ++passed;
        }
    });
    // The workstations that came too late get an outcome that is not ok and do not throw, so there
    // is no failure text from them.
    QCOMPARE(failures, QStringList(3));
    QCOMPARE(passed, 1);
    // Three rows for three lines; a pass carried out twice would have left six.
    QCOMPARE(fx::ledgerRowCount(t.db(), saved.number), 3);
}

// A pass that cannot complete leaves the whole sheet waiting, with no
// ledger rows: the ledger write fails, or a row stands in another state (a
// sheet is decided as a whole, here a line stored at another level).
void WageSheetStoreTest::unfinishedPassLeavesSheetWaiting_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("ledger write fails") << "ledger";
    QTest::newRow("a row at another level") << "row";
}

void WageSheetStoreTest::unfinishedPassLeavesSheetWaiting()
{
    QFETCH(QString, fault);
    TestDb t;
    addSitesAndPayees(t.db());
    setSheetLevel(t.db(), fx::kSite, 1);
    const common::Session maker = fx::user();
    WageSheetStore store(t.db(), maker);
    const WageSheet saved = savedSheet(store, wageSheet());
    if (fault == "ledger")
        blockWrites(t.db(), "资金流水表", "INSERT");
    else
        t->exec("UPDATE 工资表 SET 级别 = 2 WHERE 行ID = (SELECT MAX(行ID) FROM 工资表)");
    const common::Session reviewer = reviewerSession("审核员");
    const common::WriteOutcome outcome =
        WageSheetStore(t.db(), reviewer).review(saved.number, 1, review::ReviewDecision::Pass, {});
    QVERIFY(!outcome.ok);
    // The text is fixed only for the row at another level; for the failed ledger write it is
    // enough that the pass is not ok.
    if (fault == "row")
        QCOMPARE(outcome.refusal.message, review::kStateChangedRefusal);
    // sheetStates does not read 级别, so the changed row gives the same text as the others and the
    // three can be compared with one value.
    QCOMPARE(sheetStates(t.db(), saved.number), QStringList(3, "未审核/未审核/0"));
    QCOMPARE(fx::ledgerRowCount(t.db(), saved.number), 0);
}

// Both classes have Q_OBJECT in a .cpp, so the moc output is included at the end of it, after the
// classes it refers to.
QUARROW_TEST(WageSheetPayTest)
QUARROW_TEST(WageSheetStoreTest)
#include "wage_sheet_store_test.moc"
