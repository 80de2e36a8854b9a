#include "employees/wage_settlement_store.h"
#include "employees/employee_accounts.h"

#include "common/fund_ledger.h"
#include "common/write_scope.h"
#include "employee_fixtures.h"
#include "employees/employee_debt.h"
#include "employees/wage_store.h"
#include "test_db.h"
#include "test_registry.h"
#include "workstations.h"

#include <QSet>
#include <QTest>

using employees::WageSettlement;
using employees::WageSettlementStore;
using platform::Db;
using review::ReviewDecision;
namespace fx = employee_fixtures;

namespace {

const QString kPerson = QStringLiteral("张三");

void setLevel(Db& db, int level)
{
    db.exec(QStringLiteral("DELETE FROM 功能审核级别表 WHERE 功能名称 = '员工工资结算'"));
    db.exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, '员工工资结算', ?)"),
            {fx::kSite, level});
}

void setWage(Db& db, double base, const QString& type)
{
    db.exec(QStringLiteral("UPDATE 员工表 SET 基本工资 = ?, 工资类型 = ? WHERE 编号 = 'YG001'"), {base, type});
}

void addAttendance(Db& db, const QDate& day, double present, double overtime = 0)
{
    db.exec(QStringLiteral("INSERT INTO 员工考勤表(日期, 年, 月, 日, 工地名称, 部门, 姓名, 出勤, 加班) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {day, day.year(), day.month(), day.day(), fx::kSite, fx::kTrade, kPerson, present, overtime});
}

void addWageRow(Db& db, const QDate& day, double drawn, double repaid, const QString& state = {})
{
    db.exec(QStringLiteral("INSERT INTO 工资表(工资编号, 日期, 姓名, 类别, 工地名称, 支取金额, 借款归还, 审核状态, 状态, 级别) "
                           "VALUES ('GZ240101001', ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {day, kPerson, fx::kTrade, fx::kSite, drawn, repaid,
             state.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(state), state.isEmpty() ? 1 : 0,
             state.isEmpty() ? 0 : 1});
}

// A loan lent to him and passed: in his open balance and in his stored debt.
void lend(Db& db, double amount, const QString& number = QStringLiteral("JK240101001"))
{
    db.exec(QStringLiteral("INSERT INTO 借款表(编号, 借款类别, 部门, 借款人, 借款金额, 工地名称, 状态, 级别) "
                           "VALUES (?, '借出', ?, ?, ?, ?, 1, 0)"),
            {number, fx::kTrade, kPerson, amount, fx::kSite});
    platform::Transaction transaction(db);
    employees::changeEmployeeDebt(db, {fx::kSite, fx::kTrade, kPerson}, amount);
    transaction.commit();
}

// A stored settlement of his, as another window left it.
void addSettlement(Db& db, const QString& number, const QDate& day, const QString& state)
{
    db.exec(QStringLiteral("INSERT INTO 员工工资结算表(编号, 工地名称, 部门, 姓名, 结算日期, 欠款金额, 审核状态, 状态, 级别) "
                           "VALUES (?, ?, ?, ?, ?, 0, ?, ?, 1)"),
            {number, fx::kSite, fx::kTrade, kPerson, day, state, state == review::kPassed ? 1 : 0});
}

WageSettlement settlement(const QString& date = QStringLiteral("2024-03-31"))
{
    WageSettlement s;
    s.site = fx::kSite;
    s.department = fx::kTrade;
    s.person = kPerson;
    s.date = date;
    s.way = QStringLiteral("现金");
    return s;
}

QString saved(WageSettlementStore& store, const WageSettlement& s)
{
    const common::SaveOutcome outcome = store.save(s);
    if (!outcome.saved())
        qFatal("save refused: %s", qPrintable(outcome.refusal.message));
    return outcome.number;
}

// The settlement as stored, ready for its next save or delete.
WageSettlement stored(WageSettlementStore& store, const QString& number)
{
    const auto shown = store.shown(number);
    if (!shown)
        qFatal("settlement not stored");
    return shown->settlement;
}

QStringList reviewColumns(Db& db, const QString& number)
{
    const platform::Rows rows = db.query(
        QStringLiteral("SELECT 审核状态, 审核人, 审核状态2, 审核人2, 状态, 级别 FROM 员工工资结算表 WHERE 编号 = ?"), {number});
    QStringList columns;
    for (int c = 0; c < 6; ++c)
        columns << platform::textOf(rows.at(0, c));
    return columns;
}

void setUpPeople(Db& db)
{
    fx::addSites(db);
    fx::addEmployee(db, "YG001", kPerson, fx::kSite);
    // A namesake at another site, of another wage: not the one settled.
    fx::addEmployee(db, "YG002", kPerson, fx::kOtherSite);
    db.exec(QStringLiteral("UPDATE 员工表 SET 基本工资 = 9999, 工资类型 = '年工资' WHERE 编号 = 'YG002'"));
    setWage(db, 100, QStringLiteral("日工资"));
}

} // namespace

class WageSettlementStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void drawnBeyondTheEarningsStaysHisDebt_data();
    void drawnBeyondTheEarningsStaysHisDebt();
    void drawnBeyondIsOwedFromItsSettlementsDay_data();
    void drawnBeyondIsOwedFromItsSettlementsDay();
    void withholdsWhatHeOwedOnItsDate_data();
    void withholdsWhatHeOwedOnItsDate();
    void payableByWageType_data();
    void payableByWageType();
    void paidIsTheWageAndNoSettlementBelowNothing();
    void settlementAmountAndPeriod();
    void amountsAreKeptInCents();
    void debtAbovePayWithholdsWhatPayCovers_data();
    void debtAbovePayWithholdsWhatPayCovers();
    void typedPayableBelowNothingIsRefused();
    void namesakesAreSettledByTheNumberChosen();
    void namesakesAreNamedByNumberWhereTheyShow();
    void noAttendanceKeepsTypedDays();
    void staleFieldsIgnoredAtSave();
    void saveTakesEffectAtItsLevel_data();
    void saveTakesEffectAtItsLevel();
    void refusesBadEntries_data();
    void refusesBadEntries();
    void failedLedgerInsertStoresNothing();
    void concurrentNumbersAreDistinct();
    void passAndUndoMoveTheDebtByTheRecordedAmount();
    void reviewTransitions_data();
    void reviewTransitions();
    void doublePassAppliesOnce();
    void secondSettlementOfOneDebtIsRefused();
    void twoReviewersPassTwoSettlementsOfOneDebt();
    void rights_data();
    void rights();
    void deleteIsAtomic();
};

// His wages paid in full, a 200 bonus on them and a loan of 1000 still
// owed: 已付 is the wage drawn (the bonus is no part of 应付), so nothing of
// the period's pay is left to withhold from: the settlement withholds
// nothing, pays nothing, books no ledger row, and the loan stays his debt.
// A deduction that would take it below nothing is refused naming 结算金额.
void WageSettlementStoreTest::paidIsTheWageAndNoSettlementBelowNothing()
{
    TestDb t;
    setUpPeople(t.db());
    for (int day = 1; day <= 21; ++day)
        addAttendance(t.db(), QDate(2024, 3, day), 1);
    addWageRow(t.db(), QDate(2024, 3, 25), 2300, 0);
    t->exec("UPDATE 工资表 SET 奖金 = 200, 扣款 = 0");
    lend(t.db(), 1000);
    const common::Session session = fx::user();
    WageSettlementStore store(t.db(), session);
    const employees::SettlementFigures f = store.figures(settlement());
    QCOMPARE(f.days, 21.0);
    QCOMPARE(f.owed, 1000.0);
    QCOMPARE(f.debt, 0.0);
    QCOMPARE(f.payable, 2100.0);
    QCOMPARE(f.paid, 2100.0);
    QCOMPARE(f.amount, 0.0);
    WageSettlement deducted = settlement();
    deducted.deduction = QStringLiteral("50");
    const common::SaveOutcome refused = store.save(deducted);
    QCOMPARE(refused.status, common::SaveOutcome::Status::Refused);
    QCOMPARE(refused.refusal.message, QStringLiteral("结算金额不能为负数，请检查！"));
    QCOMPARE(refused.refusal.field, employees::settlement_field::kAmount);
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 员工工资结算表").toInt(), 0);

    const QString number = saved(store, settlement());
    QCOMPARE(t->scalar("SELECT 结算金额 FROM 员工工资结算表 WHERE 编号 = ?", {number}).toDouble(), 0.0);
    QCOMPARE(fx::ledgerRowCount(t.db(), number), 0);
    QCOMPARE(fx::debtOf(t.db(), "YG001"), 1000.0);

    // One stored below nothing by an older program is not booked by its pass.
    t->exec("INSERT INTO 员工工资结算表(编号, 工地名称, 部门, 姓名, 结算日期, 欠款金额, 结算金额, 付款方式, 经办人, "
            "审核状态, 审核状态2, 状态, 级别) VALUES ('GzJ240301009', ?, ?, ?, '2024-03-01', 0, -1200, '现金', '张三', "
            "'未审核', '未审核', 0, 1)",
            {fx::kSite, fx::kTrade, kPerson});
    const common::WriteOutcome pass = store.review("GzJ240301009", 1, ReviewDecision::Pass, {});
    QVERIFY(!pass.ok);
    QCOMPARE(pass.refusal.field, employees::settlement_field::kAmount);
    QCOMPARE(fx::ledgerRowCount(t.db(), "GzJ240301009"), 0);
}

// Two days at 100 worked and 3220 drawn in the period (an advance): the
// settlement pays nothing, never −3220, and what was drawn beyond the
// earnings (the pay, and a bonus on it) becomes his debt once it takes
// effect, at its save or its pass; taken back or deleted, the debt goes
// again.
void WageSettlementStoreTest::drawnBeyondTheEarningsStaysHisDebt_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("bonus");
    QTest::addColumn<double>("overpaid");
    QTest::newRow("effective at its save") << 0 << "" << 3020.0;
    QTest::newRow("effective at its pass") << 1 << "" << 3020.0;
    QTest::newRow("a bonus earned too") << 0 << "500" << 2520.0;
}

void WageSettlementStoreTest::drawnBeyondTheEarningsStaysHisDebt()
{
    QFETCH(int, level);
    QFETCH(QString, bonus);
    QFETCH(double, overpaid);
    TestDb t;
    setUpPeople(t.db());
    addAttendance(t.db(), QDate(2024, 3, 2), 1);
    addAttendance(t.db(), QDate(2024, 3, 3), 1);
    addWageRow(t.db(), QDate(2024, 3, 10), 3220, 0);
    setLevel(t.db(), level);
    const common::Session session = fx::user();
    WageSettlementStore store(t.db(), session);
    WageSettlement s = settlement();
    s.bonus = bonus;
    const employees::SettlementFigures f = store.figures(s);
    QCOMPARE(f.payable, 200.0);
    QCOMPARE(f.paid, 3220.0);
    QCOMPARE(f.overpaid, overpaid);
    QCOMPARE(f.amount, 0.0);

    const QString number = saved(store, s);
    QCOMPARE(t->scalar("SELECT 结算金额 FROM 员工工资结算表").toDouble(), 0.0);
    QCOMPARE(t->scalar("SELECT 多付转欠款 FROM 员工工资结算表").toDouble(), overpaid);
    QCOMPARE(fx::ledgerRowCount(t.db(), number), 0);
    if (level > 0) {
        QCOMPARE(fx::debtOf(t.db(), "YG001"), 0.0);
        QVERIFY(store.review(number, 1, ReviewDecision::Pass, {}).ok);
    }
    QCOMPARE(fx::debtOf(t.db(), "YG001"), overpaid);
    QCOMPARE(fx::debtOf(t.db(), "YG002"), 0.0);
    if (level > 0)
        QVERIFY(store.review(number, 1, ReviewDecision::Undo, {}).ok);
    else
        QVERIFY(store.remove(number, stored(store, number).version).ok);
    QCOMPARE(fx::debtOf(t.db(), "YG001"), 0.0);
}

// 张三 has no site of his own and works at both. At the second he was
// settled on 05-10 with two days earned and 3220 drawn: 3020 became his
// debt that day. At the first, his ten March days (1000) can withhold of
// it only from that day on: a settlement dated before it withholds
// nothing, for he owed nothing on its date; one dated on or after it
// withholds 1000. Once it has, the overpaid settlement moved past it, or
// deleted, would leave it having withheld what he did not owe: refused
// naming it, the delete told as a delete.
void WageSettlementStoreTest::drawnBeyondIsOwedFromItsSettlementsDay_data()
{
    QTest::addColumn<QString>("date");      // of the settlement that withholds
    QTest::addColumn<bool>("withheld");
    QTest::newRow("dated before the debt") << "2024-03-31" << false;
    QTest::newRow("dated its day") << "2024-05-10" << true;
    QTest::newRow("dated after it") << "2024-05-31" << true;
}

void WageSettlementStoreTest::drawnBeyondIsOwedFromItsSettlementsDay()
{
    QFETCH(QString, date);
    QFETCH(bool, withheld);
    TestDb t;
    fx::addSites(t.db());
    fx::addEmployee(t.db(), "YG001", kPerson, {});
    setWage(t.db(), 100, QStringLiteral("日工资"));
    const auto work = [&](const QString& site, const QDate& day) {
        t->exec("INSERT INTO 员工考勤表(日期, 年, 月, 日, 工地名称, 部门, 姓名, 出勤, 加班, 员工编号) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, 1, 0, 'YG001')",
                {day, day.year(), day.month(), day.day(), site, fx::kTrade, kPerson});
    };
    work(fx::kOtherSite, QDate(2024, 5, 1));
    work(fx::kOtherSite, QDate(2024, 5, 2));
    t->exec("INSERT INTO 工资表(工资编号, 日期, 姓名, 类别, 工地名称, 员工编号, 支取金额, 借款归还, 状态, 级别) "
            "VALUES ('GZ240505001', '2024-05-05', ?, ?, ?, 'YG001', 3220, 0, 1, 0)",
            {kPerson, fx::kTrade, fx::kOtherSite});
    for (int day = 1; day <= 10; ++day)
        work(fx::kSite, QDate(2024, 3, day));
    const common::Session session = fx::user();
    WageSettlementStore store(t.db(), session);
    WageSettlement overpaid = settlement(QStringLiteral("2024-05-10"));
    overpaid.site = fx::kOtherSite;
    const QString first = saved(store, overpaid);
    QCOMPARE(fx::debtOf(t.db(), "YG001"), 3020.0);

    const QString number = store.previewNumber();
    const common::SaveOutcome outcome = store.save(settlement(date));
    if (!withheld) {
        QVERIFY2(outcome.saved(), qPrintable(outcome.refusal.message));
        QCOMPARE(t->scalar("SELECT 欠款金额 FROM 员工工资结算表 WHERE 编号 = ?", {number}).toDouble(), 0.0);
        QCOMPARE(fx::debtOf(t.db(), "YG001"), 3020.0);
        return;
    }
    QVERIFY2(outcome.saved(), qPrintable(outcome.refusal.message));
    QCOMPARE(t->scalar("SELECT 欠款金额 FROM 员工工资结算表 WHERE 编号 = ?", {number}).toDouble(), 1000.0);
    QCOMPARE(fx::debtOf(t.db(), "YG001"), 2020.0);

    const QString refused = employees::kWithheldOverDebt.arg(number, QStringLiteral("1000"), QStringLiteral("0"));
    WageSettlement moved = stored(store, first);
    moved.date = QStringLiteral("2024-06-15");
    QCOMPARE(store.save(moved).refusal.message, refused);
    QCOMPARE(store.remove(first, moved.version).refusal.message,
             QString(refused).replace(employees::kCannotSave, employees::kCannotDelete));
    QCOMPARE(t->scalar("SELECT 结算日期 FROM 员工工资结算表 WHERE 编号 = ?", {first}).toDate(), QDate(2024, 5, 10));
    QCOMPARE(fx::debtOf(t.db(), "YG001"), 2020.0);
}

namespace {

// An effective loan dated `day`, with the debt it has raised.
void lendOn(Db& db, const QString& number, const QDate& day, double amount)
{
    db.exec(QStringLiteral("INSERT INTO 借款表(编号, 借款类别, 部门, 借款人, 员工编号, 借款金额, 工地名称, 日期, 状态, 级别) "
                           "VALUES (?, '借出', ?, ?, 'YG001', ?, ?, ?, 1, 0)"),
            {number, fx::kTrade, kPerson, amount, fx::kSite, day});
    platform::Transaction transaction(db);
    employees::changeEmployeeDebt(db, {fx::kSite, fx::kTrade, kPerson}, amount);
    transaction.commit();
}

} // namespace

// 张三 borrowed 300 on 03-01 and 100 on 04-10; his ten March days earn
// 1000. March settled on 03-31 withholds the 300 he owed then, whether it
// is saved after the April loan or before it, and saved again with its
// figures unchanged (only its remark) it still withholds 300 and goes
// through; the April 100 stays his debt.
void WageSettlementStoreTest::withholdsWhatHeOwedOnItsDate_data()
{
    QTest::addColumn<bool>("aprilLoanFirst");
    QTest::newRow("settled after the April loan") << true;
    QTest::newRow("April loan after the settlement") << false;
}

void WageSettlementStoreTest::withholdsWhatHeOwedOnItsDate()
{
    QFETCH(bool, aprilLoanFirst);
    TestDb t;
    setUpPeople(t.db());
    for (int day = 1; day <= 10; ++day)
        addAttendance(t.db(), QDate(2024, 3, day), 1);
    lendOn(t.db(), QStringLiteral("JK240301001"), QDate(2024, 3, 1), 300);
    if (aprilLoanFirst)
        lendOn(t.db(), QStringLiteral("JK240410001"), QDate(2024, 4, 10), 100);
    const common::Session session = fx::user();
    WageSettlementStore store(t.db(), session);
    QCOMPARE(store.figures(settlement()).debt, 300.0);
    const QString number = saved(store, settlement());
    if (!aprilLoanFirst)
        lendOn(t.db(), QStringLiteral("JK240410001"), QDate(2024, 4, 10), 100);
    QCOMPARE(fx::debtOf(t.db(), "YG001"), 100.0);

    WageSettlement again = stored(store, number);
    QCOMPARE(store.figures(again).debt, 300.0);
    again.remark = QStringLiteral("改备注");
    const common::SaveOutcome outcome = store.save(again);
    QVERIFY2(outcome.saved(), qPrintable(outcome.refusal.message));
    QCOMPARE(t->scalar("SELECT 欠款金额 FROM 员工工资结算表 WHERE 编号 = ?", {number}).toDouble(), 300.0);
    QCOMPARE(t->scalar("SELECT 结算金额 FROM 员工工资结算表 WHERE 编号 = ?", {number}).toDouble(), 700.0);
    QCOMPARE(fx::debtOf(t.db(), "YG001"), 100.0);
}

void WageSettlementStoreTest::payableByWageType_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<double>("base");
    QTest::addColumn<double>("days");
    QTest::addColumn<double>("debt");
    QTest::addColumn<double>("withheld");
    QTest::addColumn<double>("payable");
    QTest::newRow("daily") << "日工资" << 150.0 << 22.5 << 100.0 << 100.0 << 3275.0;
    QTest::newRow("monthly, rounded") << "月工资" << 1000.0 << 26.0 << 0.0 << 0.0 << 867.0;
    QTest::newRow("monthly, half down to even") << "月工资" << 75.0 << 1.0 << 0.0 << 0.0 << 2.0;
    QTest::newRow("monthly, half up to even") << "月工资" << 105.0 << 1.0 << 0.0 << 0.0 << 4.0;
    QTest::newRow("yearly") << "年工资" << 36500.0 << 10.0 << 0.0 << 0.0 << 1000.0;
    QTest::newRow("monthly, debt above the wage") << "月工资" << 3000.0 << 1.0 << 500.0 << 100.0 << 0.0;
    QTest::newRow("monthly, beyond 16 bits") << "月工资" << 3000000.0 << 30.0 << 0.0 << 0.0 << 3000000.0;
}

// The days from attendance (出勤 + 加班), the debt from his open balance,
// the base wage and type from the employee of that site and trade.
void WageSettlementStoreTest::payableByWageType()
{
    QFETCH(QString, type);
    QFETCH(double, base);
    QFETCH(double, days);
    QFETCH(double, debt);
    QFETCH(double, withheld);
    QFETCH(double, payable);
    TestDb t;
    setUpPeople(t.db());
    setWage(t.db(), base, type);
    addAttendance(t.db(), QDate(2024, 3, 1), days - 0.5, 0.5);
    if (debt != 0)
        lend(t.db(), debt);
    const common::Session session = fx::user();
    WageSettlementStore store(t.db(), session);
    const employees::SettlementFigures f = store.figures(settlement());
    QCOMPARE(f.baseWage, base);
    QCOMPARE(f.wageType, type);
    QVERIFY(f.attendanceFound);
    QCOMPARE(f.days, days);
    QCOMPARE(f.owed, debt);
    QCOMPARE(f.debt, withheld);
    QVERIFY(f.payableByRule);
    QCOMPARE(f.payable, payable);
}

// 结算金额 = 应付 − 已付 − 扣款 + 奖励 over the period (L, 结算日期]: a
// rejected settlement is no L, rows on L belong to the settlement of L, rows
// after the settlement date to the next one.
void WageSettlementStoreTest::settlementAmountAndPeriod()
{
    TestDb t;
    setUpPeople(t.db());
    setWage(t.db(), 0, QStringLiteral("计件"));   // no rule: 应付 as typed
    addSettlement(t.db(), "GzJ240310001", QDate(2024, 3, 10), review::kPassed);
    addSettlement(t.db(), "GzJ240320001", QDate(2024, 3, 20), review::kRejected);
    for (const QDate& day : {QDate(2024, 3, 10), QDate(2024, 3, 11), QDate(2024, 3, 31), QDate(2024, 4, 1)})
        addAttendance(t.db(), day, 1);
    addWageRow(t.db(), QDate(2024, 3, 10), 1000, 0);   // on L: the earlier settlement's
    addWageRow(t.db(), QDate(2024, 3, 11), 300, 50);
    addWageRow(t.db(), QDate(2024, 3, 31), 150, 0);
    addWageRow(t.db(), QDate(2024, 4, 1), 700, 0);      // after the settlement date
    addWageRow(t.db(), QDate(2024, 3, 15), 900, 0, review::kRejected);
    const common::Session session = fx::user();
    WageSettlementStore store(t.db(), session);
    WageSettlement s = settlement();
    s.payable = QStringLiteral("2000");
    s.deduction = QStringLiteral("100");
    s.bonus = QStringLiteral("50");
    const employees::SettlementFigures f = store.figures(s);
    QCOMPARE(f.lastSettlement, QDate(2024, 3, 10));
    QCOMPARE(f.days, 2.0);
    QVERIFY(!f.payableByRule);
    QCOMPARE(f.payable, 2000.0);
    QCOMPARE(f.paid, 500.0);
    QCOMPARE(f.amount, 1450.0);
    QCOMPARE(f.capitals, QStringLiteral("壹仟肆佰伍拾元整"));
    QCOMPARE(store.lastSettlementDate(fx::kSite, fx::kTrade, kPerson), QDate(2024, 3, 10));
    QCOMPARE(store.lastSettlementDate(fx::kSite, fx::kTrade, QStringLiteral("李四")), QDate(2000, 1, 1));
    // The settlement of L itself, shown again, looks before its own date.
    s.number = QStringLiteral("GzJ240310001");
    s.version = QStringLiteral("as shown");
    QCOMPARE(store.figures(s).lastSettlement, QDate(2000, 1, 1));
}

// A settlement's money is in cents, computed or read: a day rate with a
// tenth of a fen, and a debt and a wage drawn stored with one before money
// was kept in cents. The debt withheld is what he owes to the cent, and
// once withheld nothing of it is left, nor does its noise hold up a second
// settlement.
void WageSettlementStoreTest::amountsAreKeptInCents()
{
    TestDb t;
    setUpPeople(t.db());
    setWage(t.db(), 150.333, QStringLiteral("日工资"));
    t->exec("UPDATE 员工表 SET 欠款金额 = 99.996 WHERE 编号 = 'YG001'");
    for (int day = 1; day <= 11; ++day)
        addAttendance(t.db(), QDate(2024, 3, day), 1);
    addWageRow(t.db(), QDate(2024, 3, 5), 200.004, 0);
    const common::Session session = fx::user();
    WageSettlementStore store(t.db(), session);
    WageSettlement s = settlement();
    s.deduction = QStringLiteral("10.456");
    const employees::SettlementFigures f = store.figures(s);
    QCOMPARE(f.owed, 100.0);
    QCOMPARE(f.debt, 100.0);
    QCOMPARE(f.paid, 200.0);
    QCOMPARE(f.payable, 1553.66);   // 150.333 × 11 − 100
    QCOMPARE(f.deduction, 10.46);
    QCOMPARE(f.amount, 1343.2);
    QCOMPARE(f.capitals, QStringLiteral("壹仟叁佰肆拾叁点贰元整"));
    const QString number = saved(store, s);
    const platform::Rows rows =
        t->query("SELECT 欠款金额, 应付金额, 已付金额, 结算扣款, 结算金额, 基本工资 FROM 员工工资结算表 WHERE 编号 = ?", {number});
    const QList<double> kept{100.0, 1553.66, 200.0, 10.46, 1343.2, 150.333};
    for (int c = 0; c < kept.size(); ++c)
        QCOMPARE(rows.at(0, c).toDouble(), kept[c]);
    QCOMPARE(t->scalar("SELECT 贷方金额 FROM 资金流水表 WHERE 单据编号 = ?", {number}).toDouble(), 1343.2);
    QCOMPARE(employees::employeeDebt(t.db(), {fx::kSite, fx::kTrade, kPerson}), std::optional<double>(0.0));

    // The next period: nothing owed, nothing withheld, and its save passes
    // the debt account's rule.
    for (int day = 1; day <= 3; ++day)
        addAttendance(t.db(), QDate(2024, 4, day), 1);
    WageSettlement next = settlement(QStringLiteral("2024-04-30"));
    const employees::SettlementFigures g = store.figures(next);
    QCOMPARE(g.owed, 0.0);
    QCOMPARE(g.payable, 451.0);   // 150.333 × 3, to the cent
    saved(store, next);
}

// He owes more than the period pays him: the settlement withholds what its
// own figures cover (the pay, less what was drawn in the period already,
// less its deduction, plus its bonus), pays nothing more, and the rest
// stays his debt. Typed days and days of attendance alike; with a debt they
// cover, all of it is withheld, from a bonus too when he has no days.
void WageSettlementStoreTest::debtAbovePayWithholdsWhatPayCovers_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<double>("base");
    QTest::addColumn<QString>("days");    // empty: 4 days of attendance; else typed
    QTest::addColumn<double>("loan");
    QTest::addColumn<double>("drawn");
    QTest::addColumn<QString>("deduction");
    QTest::addColumn<QString>("bonus");
    QTest::addColumn<double>("withheld");
    QTest::addColumn<double>("payable");
    QTest::addColumn<double>("left");     // his debt after the settlement
    QTest::newRow("daily, attendance") << "日工资" << 300.0 << "" << 1500.0 << 0.0 << "" << "" << 1200.0 << 0.0 << 300.0;
    QTest::newRow("daily, typed days") << "日工资" << 300.0 << "4" << 1500.0 << 0.0 << "" << "" << 1200.0 << 0.0 << 300.0;
    QTest::newRow("drawn in the period")
        << "日工资" << 300.0 << "" << 1500.0 << 200.0 << "" << "" << 1000.0 << 200.0 << 500.0;
    QTest::newRow("monthly, rounded") << "月工资" << 3000.0 << "" << 500.0 << 0.0 << "" << "" << 400.0 << 0.0 << 100.0;
    QTest::newRow("covered") << "日工资" << 300.0 << "" << 1000.0 << 0.0 << "" << "" << 1000.0 << 200.0 << 0.0;
    QTest::newRow("bonus, no days") << "日工资" << 300.0 << "0" << 65.0 << 0.0 << "" << "5000" << 65.0 << -65.0 << 0.0;
    QTest::newRow("bonus covers a part")
        << "日工资" << 300.0 << "" << 1500.0 << 0.0 << "" << "100" << 1300.0 << -100.0 << 200.0;
    QTest::newRow("deduction first") << "日工资" << 300.0 << "" << 1500.0 << 0.0 << "100" << "" << 1100.0 << 100.0 << 400.0;
}

void WageSettlementStoreTest::debtAbovePayWithholdsWhatPayCovers()
{
    QFETCH(QString, type);
    QFETCH(double, base);
    QFETCH(QString, days);
    QFETCH(double, loan);
    QFETCH(double, drawn);
    QFETCH(QString, deduction);
    QFETCH(QString, bonus);
    QFETCH(double, withheld);
    QFETCH(double, payable);
    QFETCH(double, left);
    TestDb t;
    setUpPeople(t.db());
    setWage(t.db(), base, type);
    lend(t.db(), loan);
    if (days.isEmpty())
        for (int day = 1; day <= 4; ++day)
            addAttendance(t.db(), QDate(2024, 3, day), 1);
    if (drawn != 0)
        addWageRow(t.db(), QDate(2024, 3, 5), drawn, 0);
    const common::Session session = fx::user();
    WageSettlementStore store(t.db(), session);
    WageSettlement s = settlement();
    s.days = days;
    s.deduction = deduction;
    s.bonus = bonus;
    const employees::SettlementFigures f = store.figures(s);
    QCOMPARE(f.owed, loan);
    QCOMPARE(f.debt, withheld);
    QCOMPARE(f.payable, payable);
    const double amount = payable - drawn - deduction.toDouble() + bonus.toDouble();
    const QString number = saved(store, s);
    QCOMPARE(t->scalar("SELECT 欠款金额 FROM 员工工资结算表 WHERE 编号 = ?", {number}).toDouble(), withheld);
    QCOMPARE(t->scalar("SELECT 应付金额 FROM 员工工资结算表 WHERE 编号 = ?", {number}).toDouble(), payable);
    QCOMPARE(t->scalar("SELECT 结算金额 FROM 员工工资结算表 WHERE 编号 = ?", {number}).toDouble(), amount);
    QCOMPARE(fx::debtOf(t.db(), "YG001"), left);
}

// A second 张三 of his trade registered without a site: settled by name
// alone, the settlement is refused naming the way out; the form offers
// both by number, and the one chosen is settled, his own debt withheld.
// A number that is not of the person named is refused.
void WageSettlementStoreTest::namesakesAreSettledByTheNumberChosen()
{
    TestDb t;
    setUpPeople(t.db());
    lend(t.db(), 300);
    fx::addEmployee(t.db(), "YG009", kPerson, {}, 50);
    const common::Session session = fx::user();
    WageSettlementStore store(t.db(), session);
    for (int day = 1; day <= 4; ++day)
        addAttendance(t.db(), QDate(2024, 3, day), 1);
    const std::vector<employees::SettlementPerson> people = store.people(fx::kSite, fx::kTrade);
    QCOMPARE(int(people.size()), 2);
    QVERIFY(people[0].namesake && people[1].namesake);
    QCOMPARE(people[0].number, QStringLiteral("YG001"));

    QCOMPARE(store.save(settlement()).refusal.message,
             employees::kSeveralEmployees.arg(fx::kSite, fx::kTrade, kPerson));
    WageSettlement other = settlement();
    other.employee = QStringLiteral("YG002");   // the namesake of another site
    QCOMPARE(store.save(other).refusal.message, WageSettlementStore::kNotThatEmployee.arg("YG002", fx::kTrade, kPerson));
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 员工工资结算表").toInt(), 0);

    WageSettlement chosen = settlement();
    chosen.employee = QStringLiteral("YG001");
    const QString number = saved(store, chosen);
    QCOMPARE(t->scalar("SELECT 员工编号 FROM 员工工资结算表 WHERE 编号 = ?", {number}).toString(), QStringLiteral("YG001"));
    QCOMPARE(t->scalar("SELECT 欠款金额 FROM 员工工资结算表 WHERE 编号 = ?", {number}).toDouble(), 300.0);
    QCOMPARE(fx::debtOf(t.db(), "YG001"), 0.0);
    QCOMPARE(fx::debtOf(t.db(), "YG009"), 50.0);
}

// 张三（YG001） has a namesake at another site; 钱七 has none. What
// shows them tells 张三 by his number and 钱七 by his name: the memos of
// his slip and his settlement, the settlement's voucher, and the settlement
// shown again, which is his again by that number.
void WageSettlementStoreTest::namesakesAreNamedByNumberWhereTheyShow()
{
    TestDb t;
    setUpPeople(t.db());
    fx::addEmployee(t.db(), "YG003", QStringLiteral("钱七"), fx::kSite);
    for (int day = 1; day <= 4; ++day) {
        addAttendance(t.db(), QDate(2024, 3, day), 1);
        t->exec("INSERT INTO 员工考勤表(日期, 年, 月, 日, 工地名称, 部门, 姓名, 出勤, 加班, 员工编号) "
                "VALUES (?, 2024, 3, ?, ?, ?, '钱七', 1, 0, 'YG003')",
                {QDate(2024, 3, day), day, fx::kSite, fx::kTrade});
    }
    t->exec("UPDATE 员工表 SET 基本工资 = 100, 工资类型 = '日工资' WHERE 编号 = 'YG003'");
    const common::Session session = fx::user();
    employees::WageSlip slip;
    slip.date = QStringLiteral("2024-03-02");
    slip.amount = QStringLiteral("100");
    slip.person = kPerson;
    slip.way = QStringLiteral("现金");
    slip.department = fx::kTrade;
    slip.site = fx::kSite;
    slip.year = QStringLiteral("2024");
    slip.month = QStringLiteral("3");
    QVERIFY(employees::WageSlipStore(t.db(), session).save(slip).saved());
    WageSettlementStore store(t.db(), session);
    const QString his = saved(store, settlement());
    WageSettlement other = settlement();
    other.person = QStringLiteral("钱七");
    const QString other7 = saved(store, other);

    QCOMPARE(common::ledgerRows(t.db(), slip.number).at(0).memo, QStringLiteral("员工张三（YG001）付工资(现金)"));
    QCOMPARE(common::ledgerRows(t.db(), his).at(0).memo, QStringLiteral("员工张三（YG001）工资结算(现金)"));
    QCOMPARE(common::ledgerRows(t.db(), other7).at(0).memo, QStringLiteral("员工钱七工资结算(现金)"));
    const QString voucher = store.fillVoucherTable(his);
    QCOMPARE(t->scalar(QStringLiteral("SELECT 姓名 FROM %1").arg(voucher)).toString(), QStringLiteral("张三（YG001）"));

    const employees::WageSettlement shown = store.shown(his)->settlement;
    QCOMPARE(shown.person + u'|' + shown.employee, QStringLiteral("张三|YG001"));
    QVERIFY(store.save(shown).saved());
    QCOMPARE(store.shown(other7)->settlement.employee, QString());
}

// Without a rule, 应付金额 is typed, and one below nothing is no figure.
void WageSettlementStoreTest::typedPayableBelowNothingIsRefused()
{
    TestDb t;
    setUpPeople(t.db());
    setWage(t.db(), 0, QStringLiteral("计件"));
    const common::Session session = fx::user();
    WageSettlementStore store(t.db(), session);
    WageSettlement typed = settlement();
    typed.payable = QStringLiteral("-400");
    const common::SaveOutcome refused = store.save(typed);
    QCOMPARE(refused.refusal.message, WageSettlementStore::kNotANumber.arg("应付金额"));
    QCOMPARE(refused.refusal.field, employees::settlement_field::kPayable);
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 员工工资结算表").toInt(), 0);
}

void WageSettlementStoreTest::noAttendanceKeepsTypedDays()
{
    TestDb t;
    setUpPeople(t.db());
    const common::Session session = fx::user();
    WageSettlementStore store(t.db(), session);
    WageSettlement s = settlement();
    s.days = QStringLiteral("3");
    const employees::SettlementFigures f = store.figures(s);
    QVERIFY(!f.attendanceFound);
    QCOMPARE(f.days, 3.0);
    QCOMPARE(f.payable, 300.0);
    // A name that is no employee of the site and trade is said, naming the person.
    s.person = QStringLiteral("王五");
    QVERIFY_THROWS_EXCEPTION(common::Refused, store.figures(s));
}

// What the fields say of the computed figures is not what is stored.
void WageSettlementStoreTest::staleFieldsIgnoredAtSave()
{
    TestDb t;
    setUpPeople(t.db());
    addAttendance(t.db(), QDate(2024, 3, 5), 10);
    lend(t.db(), 200);
    const common::Session session = fx::user();
    WageSettlementStore store(t.db(), session);
    WageSettlement s = settlement();
    s.baseWage = "500";
    s.debt = "0";
    s.days = "30";
    s.payable = "99999";
    s.paid = "1";
    s.amount = "88888";
    s.capitals = "捌万";
    s.deduction = "100";
    const QString number = saved(store, s);
    const platform::Rows rows = t->query(QStringLiteral("SELECT 基本工资, 欠款金额, 出勤天数, 应付金额, 已付金额, 结算金额, 大写 "
                                                        "FROM 员工工资结算表 WHERE 编号 = ?"),
                                         {number});
    QCOMPARE(rows.at(0, 0).toDouble(), 100.0);
    QCOMPARE(rows.at(0, 1).toDouble(), 200.0);
    QCOMPARE(rows.at(0, 2).toDouble(), 10.0);
    QCOMPARE(rows.at(0, 3).toDouble(), 800.0);
    QCOMPARE(rows.at(0, 4).toDouble(), 0.0);
    QCOMPARE(rows.at(0, 5).toDouble(), 700.0);
    QCOMPARE(platform::textOf(rows.at(0, 6)), QStringLiteral("柒佰元整"));
    QCOMPARE(common::ledgerRows(t.db(), number).at(0).moneyOut, 700.0);
    // Shown and saved again, it is not settled against its own debt.
    QVERIFY(store.save(stored(store, number)).saved());
    QCOMPARE(t->scalar("SELECT 欠款金额 FROM 员工工资结算表").toDouble(), 200.0);
    QCOMPARE(fx::debtOf(t.db(), "YG001"), 0.0);
}

void WageSettlementStoreTest::saveTakesEffectAtItsLevel_data()
{
    QTest::addColumn<int>("firstLevel");    // -1: no level row
    QTest::addColumn<int>("resaveLevel");   // -1: no second save
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<int>("ledgerRows");
    QTest::addColumn<double>("debt");       // stored, after 300 was lent
    const QStringList effective = {"", "", "", "", "1", "0"};
    QTest::newRow("no level row") << -1 << -1 << effective << 1 << 0.0;
    QTest::newRow("level 2 waits") << 2 << -1 << QStringList{"未审核", "", "未审核", "", "0", "2"} << 0 << 300.0;
    QTest::newRow("re-saved at 0") << 0 << 0 << effective << 1 << 0.0;
    QTest::newRow("level raised") << 0 << 1 << QStringList{"未审核", "", "未审核", "", "0", "1"} << 0 << 300.0;
    QTest::newRow("level lowered") << 1 << 0 << QStringList{"未审核", "", "未审核", "", "1", "0"} << 1 << 0.0;
}

void WageSettlementStoreTest::saveTakesEffectAtItsLevel()
{
    QFETCH(int, firstLevel);
    QFETCH(int, resaveLevel);
    QFETCH(QStringList, columns);
    QFETCH(int, ledgerRows);
    QFETCH(double, debt);
    TestDb t;
    setUpPeople(t.db());
    addAttendance(t.db(), QDate(2024, 3, 5), 10);
    lend(t.db(), 300);
    if (firstLevel >= 0)
        setLevel(t.db(), firstLevel);
    const common::Session session = fx::user();
    WageSettlementStore store(t.db(), session);
    WageSettlement s = settlement();
    s.way = QStringLiteral("支票");
    s.bank = QStringLiteral("工商银行");
    s.account = QStringLiteral("6222");
    const common::SaveOutcome outcome = store.save(s);
    QVERIFY2(outcome.saved(), qPrintable(outcome.refusal.message));
    const QString number = outcome.number;
    QVERIFY(number.startsWith("GzJ" + t->serverToday().toString("yyMMdd")));
    QCOMPARE(t->scalar("SELECT 经办人 FROM 员工工资结算表").toString(), kPerson);
    if (resaveLevel >= 0) {
        setLevel(t.db(), resaveLevel);
        WageSettlement again = stored(store, number);
        again.deduction = QStringLiteral("50");
        QCOMPARE(saved(store, again), number);
    }
    QCOMPARE(reviewColumns(t.db(), number), columns);
    QCOMPARE(fx::debtOf(t.db(), "YG001"), debt);
    const std::vector<common::FundFlowRow> ledger = common::ledgerRows(t.db(), number);
    QCOMPARE(int(ledger.size()), ledgerRows);
    if (ledgerRows == 1) {
        // His namesake of the other site tells him by his number.
        QCOMPARE(ledger[0].memo, QStringLiteral("员工张三（YG001）工资结算(支票)"));
        QCOMPARE(ledger[0].date, QDate(2024, 3, 31));
        QCOMPARE(ledger[0].moneyOut, resaveLevel >= 0 ? 650.0 : 700.0);
        QCOMPARE(ledger[0].moneyIn, 0.0);
        QCOMPARE(ledger[0].way, QStringLiteral("支票"));
        QCOMPARE(ledger[0].bankAccount, QStringLiteral("6222"));
        QCOMPARE(ledger[0].site, fx::kSite);
    }
}

void WageSettlementStoreTest::refusesBadEntries_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::newRow("no site") << "site" << "" << WageSettlementStore::kEmptyField.arg("工地名称");
    QTest::newRow("no department") << "department" << " " << WageSettlementStore::kEmptyField.arg("部门");
    QTest::newRow("no date") << "date" << "" << WageSettlementStore::kEmptyField.arg("结算日期");
    QTest::newRow("bad date") << "date" << "2024-02-30" << WageSettlementStore::kBadDate;
    QTest::newRow("no way") << "way" << "" << WageSettlementStore::kEmptyField.arg("付款方式");
    QTest::newRow("cheque without bank") << "bank" << "无" << WageSettlementStore::kNoBank;
    QTest::newRow("remark of 61") << "remark" << QString(61, u'备') << WageSettlementStore::kRemarkTooLong;
    QTest::newRow("negative deduction") << "deduction" << "-5" << WageSettlementStore::kNotANumber.arg("结算扣款");
    QTest::newRow("site outside the user's") << "site" << fx::kForeignSite << common::kSiteOutOfScope;
    QTest::newRow("nobody of that name") << "person" << "王五"
                                         << employees::kNoSuchEmployee.arg(fx::kSite, fx::kTrade, "王五");
}

void WageSettlementStoreTest::refusesBadEntries()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    TestDb t;
    setUpPeople(t.db());
    fx::addEmployee(t.db(), "YG003", kPerson, fx::kForeignSite);
    const common::Session session = fx::user();
    WageSettlementStore store(t.db(), session);
    WageSettlement s = settlement();
    s.way = QStringLiteral("支票");
    s.bank = QStringLiteral("工商银行");
    s.account = QStringLiteral("6222");
    // Two days typed: it pays something, so it needs its way.
    s.days = QStringLiteral("2");
    if (field == "site") s.site = value;
    if (field == "department") s.department = value;
    if (field == "person") s.person = value;
    if (field == "date") s.date = value;
    if (field == "way") s.way = value;
    if (field == "bank") s.bank = value;
    if (field == "remark") s.remark = value;
    if (field == "deduction") s.deduction = value;
    const common::SaveOutcome outcome = store.save(s);
    QCOMPARE(outcome.status, common::SaveOutcome::Status::Refused);
    QCOMPARE(outcome.refusal.message, message);
    QCOMPARE(outcome.refusal.field, field);
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 员工工资结算表").toInt(), 0);
    // A remark of exactly 60 characters passes.
    s = settlement();
    s.remark = QString(60, u'备');
    QVERIFY(store.save(s).saved());
}

void WageSettlementStoreTest::failedLedgerInsertStoresNothing()
{
    TestDb t;
    setUpPeople(t.db());
    addAttendance(t.db(), QDate(2024, 3, 5), 10);
    lend(t.db(), 300);
    const common::Session session = fx::user();
    WageSettlementStore store(t.db(), session);
    blockWrites(t.db(), "资金流水表", "INSERT");
    QCOMPARE(store.save(settlement()).status, common::SaveOutcome::Status::Failed);
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 员工工资结算表").toInt(), 0);
    QCOMPARE(fx::debtOf(t.db(), "YG001"), 300.0);
}

void WageSettlementStoreTest::concurrentNumbersAreDistinct()
{
    TestDb t;
    setUpPeople(t.db());
    const common::Session session = fx::user();
    QStringList numbers[3];
    const QStringList failures = runWorkstations(t, 3, [&](Db& db, int index) {
        WageSettlementStore store(db, session);
        for (int i = 0; i < 3; ++i) {
            WageSettlement s = settlement();
            s.days = QStringLiteral("1");
            const common::SaveOutcome outcome = store.save(s);
            if (!outcome.saved())
                throw platform::DbError(outcome.refusal.message);
            numbers[index] << outcome.number;
        }
    });
    QCOMPARE(failures, QStringList(3));
    const QStringList all = numbers[0] + numbers[1] + numbers[2];
    QCOMPARE(QSet<QString>(all.begin(), all.end()).size(), 9);
}

// The pass lowers the one employee by what the settlement recorded, and the
// undo gives that back: a loan taken in between survives both.
void WageSettlementStoreTest::passAndUndoMoveTheDebtByTheRecordedAmount()
{
    TestDb t;
    setUpPeople(t.db());
    addAttendance(t.db(), QDate(2024, 3, 5), 10);
    lend(t.db(), 300);
    setLevel(t.db(), 1);
    const common::Session session = fx::user();
    WageSettlementStore store(t.db(), session);
    const QString number = saved(store, settlement());
    QCOMPARE(t->scalar("SELECT 欠款金额 FROM 员工工资结算表").toDouble(), 300.0);
    lend(t.db(), 100, QStringLiteral("JK240101002"));
    QCOMPARE(fx::debtOf(t.db(), "YG001"), 400.0);
    QVERIFY(store.review(number, 1, ReviewDecision::Pass, {}).ok);
    QCOMPARE(fx::debtOf(t.db(), "YG001"), 100.0);
    QCOMPARE(fx::debtOf(t.db(), "YG002"), 0.0);
    QCOMPARE(fx::ledgerRowCount(t.db(), number), 1);
    QVERIFY(store.review(number, 1, ReviewDecision::Undo, {}).ok);
    QCOMPARE(fx::debtOf(t.db(), "YG001"), 400.0);
    QCOMPARE(fx::ledgerRowCount(t.db(), number), 0);
}

void WageSettlementStoreTest::reviewTransitions_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QStringList>("steps");     // "pass1", "reject2", "undo1"
    QTest::addColumn<QString>("refusal");       // of the last step; "" none
    QTest::addColumn<QStringList>("columns");   // 审核状态, 审核人, 审核状态2, 审核人2, 状态, 级别
    QTest::addColumn<double>("debt");
    QTest::addColumn<int>("ledgerRows");
    const QString r = QStringLiteral("审核员");
    QTest::newRow("1: pass") << 1 << QStringList{"pass1"} << "" << QStringList{"通过", r, "未审核", "", "1", "1"} << 0.0 << 1;
    QTest::newRow("1: reject") << 1 << QStringList{"reject1"} << "" << QStringList{"未通过", r, "未审核", "", "0", "1"}
                               << 300.0 << 0;
    QTest::newRow("1: pass, undo") << 1 << QStringList{"pass1", "undo1"} << ""
                                   << QStringList{"未审核", "", "未审核", "", "0", "1"} << 300.0 << 0;
    QTest::newRow("2: pass first") << 2 << QStringList{"pass1"} << "" << QStringList{"通过", r, "未审核", "", "0", "2"}
                                   << 300.0 << 0;
    QTest::newRow("2: pass both") << 2 << QStringList{"pass1", "pass2"} << "" << QStringList{"通过", r, "通过", r, "1", "2"}
                                  << 0.0 << 1;
    QTest::newRow("2: reject second marks both") << 2 << QStringList{"pass1", "reject2"} << ""
                                                 << QStringList{"未通过", r, "未通过", r, "0", "2"} << 300.0 << 0;
    QTest::newRow("2: undo first") << 2 << QStringList{"pass1", "undo1"} << ""
                                   << QStringList{"未审核", "", "未审核", "", "0", "2"} << 300.0 << 0;
    QTest::newRow("2: undo second resets both") << 2 << QStringList{"pass1", "pass2", "undo2"} << ""
                                                << QStringList{"未审核", "", "未审核", "", "0", "2"} << 300.0 << 0;
    QTest::newRow("2: undo first after second") << 2 << QStringList{"pass1", "pass2", "undo1"}
                                                << WageSettlementStore::kSecondLevelPassed
                                                << QStringList{"通过", r, "通过", r, "1", "2"} << 0.0 << 1;
    QTest::newRow("1: second level") << 1 << QStringList{"pass2"} << review::kStateChangedRefusal
                                     << QStringList{"未审核", "", "未审核", "", "0", "1"} << 300.0 << 0;
}

void WageSettlementStoreTest::reviewTransitions()
{
    QFETCH(int, level);
    QFETCH(QStringList, steps);
    QFETCH(QString, refusal);
    QFETCH(QStringList, columns);
    QFETCH(double, debt);
    QFETCH(int, ledgerRows);
    TestDb t;
    setUpPeople(t.db());
    addAttendance(t.db(), QDate(2024, 3, 5), 10);
    lend(t.db(), 300);
    setLevel(t.db(), level);
    const common::Session session = fx::user();
    const common::Session reviewer = fx::user(QStringLiteral("审核员"), QStringLiteral("9"));
    const QString number = saved(*std::make_unique<WageSettlementStore>(t.db(), session), settlement());
    WageSettlementStore store(t.db(), reviewer);
    common::WriteOutcome last = common::WriteOutcome::done();
    for (const QString& step : steps) {
        const ReviewDecision decision = step.startsWith("pass")     ? ReviewDecision::Pass
                                        : step.startsWith("reject") ? ReviewDecision::Reject
                                                                    : ReviewDecision::Undo;
        last = store.review(number, step.right(1).toInt(), decision, QStringLiteral("意见"));
    }
    QCOMPARE(last.refusal.message, refusal);
    QCOMPARE(reviewColumns(t.db(), number), columns);
    QCOMPARE(fx::debtOf(t.db(), "YG001"), debt);
    QCOMPARE(fx::ledgerRowCount(t.db(), number), ledgerRows);
}

// Two reviewers pass the same settlement at once: one ledger row, one
// debt change.
void WageSettlementStoreTest::doublePassAppliesOnce()
{
    TestDb t;
    setUpPeople(t.db());
    addAttendance(t.db(), QDate(2024, 3, 5), 10);
    lend(t.db(), 300);
    setLevel(t.db(), 1);
    const common::Session session = fx::user();
    const QString number = saved(*std::make_unique<WageSettlementStore>(t.db(), session), settlement());
    QStringList refusals(2);
    const QStringList failures = runWorkstations(t, 2, [&](Db& db, int index) {
        refusals[index] = WageSettlementStore(db, session).review(number, 1, ReviewDecision::Pass, {}).refusal.message;
    });
    QCOMPARE(failures, QStringList(2));
    QCOMPARE(refusals.count(QString()), 1);
    QCOMPARE(refusals.count(review::kStateChangedRefusal), 1);
    QCOMPARE(fx::debtOf(t.db(), "YG001"), 0.0);
    QCOMPARE(fx::ledgerRowCount(t.db(), number), 1);
}

namespace {

// Two settlements of his waiting at level 1, March's and April's, each
// withholding the 300 he owes.
QStringList twoSettlementsOfOneDebt(Db& db, const common::Session& maker)
{
    setUpPeople(db);
    addAttendance(db, QDate(2024, 3, 5), 10);
    addAttendance(db, QDate(2024, 4, 5), 10);
    lend(db, 300);
    setLevel(db, 1);
    WageSettlementStore store(db, maker);
    const QStringList numbers = {saved(store, settlement()), saved(store, settlement(QStringLiteral("2024-04-30")))};
    for (const QString& number : numbers)
        if (db.scalar(QStringLiteral("SELECT 欠款金额 FROM 员工工资结算表 WHERE 编号 = ?"), {number}).toDouble() != 300)
            qFatal("the settlement does not withhold the debt");
    return numbers;
}

} // namespace

// The first pass withholds the debt; the second finds it gone and is
// refused until it is saved again against what he owes now.
void WageSettlementStoreTest::secondSettlementOfOneDebtIsRefused()
{
    TestDb t;
    const common::Session session = fx::user();
    const QStringList numbers = twoSettlementsOfOneDebt(t.db(), session);
    WageSettlementStore store(t.db(), session);
    QVERIFY(store.review(numbers[0], 1, ReviewDecision::Pass, {}).ok);
    QCOMPARE(fx::debtOf(t.db(), "YG001"), 0.0);
    const common::WriteOutcome second = store.review(numbers[1], 1, ReviewDecision::Pass, {});
    // April withheld 300 when, March's pass standing, he owed nothing.
    QCOMPARE(second.refusal.message, employees::kWithheldOverDebt.arg(numbers[1], QStringLiteral("300"), QStringLiteral("0")));
    QCOMPARE(fx::debtOf(t.db(), "YG001"), 0.0);
    QCOMPARE(fx::ledgerRowCount(t.db(), numbers[1]), 0);
    QCOMPARE(reviewColumns(t.db(), numbers[1]).at(0), review::kNotReviewed);

    QVERIFY(store.save(stored(store, numbers[1])).saved());
    QCOMPARE(t->scalar("SELECT 欠款金额 FROM 员工工资结算表 WHERE 编号 = ?", {numbers[1]}).toDouble(), 0.0);
    QVERIFY(store.review(numbers[1], 1, ReviewDecision::Pass, {}).ok);
    QCOMPARE(fx::debtOf(t.db(), "YG001"), 0.0);
}

// Two reviewers pass the two at the same moment: the employee's lock lets
// one withhold the debt, the other is refused. Whichever passes first,
// April, dated after March, is the one that withheld what he no longer
// owed then.
void WageSettlementStoreTest::twoReviewersPassTwoSettlementsOfOneDebt()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("several workstations share a PostgreSQL server");
    TestDb t;
    const common::Session session = fx::user();
    const QStringList numbers = twoSettlementsOfOneDebt(t.db(), session);
    QStringList refusals(2);
    const QStringList failures = runWorkstations(t, 2, [&](Db& db, int index) {
        refusals[index] = WageSettlementStore(db, session).review(numbers[index], 1, ReviewDecision::Pass, {}).refusal.message;
    });
    QCOMPARE(failures, QStringList(2));
    QCOMPARE(refusals.count(QString()), 1);
    QCOMPARE(refusals.count(employees::kWithheldOverDebt.arg(numbers[1], QStringLiteral("300"), QStringLiteral("0"))), 1);
    QCOMPARE(fx::debtOf(t.db(), "YG001"), 0.0);
    QCOMPARE(fx::ledgerRowCount(t.db(), numbers[0]) + fx::ledgerRowCount(t.db(), numbers[1]), 1);
}

void WageSettlementStoreTest::rights_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("canChange");
    QTest::addColumn<bool>("canPrint");
    for (const char* who : {"maker", "other", "superuser"}) {
        const bool mine = QString::fromUtf8(who) != "other";
        QTest::addRow("%s, effective", who) << who << "effective" << mine << true;
        QTest::addRow("%s, waiting", who) << who << "waiting" << mine << false;
        QTest::addRow("%s, rejected", who) << who << "rejected" << mine << false;
        QTest::addRow("%s, first of two passed", who) << who << "first passed" << false << false;
        QTest::addRow("%s, passed", who) << who << "passed" << false << true;
    }
}

// What the form offers is what the store then does.
void WageSettlementStoreTest::rights()
{
    QFETCH(QString, who);
    QFETCH(QString, state);
    QFETCH(bool, canChange);
    QFETCH(bool, canPrint);
    TestDb t;
    setUpPeople(t.db());
    addAttendance(t.db(), QDate(2024, 3, 5), 10);
    const common::Session maker = fx::user();
    setLevel(t.db(), state == "effective" ? 0 : state == "first passed" ? 2 : 1);
    const QString number = saved(*std::make_unique<WageSettlementStore>(t.db(), maker), settlement());
    const common::Session superuser = fx::superuser();
    WageSettlementStore reviewing(t.db(), superuser);
    if (state == "rejected")
        QVERIFY(reviewing.review(number, 1, ReviewDecision::Reject, {}).ok);
    if (state == "passed" || state == "first passed")
        QVERIFY(reviewing.review(number, 1, ReviewDecision::Pass, {}).ok);
    const common::Session session = who == "maker" ? maker : who == "other" ? fx::user("李四", "8") : superuser;
    WageSettlementStore store(t.db(), session);
    const employees::ShownSettlement shown = *store.shown(number);
    QCOMPARE(shown.canChange, canChange);
    QCOMPARE(shown.canPrint, canPrint);
    bool printed = true;
    try {
        const QString table = store.fillVoucherTable(number);
        QCOMPARE(t->scalar(QStringLiteral("SELECT 编号 FROM %1").arg(table)).toString(), number);
    } catch (const common::Refused&) {
        printed = false;
    }
    QCOMPARE(printed, canPrint);
    WageSettlement edit = shown.settlement;
    edit.deduction = "60";
    QCOMPARE(store.save(edit).saved(), canChange);
    QCOMPARE(store.remove(number, store.shown(number)->settlement.version).ok, canChange);
}

// A delete gives the effect back with the row, or changes nothing.
void WageSettlementStoreTest::deleteIsAtomic()
{
    TestDb t;
    setUpPeople(t.db());
    addAttendance(t.db(), QDate(2024, 3, 5), 10);
    lend(t.db(), 300);
    const common::Session session = fx::user();
    WageSettlementStore store(t.db(), session);
    const QString first = saved(store, settlement());
    QCOMPARE(fx::debtOf(t.db(), "YG001"), 0.0);
    QVERIFY(store.remove(first, stored(store, first).version).ok);
    QCOMPARE(fx::debtOf(t.db(), "YG001"), 300.0);
    QCOMPARE(fx::ledgerRowCount(t.db(), first), 0);
    const QString number = saved(store, settlement());
    const QString version = stored(store, number).version;
    blockWrites(t.db(), "资金流水表", "DELETE");
    QCOMPARE(store.remove(number, version).ok, false);
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 员工工资结算表").toInt(), 1);
    QCOMPARE(fx::ledgerRowCount(t.db(), number), 1);
    QCOMPARE(fx::debtOf(t.db(), "YG001"), 0.0);
}

QUARROW_TEST(WageSettlementStoreTest)
#include "wage_settlement_store_test.moc"
