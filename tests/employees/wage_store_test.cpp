/*
 * Checks what pay is proposed to an employee, and what saving, reviewing and deleting a wage slip
 * does to his debt and to the cash ledger. A store test first writes sites, an employee and his
 * recorded days, then drives the store as a register window would: fill a slip of text fields,
 * save it, answer a question if one comes back, and load it again before the next change. Results
 * are checked both in what the store returns and in the stored rows. Order matters: a review level
 * must be set before the save it is meant for, and a slip must be reloaded after a save or a
 * decision, because an outdated version is refused. The pay rules and the amounts in capitals are
 * plain functions, tested by tables of cases.
 */
#include "employees/wage_store.h"
#include "employees/wage_sheet_store.h"
#include "employees/employee_debt.h"

#include "common/chinese_amount.h"
#include "common/fund_ledger.h"
#include "common/number_format.h"
#include "common/write_scope.h"
#include "employee_fixtures.h"
#include "employees/wage_rules.h"
#include "test_db.h"
#include "test_registry.h"
#include "workstations.h"

#include <QSet>
#include <QTest>

using employees::WageSlip;
using employees::WageSlipStore;
using platform::Db;
namespace fx = employee_fixtures;

namespace {

// Besides being the person paid, this is the name the tests expect as 经办人 when fx::user() saves a
// slip, so a change here must be matched in the fixtures.
const QString kPayee = QStringLiteral("张三");

// The default amount agrees with the other fields: 22 days × 150 = 3300, plus 100 bonus, less 500
// withheld and 50 deducted, gives 2850. Tests that pass another amount keep those fields unless
// they overwrite them, so a slip of "1" still withholds 500.
WageSlip wageSlip(const QString& amount = QStringLiteral("2850"))
{
    WageSlip s;
    s.date = QStringLiteral("2024-03-31");
    s.amount = amount;
    s.person = kPayee;
    s.way = QStringLiteral("现金");
    s.department = fx::kTrade;
    s.site = fx::kSite;
    // The month being paid is held apart from the slip's date. Tests move the slip to another
    // month by changing this pair, and the date may stay in March.
    s.year = QStringLiteral("2024");
    s.month = QStringLiteral("3");
    s.baseWage = QStringLiteral("150");
    s.days = QStringLiteral("22");
    s.bonus = QStringLiteral("100");
    s.repayment = QStringLiteral("500");
    s.deductions = QStringLiteral("50");
    return s;
}

// Deleting first lets a test call this again for the same site, as the edit step of
// saveAtTheSitesLevel does, and still leaves one level in force.
void setWageLevel(Db& db, const QString& site, int level)
{
    db.exec(QStringLiteral("DELETE FROM 功能审核级别表 WHERE 工地名称 = ? AND 功能名称 = '员工工资'"), {site});
    db.exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, '员工工资', ?)"), {site, level});
}

// Saves and answers the question about an earlier slip of the month with Yes.
WageSlip savedSlip(WageSlipStore& store, WageSlip s)
{
    // One id covers both reasons for asking, an earlier payment of the month and a month with no
    // day recorded. That is why savedSlip also gets the April slip of
    // secondSlipOfTheMonthAsksFirst through, though its question is the one about attendance.
    common::Answers yes;
    yes.answered = true;
    yes.yes.insert(WageSlipStore::kPaidBeforeQuestion);
    const common::SaveOutcome outcome = store.save(s, yes);
    // qFatal ends the whole run. QVERIFY would not do here: on failure it returns from the
    // function it stands in without a value, and this one has to return a slip.
    if (!outcome.saved())
        qFatal("save refused: %s", qPrintable(outcome.refusal.message));
    // The store writes the new row id and number into this local copy, so a caller that needs them
    // must take the returned slip and not the one it passed in.
    return s;
}

// The slip as stored, ready for its next save or delete.
WageSlip storedSlip(WageSlipStore& store, qint64 rowId)
{
    const std::optional<employees::ShownWageSlip> shown = store.shown(rowId);
    if (!shown)
        qFatal("slip not stored");
    return shown->slip;
}

// The order of the returned texts is the order of the "columns" lists in saveAtTheSitesLevel_data:
// both review states, 状态, 级别, reviewer. Change the two together. The row must exist, since row 0
// is read directly.
QStringList slipReviewColumns(Db& db, qint64 rowId)
{
    const platform::Rows rows =
        db.query(QStringLiteral("SELECT 审核状态, 审核状态2, 状态, 级别, 审核人 FROM 工资表 WHERE 行ID = ?"), {rowId});
    return {platform::textOf(rows.at(0, 0)), platform::textOf(rows.at(0, 1)), rows.at(0, 2).toString(),
            rows.at(0, 3).toString(), platform::textOf(rows.at(0, 4))};
}

// The step counts from 1: a site at level 2 needs step 1 passed before step 2 is decided, as the
// rights test does. A rejection carries a reason text, a pass an empty one.
void decideSlip(Db& db, const QString& number, int step, bool pass)
{
    // As the review windows decide: through the store, which marks what
    // the decision changes.
    const common::Session reviewer = fx::superuser();
    const common::WriteOutcome decided = employees::WageSheetStore(db, reviewer)
                                             .review(number, step, pass ? review::ReviewDecision::Pass
                                                                        : review::ReviewDecision::Reject,
                                                     pass ? QString() : QStringLiteral("重算"));
    if (!decided.ok)
        qFatal("decision refused: %s", qPrintable(decided.refusal.message));
}

// Pass attended = false when a test writes its own attendance. Otherwise March 2024 holds 31 full
// days, worth 31 × 150 = 4650, and a default slip covers 22 of them.
void setUpWagePeople(Db& db, bool attended = true)
{
    fx::addSites(db);
    fx::addEmployee(db, "YG001", kPayee, fx::kSite);
    // He owes enough for every slip here to withhold its 500.
    db.exec(QStringLiteral("UPDATE 员工表 SET 基本工资 = 150, 工资类型 = '日工资', 欠款金额 = 5000 WHERE 编号 = 'YG001'"));
    // He worked every day of March 2024: a slip of his for March pays days
    // recorded, and its 22 days leave the month unpaid in part.
    for (int day = 1; attended && day <= 31; ++day)
        db.exec(QStringLiteral("INSERT INTO 员工考勤表(日期, 年, 月, 日, 工地名称, 部门, 姓名, 出勤, 加班, 员工编号) "
                               "VALUES (?, 2024, 3, ?, ?, ?, ?, 1, 0, 'YG001')"),
                {QDate(2024, 3, day), day, fx::kSite, fx::kTrade, kPayee});
}

// The rows of a batch sheet: the sheet alone writes 工资类型.
void addWageSheet(Db& db, const QString& number, int lines = 2)
{
    // The count is tested before it is lowered. With lines = 1 the first pass sees 1 and inserts,
    // the second sees 0 and stops; with 2 both rows go in. The rows are written as effective (状态
    // 1, 级别 0) and name kPayee as 经办人, which lets the rights test show that even the maker of a
    // sheet may not change its rows through the slip store.
    for (const char* person : {"李四", "王五"}) {
        if (lines-- == 0)
            break;
        db.exec(QStringLiteral("INSERT INTO 工资表(工资编号, 日期, 姓名, 工地名称, 支取金额, 经办人, 工资类型, 状态, 级别) "
                               "VALUES (?, '2024-03-31', ?, ?, 100, ?, '月工资', 1, 0)"),
                {number, QString::fromUtf8(person), fx::kSite, kPayee});
    }
}

} // namespace

// The pay rules need no database.
class WageRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs slots by name: the one ending in _data fills a table, and the slot without
    // that ending runs once for each row of it. Renaming one without the other breaks the pair.
    void proposals_data();
    void proposals();
    void capitals_data();
    void capitals();
};

void WageRulesTest::proposals_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<double>("days");
    QTest::addColumn<double>("base");
    QTest::addColumn<double>("bonus");
    QTest::addColumn<double>("repayment");
    QTest::addColumn<double>("deductions");
    QTest::addColumn<QString>("pay");   // empty: nothing proposed
    // 22 × 150 + 100 − 500 − 50 = 2850, the same figures as the default slip above.
    QTest::newRow("daily, 22 days") << "日工资" << 22.0 << 150.0 << 100.0 << 500.0 << 50.0 << "2850";
    // Without its month no day of a monthly or yearly wage is known.
    QTest::newRow("monthly without its month") << "月工资" << 22.0 << 3000.0 << 0.0 << 0.0 << 200.0 << "";
    // The 300 days do not help: a yearly wage is priced from the month's record, which these rows
    // do not supply.
    QTest::newRow("yearly without its month") << "年工资" << 300.0 << 36000.0 << 0.0 << 0.0 << 0.0 << "";
    QTest::newRow("daily without days") << "日工资" << 0.0 << 150.0 << 100.0 << 0.0 << 0.0 << "";
    // With no wage type the base wage counts once, so the 22 days are ignored and 150 is proposed,
    // not 3300.
    QTest::newRow("no type chosen: once") << "" << 22.0 << 150.0 << 0.0 << 0.0 << 0.0 << "150";
    // Days may be fractions, since overtime adds parts of a day: 25.5 × 150 = 3825.
    QTest::newRow("half days") << "日工资" << 25.5 << 150.0 << 0.0 << 0.0 << 0.0 << "3825";
    // The proposal is not cut off at zero: 1 × 100 − 300 gives −200. Saving such an amount is
    // refused elsewhere, in refusesBadEntries.
    QTest::newRow("deductions beyond the pay") << "日工资" << 1.0 << 100.0 << 0.0 << 0.0 << 300.0 << "-200";
    // 3 × 0.1 + 0.2 has to come out as the text 0.5. Neither 0.1 nor 0.2 is exact in binary, so an
    // unrounded sum could show stray digits.
    QTest::newRow("no binary tail") << "日工资" << 3.0 << 0.1 << 0.2 << 0.0 << 0.0 << "0.5";
}

void WageRulesTest::proposals()
{
    QFETCH(QString, type);
    QFETCH(double, days);
    QFETCH(double, base);
    QFETCH(double, bonus);
    QFETCH(double, repayment);
    QFETCH(double, deductions);
    QFETCH(QString, pay);
    // The month's record is left out of the braces, and that is the very condition the monthly and
    // yearly rows test. secondSlipProposesOnlyWhatIsUnpaid covers the same function with the
    // record filled in.
    const std::optional<employees::SlipProposal> proposed =
        employees::proposedSlipPay({type, days, base, bonus, repayment, deductions});
    // No proposal becomes an empty text, which keeps it distinct from a proposed pay of zero,
    // printed as 0.
    QCOMPARE(proposed ? common::plainNumber(proposed->pay) : QString(), pay);
}

void WageRulesTest::capitals_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("capitals");
    QTest::newRow("whole") << 2850.0 << "贰仟捌佰伍拾元整";
    // A fraction is spelled digit by digit after 点 and not in 角 and 分: 2850.5 ends in 点伍, and 元整
    // still follows.
    QTest::newRow("fraction after 点") << 2850.5 << "贰仟捌佰伍拾点伍元整";
    QTest::newRow("negative") << -200.0 << "负贰佰元整";
}

void WageRulesTest::capitals()
{
    QFETCH(double, amount);
    QFETCH(QString, capitals);
    QCOMPARE(common::storedAmountInCapitals(amount), capitals);
}

// Each test here opens its own TestDb, so counts over a whole table, such as COUNT(*) FROM 工资表,
// speak of that test's slips alone and tests do not depend on the order they run in.
class WageSlipStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void presetsTakeTheSitesEmployee();
    void daysComeFromAttendance();
    void saveAtTheSitesLevel_data();
    void saveAtTheSitesLevel();
    void secondSlipOfTheMonthAsksFirst();
    void secondSlipProposesOnlyWhatIsUnpaid_data();
    void secondSlipProposesOnlyWhatIsUnpaid();
    void monthIsProposedWhatItsDaysEarn_data();
    void monthIsProposedWhatItsDaysEarn();
    void settlementAfterTheProposalsBooksNoDebt();
    void refusesBadEntries_data();
    void refusesBadEntries();
    void withholdingMovesTheOneDebt();
    void failedLedgerInsertStoresNothing();
    void numbersFollowTheDay();
    void concurrentNumbersAreDistinct();
    void rights_data();
    void rights();
    void deleteTakesItsLedgerRowAtomically();
    void saveAfterAPassSinceShownIsRefused();
    void listsKeepToTheUsersSites();
};

// A namesake at another site is someone else; a loan waiting for review is
// not yet owed.
void WageSlipStoreTest::presetsTakeTheSitesEmployee()
{
    // Two employees share one name: YG001 at the user's first site and YG002 at another, with a
    // different trade, wage and wage type. A lookup that went by name alone would mix up their
    // presets.
    TestDb t;
    setUpWagePeople(t.db());
    fx::addEmployee(t.db(), "YG002", kPayee, fx::kOtherSite, 0, QStringLiteral("瓦工"));
    t->exec("UPDATE 员工表 SET 基本工资 = 3000, 工资类型 = '月工资' WHERE 编号 = 'YG002'");
    // 状态 1 with 级别 0 is an effective loan, 状态 0 with 级别 1 one still waiting. These rows are
    // inserted by plain SQL, which is why the debts they cause are set by a separate UPDATE.
    const QString loan = "INSERT INTO 借款表(编号, 借款类别, 借款人, 借款金额, 工地名称, 状态, 级别) VALUES (?, '借出', ?, ?, ?, ?, ?)";
    t->exec(loan, {"JK1", kPayee, 1000, fx::kSite, 1, 0});
    t->exec(loan, {"JK2", kPayee, 500, fx::kSite, 0, 1});
    t->exec(loan, {"JK3", kPayee, 70, fx::kOtherSite, 1, 0});
    // What the effective ones raised; the waiting one has not.
    t->exec("UPDATE 员工表 SET 欠款金额 = CASE 编号 WHEN 'YG001' THEN 1000 ELSE 70 END");
    const common::Session session = fx::user();
    WageSlipStore store(t.db(), session);
    // The 200 is withheld before the presets are read, so that the debt shown is what remains
    // after slips and not the sum of the loans.
    WageSlip withheld = wageSlip();
    withheld.repayment = QStringLiteral("200");
    savedSlip(store, withheld);

    const auto here = store.presets(fx::kSite, kPayee);
    QVERIFY(here);
    QCOMPARE(here->department, fx::kTrade);
    QCOMPARE(here->baseWage, 150.0);
    QCOMPARE(here->wageType, employees::kDailyWage);
    // 1000 owed less 200 withheld leaves 800. The waiting loan of 500 must not appear, or this
    // would be 1300.
    QCOMPARE(here->openDebt, 800.0);
    const auto there = store.presets(fx::kOtherSite, kPayee);
    QVERIFY(there);
    QCOMPARE(there->department, QStringLiteral("瓦工"));
    QCOMPARE(there->wageType, employees::kMonthlyWage);
    QCOMPARE(there->openDebt, 70.0);
    // A site outside the user's gives no presets at all, in contrast to a preset with empty or
    // zero fields.
    QVERIFY(!store.presets(fx::kForeignSite, kPayee));
}

// Days are attendance plus overtime, summed for one site, trade, person and month. A combination
// with nothing recorded gives nullopt and not 0, so callers can tell an unrecorded month apart.
void WageSlipStoreTest::daysComeFromAttendance()
{
    TestDb t;
    setUpWagePeople(t.db(), false);
    const QString day = "INSERT INTO 员工考勤表(日期, 年, 月, 日, 工地名称, 部门, 姓名, 出勤, 加班) VALUES (?, 2024, 3, ?, ?, ?, ?, ?, ?)";
    // Twenty-two days of attendance 1, with half a day of overtime on the first seven: 22 + 7 ×
    // 0.5 = 25.5. The row for the 23rd belongs to another site; if it were counted the sum would
    // be 26.5.
    for (int d = 1; d <= 22; ++d)
        t->exec(day, {QDate(2024, 3, d), d, fx::kSite, fx::kTrade, kPayee, 1, d <= 7 ? 0.5 : 0.0});
    t->exec(day, {QDate(2024, 3, 23), 23, fx::kOtherSite, fx::kTrade, kPayee, 1, 0});
    const common::Session session = fx::user();
    WageSlipStore store(t.db(), session);
    QCOMPARE(store.attendanceDays(fx::kSite, fx::kTrade, kPayee, 2024, 3), std::optional<double>(25.5));
    QCOMPARE(store.attendanceDays(fx::kSite, fx::kTrade, kPayee, 2024, 4), std::nullopt);
    QCOMPARE(store.attendanceDays(fx::kSite, QStringLiteral("瓦工"), kPayee, 2024, 3), std::nullopt);
}

// Each row is a short history: save at one level, perhaps decide, perhaps save again at another
// level, then compare the final review columns and ledger. A slip has a ledger row just while it
// is effective.
void WageSlipStoreTest::saveAtTheSitesLevel_data()
{
    QTest::addColumn<int>("level");         // at the first save
    QTest::addColumn<QString>("decision");  // then: "reject1", "pass1", ""
    QTest::addColumn<int>("editLevel");     // the level at an edit; -1 no edit
    QTest::addColumn<QStringList>("columns");   // 审核状态, 审核状态2, 状态, 级别, 审核人
    QTest::addColumn<double>("ledger");     // the ledger row's 贷方金额; 0: no row
    const QStringList effective = {"", "", "1", "0", ""};
    QTest::newRow("level 0") << 0 << "" << -1 << effective << 2850.0;
    QTest::newRow("level 2") << 2 << "" << -1 << QStringList{"未审核", "未审核", "0", "2", ""} << 0.0;
    QTest::newRow("level-0 edit") << 0 << "" << 0 << effective << 3000.0;
    // Raising the level between two saves sends a slip that was already effective back to waiting,
    // so the ledger row of its first save has to go: 0 is expected here, not 3000.
    QTest::newRow("effective re-saved at level 1") << 0 << "" << 1 << QStringList{"未审核", "未审核", "0", "1", ""} << 0.0;
    // At level 0 the review states stay as they were.
    QTest::newRow("pending re-saved at level 0") << 1 << "" << 0 << QStringList{"未审核", "未审核", "1", "0", ""} << 3000.0;
    // Saving a rejected slip starts its review afresh, with both states back to 未审核, but the name
    // of the reviewer who rejected it stays in the row.
    QTest::newRow("rejected re-saved") << 1 << "reject1" << 1
                                       << QStringList{"未审核", "未审核", "0", "1", fx::superuser().personName} << 0.0;
    // The pass of the last required step makes the slip effective and books its 2850. 级别 stays 1,
    // unlike a slip saved at level 0, and the second review state is left untouched.
    QTest::newRow("last pass") << 1 << "pass1" << -1 << QStringList{"通过", "未审核", "1", "1", fx::superuser().personName}
                               << 2850.0;
}

void WageSlipStoreTest::saveAtTheSitesLevel()
{
    QFETCH(int, level);
    QFETCH(QString, decision);
    QFETCH(int, editLevel);
    QFETCH(QStringList, columns);
    QFETCH(double, ledger);
    TestDb t;
    setUpWagePeople(t.db());
    setWageLevel(t.db(), fx::kSite, level);
    const common::Session session = fx::user();
    WageSlipStore store(t.db(), session);
    WageSlip s = wageSlip();
    s.maker = QStringLiteral("别人");   // the maker is the logged-in user, whatever the screen says
    const common::SaveOutcome outcome = store.save(s);
    QVERIFY2(outcome.saved(), qPrintable(outcome.refusal.message));
    QCOMPARE(outcome.level, level);
    // The number is built from the server's current day and not from the slip's date, which is in
    // March 2024. The first slip of that day ends in 001.
    QCOMPARE(outcome.number, "GZ" + t->serverToday().toString("yyMMdd") + "001");
    QCOMPARE(s.number, outcome.number);
    if (!decision.isEmpty())
        decideSlip(t.db(), s.number, 1, decision.startsWith("pass"));
    if (editLevel >= 0) {
        setWageLevel(t.db(), fx::kSite, editLevel);
        // Loaded again because a decision may have changed the slip since the first save; editing
        // the old copy would then be refused as outdated. The reload also carries the row id, so
        // the save changes that row and adds none.
        WageSlip edit = storedSlip(store, s.rowId);
        edit.amount = QStringLiteral("3000");
        QVERIFY(store.save(edit).saved());
        QCOMPARE(edit.rowId, s.rowId);
    }
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 工资表").toInt(), 1);
    QCOMPARE(t->scalar("SELECT 经办人 FROM 工资表").toString(), kPayee);
    QCOMPARE(slipReviewColumns(t.db(), s.rowId), columns);
    const std::vector<common::FundFlowRow> rows = common::ledgerRows(t.db(), s.number);
    // A zero in the table stands for no ledger row at all, not for a row with a zero amount.
    QCOMPARE(int(rows.size()), ledger == 0 ? 0 : 1);
    if (ledger != 0) {
        QCOMPARE(rows[0].memo, QStringLiteral("员工张三付工资(现金)"));
        QCOMPARE(rows[0].moneyOut, ledger);
        QCOMPARE(rows[0].moneyIn, 0.0);
        QCOMPARE(rows[0].way, QStringLiteral("现金"));
        QCOMPARE(rows[0].site, fx::kSite);
        QCOMPARE(rows[0].date, QDate(2024, 3, 31));
        // The amount in capitals is stored beside the figure and has to follow an edit: after 2850
        // becomes 3000 this compares with the words for 3000.
        QCOMPARE(t->scalar("SELECT 大写 FROM 工资表").toString(), common::storedAmountInCapitals(ledger));
    }
}

// A second slip of his for the month is asked about, also once he has
// been renamed; his own slip changed is not.
void WageSlipStoreTest::secondSlipOfTheMonthAsksFirst()
{
    // With no decision in between, the first slip counts as paying part of March: 3300 of the 4650
    // earned, which leaves 1350 and makes the question the one for a month paid in part.
    TestDb t;
    setUpWagePeople(t.db());
    const common::Session session = fx::user();
    WageSlipStore store(t.db(), session);
    WageSlip first = wageSlip();
    QVERIFY(store.save(first).saved());
    // Changing that same slip asks nothing.
    WageSlip edit = storedSlip(store, first.rowId);
    QVERIFY(store.save(edit).saved());

    WageSlip second = wageSlip(QStringLiteral("100"));
    const common::SaveOutcome asked = store.save(second);
    QCOMPARE(asked.status, common::SaveOutcome::Status::NeedsAnswers);
    // The question is a result, not an error, and it stores nothing: the count below is still 1.
    // The caller saves the same slip again with the question's id among its yes answers.
    QCOMPARE(int(asked.questions.size()), 1);
    // What his 31 days earn, and what the first paid of it: drawn and
    // withheld, less its bonus, plus its deductions (2850 + 500 − 100 + 50).
    QCOMPARE(asked.questions[0].text,
             WageSlipStore::kPaidInPart.arg(kPayee, fx::kSite).arg(2024).arg(3).arg(employees::kMonthEarns.arg("31", "4650"), first.number, "3300"));
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 工资表").toInt(), 1);
    // "No" saves nothing (the window stops there); "Yes" saves the second.
    common::Answers yes;
    yes.answered = true;
    yes.yes.insert(asked.questions[0].id);
    QVERIFY(store.save(second, yes).saved());
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 工资表").toInt(), 2);
    // Another month is no second slip, but one without a day recorded.
    WageSlip april = wageSlip();
    april.month = QStringLiteral("4");
    const common::SaveOutcome notAttended = store.save(april);
    QCOMPARE(notAttended.status, common::SaveOutcome::Status::NeedsAnswers);
    QCOMPARE(notAttended.questions.front().text, WageSlipStore::kNotAttended.arg(kPayee, fx::kSite).arg(2024).arg(4));
    savedSlip(store, april);

    // Renamed since, he is still the one those slips paid.
    t->exec("UPDATE 员工表 SET 姓名 = '张叁' WHERE 编号 = 'YG001'");
    // The rename touched the employee's row alone, in plain SQL. The new slip carries the new
    // name, so a search for earlier slips by the name typed would find none and the question would
    // be missed.
    WageSlip renamed = wageSlip();
    renamed.person = QStringLiteral("张叁");
    QCOMPARE(store.save(renamed).status, common::SaveOutcome::Status::NeedsAnswers);
}

// 张三 worked five days of April 2024, no settlement. A slip for April
// paid some of it: a second proposes only what nothing has paid (a daily
// wage by the days left, a monthly or yearly one what the days' wage
// leaves), says why none is left, and its save asks naming what the first
// paid; a rejected slip paid nothing, and the shown slip pays none of its
// own days.
void WageSlipStoreTest::secondSlipProposesOnlyWhatIsUnpaid_data()
{
    // The two figures for what is left go together: daysLeft is the unpaid money divided by a
    // day's wage. A daily row uses its base wage, a monthly one 6000 / 30 = 200, a yearly one
    // 36500 / 365 = 100.
    QTest::addColumn<QString>("wageType");
    QTest::addColumn<double>("baseWage");
    QTest::addColumn<QString>("firstDays");
    QTest::addColumn<QString>("firstAmount");
    QTest::addColumn<bool>("rejected");
    QTest::addColumn<double>("daysLeft");
    QTest::addColumn<QString>("proposed");   // empty: nothing
    QTest::addColumn<QString>("earns");      // what the five days earn
    QTest::newRow("all days paid") << "日工资" << 300.0 << "5" << "1500" << false << 0.0 << "" << "1500";
    QTest::newRow("three of five paid") << "日工资" << 300.0 << "3" << "900" << false << 2.0 << "600" << "1500";
    QTest::newRow("rejected slip paid none") << "日工资" << 300.0 << "5" << "1500" << true << 5.0 << "1500" << "1500";
    QTest::newRow("five days' wage paid") << "月工资" << 6000.0 << "" << "1000" << false << 0.0 << "" << "1000";
    // Five days at 200 earn 1000; 600 was paid, so 400 is left, which is 2 days.
    QTest::newRow("five days' wage paid in part") << "月工资" << 6000.0 << "" << "600" << false << 2.0 << "400" << "1000";
    // Five days at 100 earn 500; 200 was paid, so 300 and 3 days are left. The divisor is 365
    // although 2024 is a leap year; with 366 the amounts would not be whole.
    QTest::newRow("a year's wage by the days") << "年工资" << 36500.0 << "" << "200" << false << 3.0 << "300" << "500";
}

// Follows one month through the calls a register makes: the month's record, the days still open,
// the proposal, the reason if no day is open, and last the save. All of them must tell the same
// story about what the first slip paid.
void WageSlipStoreTest::secondSlipProposesOnlyWhatIsUnpaid()
{
    QFETCH(QString, wageType);
    QFETCH(double, baseWage);
    QFETCH(QString, firstDays);
    QFETCH(QString, firstAmount);
    QFETCH(bool, rejected);
    QFETCH(double, daysLeft);
    QFETCH(QString, proposed);
    QFETCH(QString, earns);
    TestDb t;
    setUpWagePeople(t.db());
    t->exec("UPDATE 员工表 SET 基本工资 = ?, 工资类型 = ? WHERE 编号 = 'YG001'", {baseWage, wageType});
    for (int day = 1; day <= 5; ++day)
        t->exec("INSERT INTO 员工考勤表(日期, 年, 月, 日, 工地名称, 部门, 姓名, 出勤, 加班, 员工编号) "
                "VALUES (?, 2024, 4, ?, ?, ?, ?, 1, 0, 'YG001')",
                {QDate(2024, 4, day), day, fx::kSite, fx::kTrade, kPayee});
    if (rejected)
        setWageLevel(t.db(), fx::kSite, 1);
    const common::Session session = fx::user();
    WageSlipStore store(t.db(), session);
    // Bonus, withholding and deductions are cleared so that the amount alone says what the slip
    // paid for the days. Left at their defaults, they would change the sum: 2850 counts as 3300 in
    // the March test.
    const auto april = [&](const QString& days, const QString& amount) {
        WageSlip s = wageSlip(amount);
        s.date = QStringLiteral("2024-04-30");
        s.month = QStringLiteral("4");
        s.baseWage = QString::number(baseWage);
        s.days = days;
        s.bonus = s.repayment = s.deductions = QString();
        return s;
    };
    WageSlip first = april(firstDays, firstAmount);
    QVERIFY(store.save(first).saved());
    if (rejected)
        decideSlip(t.db(), first.number, 1, false);

    const std::optional<employees::MonthPay> month = store.monthPay(fx::kSite, fx::kTrade, kPayee, 2024, 4);
    QVERIFY(month);
    // A month with no open day comes back as nullopt; it is turned into 0 here to be compared with
    // daysLeft.
    const double days = store.attendanceDays(fx::kSite, fx::kTrade, kPayee, 2024, 4).value_or(0);
    QCOMPARE(days, daysLeft);
    // Days are handed over for a daily wage and set to 0 for the others, whose pay comes from the
    // month's record instead. The zeros after the base wage are bonus, withholding and deductions.
    const employees::PayFigures figures{wageType, employees::paidByTheDay(wageType) ? days : 0, baseWage, 0, 0, 0, month};
    const std::optional<employees::SlipProposal> pay = employees::proposedSlipPay(figures);
    QCOMPARE(pay ? common::plainNumber(pay->pay) : QString(), proposed);
    // Shown again, the first slip pays none of its own days yet.
    QCOMPARE(store.attendanceDays(fx::kSite, fx::kTrade, kPayee, 2024, 4, {}, first.rowId), std::optional<double>(5));

    // The reason is given just when no day is open. It names the days and what they earn, the
    // number of the slip that paid, and the sum it paid; with days left, or after a rejection,
    // there is no text.
    const std::optional<QString> why = store.noDayLeft(fx::kSite, fx::kTrade, kPayee, 2024, 4);
    if (daysLeft == 0)
        QCOMPARE(why, std::optional<QString>(employees::kMonthPaidNoDays.arg(kPayee, fx::kSite).arg(2024).arg(4).arg(
                          employees::kMonthEarns.arg("5", earns), first.number, firstAmount)));
    else
        QCOMPARE(why, std::nullopt);
    // Where nothing is proposed, 100 stands in as a typed amount, because an empty one would be
    // refused before the question is reached.
    WageSlip second = april(days == 0 ? QString() : common::plainNumber(days), proposed.isEmpty() ? "100" : proposed);
    const common::SaveOutcome outcome = store.save(second);
    // A rejected slip paid nothing, so the next slip is the month's first and goes through without
    // a question. The row ends here, as the checks below expect one.
    if (rejected) {
        QVERIFY2(outcome.saved(), qPrintable(outcome.refusal.message));
        return;
    }
    QCOMPARE(outcome.status, common::SaveOutcome::Status::NeedsAnswers);
    QCOMPARE(outcome.questions.front().text,
             daysLeft == 0 ? WageSlipStore::kPaidInFull.arg(kPayee, fx::kSite).arg(2024).arg(4).arg(employees::kMonthEarns.arg("5", earns), first.number,
                                                                                                    firstAmount)
                           : WageSlipStore::kPaidInPart.arg(kPayee, fx::kSite).arg(2024).arg(4).arg(employees::kMonthEarns.arg("5", earns), first.number,
                                                                                                    firstAmount));
}

namespace {

// 张三's wage, nothing owed, and his days of February 2024 from the 1st.
void setUpFebruary(Db& db, const QString& wageType, double baseWage, int days)
{
    // March attendance is left out, so the February rows are the only days on record, and the debt
    // of 5000 from the common setup is cleared so that a later check of the debt starts from zero.
    setUpWagePeople(db, false);
    db.exec(QStringLiteral("UPDATE 员工表 SET 基本工资 = ?, 工资类型 = ?, 欠款金额 = 0 WHERE 编号 = 'YG001'"), {baseWage, wageType});
    for (int day = 1; day <= days; ++day)
        db.exec(QStringLiteral("INSERT INTO 员工考勤表(日期, 年, 月, 日, 工地名称, 部门, 姓名, 出勤, 加班, 员工编号) "
                               "VALUES (?, 2024, 2, ?, ?, ?, ?, 1, 0, 'YG001')"),
                {QDate(2024, 2, day), day, fx::kSite, fx::kTrade, kPayee});
}

// As with the April slips above, bonus, withholding and deductions are emptied, so the amount
// equals what the slip pays toward the days. Leave days empty for monthly and yearly wages.
WageSlip februarySlip(const QString& amount, double baseWage, const QString& days = {})
{
    WageSlip s = wageSlip(amount);
    s.date = QStringLiteral("2024-02-29");
    s.month = QStringLiteral("2");
    s.baseWage = common::plainNumber(baseWage);
    s.days = days;
    s.bonus = s.repayment = s.deductions = QString();
    return s;
}

// What the register proposes for his February: the days it offers, and
// the pay for them; empty where it proposes nothing.
QString proposedForFebruary(WageSlipStore& store, const QString& wageType, double baseWage)
{
    const std::optional<employees::MonthPay> month = store.monthPay(fx::kSite, fx::kTrade, kPayee, 2024, 2);
    // A monthly or yearly wage gets 0 days because its pay is worked out from the month's record.
    // For a daily wage the open days are what is multiplied.
    const double days = employees::paidByTheDay(wageType)
                            ? store.attendanceDays(fx::kSite, fx::kTrade, kPayee, 2024, 2).value_or(0)
                            : 0;
    const std::optional<employees::SlipProposal> pay = employees::proposedSlipPay({wageType, days, baseWage, 0, 0, 0, month});
    return pay ? common::plainNumber(pay->pay) : QString();
}

} // namespace

// The first slip of his February proposes what the days he worked earn by
// his wage, as a sheet line and a settlement price them, never a year's or
// a month's wage for some days; with no day recorded nothing, and a pay
// typed then is asked about in words that say so.
void WageSlipStoreTest::monthIsProposedWhatItsDaysEarn_data()
{
    QTest::addColumn<QString>("wageType");
    QTest::addColumn<double>("baseWage");
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("proposed");
    // 36500 / 365 × 29 = 2900, although February 2024 has all its 29 days worked. A twelfth of the
    // year's wage would be about 3042.
    QTest::newRow("a year's wage, 29 days") << "年工资" << 36500.0 << 29 << "2900";
    QTest::newRow("a year's wage, no day") << "年工资" << 72000.0 << 0 << "";
    // A month's wage is divided by 30, not by the length of February: 6000 / 30 × 8 = 1600, where
    // 29 days would give about 1655.
    QTest::newRow("a month's wage, 8 days") << "月工资" << 6000.0 << 8 << "1600";
    QTest::newRow("a month's wage, no day") << "月工资" << 6000.0 << 0 << "";
    QTest::newRow("a day's wage, 3 days") << "日工资" << 300.0 << 3 << "900";
    QTest::newRow("a day's wage, no day") << "日工资" << 300.0 << 0 << "";
}

void WageSlipStoreTest::monthIsProposedWhatItsDaysEarn()
{
    QFETCH(QString, wageType);
    QFETCH(double, baseWage);
    QFETCH(int, days);
    QFETCH(QString, proposed);
    TestDb t;
    setUpFebruary(t.db(), wageType, baseWage, days);
    const common::Session session = fx::user();
    WageSlipStore store(t.db(), session);
    QCOMPARE(proposedForFebruary(store, wageType, baseWage), proposed);

    // A daily wage fills in the days it pays; for the other types, or with no day recorded, the
    // field stays empty.
    const QString offeredDays = employees::paidByTheDay(wageType) && days > 0 ? QString::number(days) : QString();
    // With nothing proposed, a typed 300 takes the place of the proposal, to reach the question
    // about a month without attendance.
    WageSlip slip = februarySlip(proposed.isEmpty() ? QStringLiteral("300") : proposed, baseWage, offeredDays);
    const common::SaveOutcome outcome = store.save(slip);
    // A slip that follows the proposal must be saved without any question. Being asked here would
    // mean that proposal and save count the month differently.
    if (!proposed.isEmpty()) {
        QVERIFY2(outcome.saved(), qPrintable(outcome.refusal.message));
        return;
    }
    QCOMPARE(outcome.status, common::SaveOutcome::Status::NeedsAnswers);
    QCOMPARE(outcome.questions.front().text, WageSlipStore::kNotAttended.arg(kPayee, fx::kSite).arg(2024).arg(2));
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 工资表").toInt(), 0);
}

// 李月工's way: paid by the month (6000), 8 days of February. His slips
// follow the proposals: the first pays 1600, the second is proposed
// nothing and is asked about naming the month as paid in full. February
// settled after them counts the 8 days and what they paid, and books no
// debt of pay drawn beyond them.
void WageSlipStoreTest::settlementAfterTheProposalsBooksNoDebt()
{
    TestDb t;
    setUpFebruary(t.db(), employees::kMonthlyWage, 6000, 8);
    const common::Session session = fx::user();
    WageSlipStore store(t.db(), session);
    WageSlip first = februarySlip(proposedForFebruary(store, employees::kMonthlyWage, 6000), 6000);
    QCOMPARE(first.amount, QStringLiteral("1600"));
    QVERIFY(store.save(first).saved());
    QCOMPARE(proposedForFebruary(store, employees::kMonthlyWage, 6000), QString());
    // This slip is refused an unanswered save and is not tried again, so the settlement below
    // finds the first slip's 1600 as the one payment of the month.
    WageSlip another = februarySlip(QStringLiteral("100"), 6000);
    const common::SaveOutcome second = store.save(another);
    QCOMPARE(second.status, common::SaveOutcome::Status::NeedsAnswers);
    QCOMPARE(second.questions.front().text,
             WageSlipStore::kPaidInFull.arg(kPayee, fx::kSite).arg(2024).arg(2).arg(employees::kMonthEarns.arg("8", "1600"), first.number, "1600"));

    employees::WageSettlementStore settlements(t.db(), session);
    employees::WageSettlement february;
    february.site = fx::kSite;
    february.department = fx::kTrade;
    february.person = kPayee;
    february.date = QStringLiteral("2024-02-29");
    february.way = QStringLiteral("现金");
    const common::SaveOutcome settled = settlements.save(february);
    QVERIFY2(settled.saved(), qPrintable(settled.refusal.message));
    const platform::Rows row = t->query("SELECT 出勤天数, 应付金额, 已付金额, 多付转欠款, 结算金额 FROM 员工工资结算表");
    // The five figures are days, pay due, paid before, overpaid and turned into debt, and left to
    // pay: 8 days × 200 = 1600 due, 1600 paid, so the last two are 0. Had the second slip's 100
    // gone in, the sum paid would be 1700 against 1600 due.
    QStringList figures;
    for (int c = 0; c < 5; ++c)
        figures << common::plainNumber(row.at(0, c).toDouble());
    QCOMPARE(figures, (QStringList{"8", "1600", "1600", "0", "0"}));
    QCOMPARE(fx::debtOf(t.db(), "YG001"), 0.0);
}

void WageSlipStoreTest::refusesBadEntries_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::newRow("no year") << "year" << "" << WageSlipStore::kEmptyField.arg("应付年份");
    // A single blank counts as empty, so the message is the one for a missing field and not the
    // one for a bad month.
    QTest::newRow("no month") << "month" << " " << WageSlipStore::kEmptyField.arg("应付月份");
    QTest::newRow("month 13") << "month" << "13" << WageSlipStore::kBadMonth;
    QTest::newRow("year in two digits") << "year" << "24" << WageSlipStore::kBadYear;
    QTest::newRow("no amount") << "amount" << "" << WageSlipStore::kEmptyField.arg("付款金额");
    QTest::newRow("amount with a unit") << "amount" << "12元" << WageSlipStore::kNotANumber.arg("付款金额");
    QTest::newRow("two points") << "bonus" << "1.2.3" << WageSlipStore::kNotANumber.arg("奖金");
    // No exact text is given here, so the test asks only for some message and the right field
    // name.
    QTest::newRow("negative days") << "days" << "-1" << QString();
    QTest::newRow("bad date") << "date" << "2024-02-30" << WageSlipStore::kBadDate;
    QTest::newRow("remark of 151") << "remark" << QString(151, u'备') << WageSlipStore::kRemarkTooLong;
    QTest::newRow("site outside the user's") << "site" << fx::kForeignSite << common::kSiteOutOfScope;
    QTest::newRow("amount below nothing") << "amount" << "-10" << QStringLiteral("付款金额不能为负数，请检查！");
    QTest::newRow("no employee") << "person" << "路人"
                                 << employees::kNoSuchEmployee.arg(fx::kSite, fx::kTrade, QStringLiteral("路人"));
}

// Spoils one field of an otherwise valid slip, so that a refusal can have one cause. The refusal
// has to name that field, and nothing may be stored.
void WageSlipStoreTest::refusesBadEntries()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    TestDb t;
    setUpWagePeople(t.db());
    const common::Session session = fx::user();
    WageSlip s = wageSlip();
    // The names must match both the rows above and the field names the store reports. A name
    // missing from this chain falls through to the site, so add a branch when adding a field to
    // the table.
    QString* const target = field == "year"     ? &s.year
                            : field == "month"  ? &s.month
                            : field == "amount" ? &s.amount
                            : field == "bonus"  ? &s.bonus
                            : field == "days"   ? &s.days
                            : field == "date"   ? &s.date
                            : field == "remark" ? &s.remark
                            : field == "person" ? &s.person
                                                : &s.site;
    *target = value;
    const common::SaveOutcome outcome = WageSlipStore(t.db(), session).save(s);
    QCOMPARE(outcome.status, common::SaveOutcome::Status::Refused);
    if (!message.isEmpty())
        QCOMPARE(outcome.refusal.message, message);
    QVERIFY(!outcome.refusal.message.isEmpty());
    QCOMPARE(outcome.refusal.field, field);
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 工资表").toInt(), 0);
    // A remark of exactly 150 characters passes.
    s = wageSlip();
    s.remark = QString(150, u'备');
    QVERIFY(WageSlipStore(t.db(), session).save(s).saved());
}

// What a slip withholds comes off the debt of the one employee it pays
// while it is effective, his namesake of another trade untouched; a slip
// that pays nothing books no ledger row.
void WageSlipStoreTest::withholdingMovesTheOneDebt()
{
    TestDb t;
    setUpWagePeople(t.db());
    fx::addEmployee(t.db(), "YG003", kPayee, fx::kSite, 0, QStringLiteral("瓦工"));
    t->exec("UPDATE 员工表 SET 欠款金额 = 500, 基本工资 = 10, 工资类型 = '日工资' WHERE 编号 = 'YG003'");
    t->exec("UPDATE 员工表 SET 欠款金额 = 0 WHERE 编号 = 'YG001'");
    const common::Session session = fx::user();
    WageSlipStore store(t.db(), session);
    // Two men of one name work at this site, in different trades, and the presets pick the first.
    // The slip below therefore sets its department itself, which is what leads the withholding to
    // YG003.
    QCOMPARE(store.presets(fx::kSite, kPayee)->openDebt, 0.0);   // the carpenter, the site's first
    WageSlip slip = wageSlip();
    slip.department = QStringLiteral("瓦工");
    slip.repayment = QStringLiteral("120");
    slip.amount = QStringLiteral("0");
    slip = savedSlip(store, slip);
    const QString number = slip.number;
    // 500 owed less 120 withheld is 380. The amount paid out is 0, so no money moved and no ledger
    // row exists, yet the debt still falls.
    QCOMPARE(fx::debtOf(t.db(), "YG003"), 380.0);
    QCOMPARE(fx::debtOf(t.db(), "YG001"), 0.0);
    QCOMPARE(fx::ledgerRowCount(t.db(), number), 0);
    WageSlip shown = storedSlip(store, slip.rowId);
    shown.repayment = QStringLiteral("20");
    shown.amount = QStringLiteral("30");
    shown = savedSlip(store, shown);
    // An edit first gives back what the slip withheld before: 380 + 120 − 20 = 480. Taking off the
    // new 20 alone would leave 360. Now that 30 is paid out, a ledger row appears.
    QCOMPARE(fx::debtOf(t.db(), "YG003"), 480.0);
    QCOMPARE(fx::ledgerRowCount(t.db(), number), 1);
    // The version is read fresh, since the edit has changed the slip. Deleting gives back the 20,
    // which brings the debt to 500 again, and takes the ledger row with it.
    QVERIFY(store.remove(slip.rowId, storedSlip(store, slip.rowId).version).ok);
    QCOMPARE(fx::debtOf(t.db(), "YG003"), 500.0);
    QCOMPARE(fx::ledgerRowCount(t.db(), number), 0);
}

// The slip and its ledger row stand or fall together. With inserts into the ledger blocked, the
// save reports Failed, distinct from Refused, the caller's slip keeps row id 0, and no slip is
// left in the table.
void WageSlipStoreTest::failedLedgerInsertStoresNothing()
{
    TestDb t;
    setUpWagePeople(t.db());
    const common::Session session = fx::user();
    blockWrites(t.db(), "资金流水表", "INSERT");
    WageSlip s = wageSlip();
    const common::SaveOutcome outcome = WageSlipStore(t.db(), session).save(s);
    QCOMPARE(outcome.status, common::SaveOutcome::Status::Failed);
    QCOMPARE(s.rowId, 0);
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 工资表").toInt(), 0);
}

// The day's highest number goes on (a batch sheet's included); an earlier
// day does not.
void WageSlipStoreTest::numbersFollowTheDay()
{
    TestDb t;
    setUpWagePeople(t.db());
    const QString today = t->serverToday().toString("yyMMdd");
    // Today's sheet ends in 007, so the next number is 008. Yesterday's 900 would give 901 if the
    // day in the number were ignored.
    addWageSheet(t.db(), "GZ" + today + "007");
    addWageSheet(t.db(), "GZ" + t->serverToday().addDays(-1).toString("yyMMdd") + "900");
    const common::Session session = fx::user();
    WageSlipStore store(t.db(), session);
    // Looking at the next number does not use it up: the save right after gets the same 008.
    QCOMPARE(store.previewNumber(), "GZ" + today + "008");
    QCOMPARE(savedSlip(store, wageSlip()).number, "GZ" + today + "008");
}

// Three workstations save three slips each at the same time, on connections of their own. Numbers
// must not repeat and no ledger row may be lost. The nine slips withhold 9 × 500 = 4500 in total,
// within the 5000 he owes after the common setup.
void WageSlipStoreTest::concurrentNumbersAreDistinct()
{
    TestDb t;
    setUpWagePeople(t.db());
    const common::Session session = fx::user();
    QStringList numbers[3];
    const QStringList failures = runWorkstations(t, 3, [&](Db& db, int index) {
        WageSlipStore store(db, session);
        for (int i = 0; i < 3; ++i) {
            WageSlip s = wageSlip("1");
            // Spreads the slips over months 1 to 9 without overlap: workstation 0 takes 1 to 3,
            // workstation 2 takes 7 to 9.
            s.month = QString::number(index * 3 + i + 1);
            common::Answers yes;
            yes.answered = true;
            yes.yes.insert(WageSlipStore::kPaidBeforeQuestion);
            const common::SaveOutcome outcome = store.save(s, yes);
            // A refused save is raised as an exception so that it ends this workstation's work and
            // shows up as a failure, since the QtTest macros belong in the test function itself.
            if (!outcome.saved())
                throw platform::DbError(outcome.refusal.message);
            // Each workstation appends to its own list, so the lists need no lock.
            numbers[index] << outcome.number;
        }
    });
    // QStringList(3) is a list of three empty texts, one for each workstation, so an error text
    // from any of them makes the comparison fail.
    QCOMPARE(failures, QStringList(3));
    const QStringList all = numbers[0] + numbers[1] + numbers[2];
    QCOMPARE(QSet<QString>(all.begin(), all.end()).size(), 9);
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 资金流水表").toInt(), 9);
}

// What decides is the state more than the person: another user may not change a slip in any state,
// while the maker and the superuser lose that right once a step has passed, and have it again if a
// later step rejects. Printing depends on the slip being effective, whoever asks.
void WageSlipStoreTest::rights_data()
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
        QTest::addRow("%s, second level rejected", who) << who << "second rejected" << mine << false;
        QTest::addRow("%s, first of two passed", who) << who << "first passed" << false << false;
        QTest::addRow("%s, passed", who) << who << "passed" << false << true;
        QTest::addRow("%s, a batch sheet's row", who) << who << "sheet" << false << true;
        // A sheet of one line looks much like a slip, so it must not be told apart by counting the
        // rows under a number.
        QTest::addRow("%s, a one-line batch sheet's row", who) << who << "one-line sheet" << false << true;
    }
}

// What the register offers is what the store then does.
void WageSlipStoreTest::rights()
{
    QFETCH(QString, who);
    QFETCH(QString, state);
    QFETCH(bool, canChange);
    QFETCH(bool, canPrint);
    TestDb t;
    setUpWagePeople(t.db());
    const bool sheet = state.endsWith("sheet");
    // The level follows from the history the state needs: 0 to be effective at once, 2 where a
    // first or second step is named, 1 for waiting, rejected and passed.
    const int level = state == "effective" || sheet ? 0 : state.contains("first") || state.contains("second") ? 2 : 1;
    setWageLevel(t.db(), fx::kSite, level);
    const common::Session maker = fx::user();
    qint64 rowId = 0;
    if (sheet) {
        addWageSheet(t.db(), QStringLiteral("GZ240331001"), state == "sheet" ? 2 : 1);
        rowId = t->scalar("SELECT MIN(行ID) FROM 工资表").toLongLong();
    } else {
        WageSlipStore making(t.db(), maker);
        const WageSlip s = savedSlip(making, wageSlip());
        rowId = s.rowId;
        if (state == "rejected")
            decideSlip(t.db(), s.number, 1, false);
        // "second rejected" must pass step 1 first, and it does not match the plain "rejected"
        // above, which is compared as a whole.
        if (state == "passed" || state.contains("second") || state == "first passed")
            decideSlip(t.db(), s.number, 1, true);
        if (state == "second rejected")
            decideSlip(t.db(), s.number, 2, false);
    }
    const common::Session session = who == "maker" ? maker : who == "other" ? fx::user("李四", "8") : fx::superuser();
    WageSlipStore store(t.db(), session);
    const employees::ShownWageSlip shown = *store.shown(rowId);
    QCOMPARE(shown.sheetRow, sheet);
    QCOMPARE(shown.canChange, canChange);
    QCOMPARE(shown.canPrint, canPrint);
    bool printed = true;
    // fillVoucher throws when printing is not allowed. Turning that into a flag lets the same
    // comparison serve both outcomes.
    try {
        store.fillVoucher(rowId);
    } catch (const common::Refused&) {
        printed = false;
    }
    QCOMPARE(printed, canPrint);
    WageSlip edit = shown.slip;
    edit.amount = QStringLiteral("60");
    common::Answers yes;
    yes.answered = true;
    // The yes is given in advance so that a question about the month cannot hold up the save; what
    // is left to decide is the right to change.
    yes.yes.insert(WageSlipStore::kPaidBeforeQuestion);
    QCOMPARE(store.save(edit, yes).saved(), canChange);
    // The slip is loaded again because the save just made may have changed its version. With an
    // old version the delete would fail for that reason and say nothing about rights.
    QCOMPARE(store.remove(rowId, store.shown(rowId)->slip.version).ok, canChange);
}

// Two slips of one month are saved: one is deleted for real, the other has its delete broken
// halfway. In both cases the slip and its ledger row must share the same fate.
void WageSlipStoreTest::deleteTakesItsLedgerRowAtomically()
{
    TestDb t;
    setUpWagePeople(t.db());
    const common::Session session = fx::user();
    WageSlipStore store(t.db(), session);
    const WageSlip gone = savedSlip(store, wageSlip());
    const WageSlip kept = savedSlip(store, wageSlip(QStringLiteral("10")));
    const QString version = storedSlip(store, gone.rowId).version;
    QVERIFY(store.remove(gone.rowId, version).ok);
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 工资表 WHERE 行ID = ?", {gone.rowId}).toInt(), 0);
    QCOMPARE(fx::ledgerRowCount(t.db(), gone.number), 0);
    // A second delete with the same version finds no such slip and is answered like any outdated
    // document.
    QCOMPARE(store.remove(gone.rowId, version).refusal.message, common::kStaleDocument);
    // A ledger that cannot change keeps the slip too.
    blockWrites(t.db(), "资金流水表", "DELETE");
    QVERIFY(!store.remove(kept.rowId, storedSlip(store, kept.rowId).version).ok);
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 工资表 WHERE 行ID = ?", {kept.rowId}).toInt(), 1);
    QCOMPARE(fx::ledgerRowCount(t.db(), kept.number), 1);
}

// The slip is loaded before the pass and saved after it, as when a window stays open while a
// reviewer decides. The old copy must not overwrite what was passed: the amount stays 2850, not 1,
// and the ledger keeps the one row the pass booked.
void WageSlipStoreTest::saveAfterAPassSinceShownIsRefused()
{
    TestDb t;
    setUpWagePeople(t.db());
    setWageLevel(t.db(), fx::kSite, 1);
    const common::Session session = fx::user();
    WageSlipStore store(t.db(), session);
    const WageSlip s = savedSlip(store, wageSlip());
    WageSlip onScreen = storedSlip(store, s.rowId);
    decideSlip(t.db(), s.number, 1, true);
    onScreen.amount = QStringLiteral("1");
    QCOMPARE(store.save(onScreen).refusal.message, common::kStaleDocument);
    QCOMPARE(t->scalar("SELECT 支取金额 FROM 工资表").toDouble(), 2850.0);
    QCOMPARE(fx::ledgerRowCount(t.db(), s.number), 1);
}

void WageSlipStoreTest::listsKeepToTheUsersSites()
{
    TestDb t;
    setUpWagePeople(t.db());
    // Four cases of belonging: the user's first site, no site, a site outside his, and his other
    // site. The employee without a site is offered too, while the one at the foreign site appears
    // in neither list.
    fx::addEmployee(t.db(), "YG002", "李四", QString());
    fx::addEmployee(t.db(), "YG003", "王五", fx::kForeignSite);
    fx::addEmployee(t.db(), "YG004", "赵六", fx::kOtherSite);
    const common::Session session = fx::user();
    WageSlipStore store(t.db(), session);
    QStringList people;
    for (const employees::ChosenPerson& p : store.people(fx::kSite))
        people << p.name;
    QCOMPARE(people, (QStringList{kPayee, "李四"}));
    // The list for queries spans all the user's sites, so the employee at the other site joins
    // here though the list for one site leaves him out. These comparisons check the order as well
    // as the names.
    QCOMPARE(store.queryPeople(), (QStringList{kPayee, "李四", "赵六"}));
    QCOMPARE(store.sites(), (QStringList{fx::kSite, fx::kOtherSite}));
}

// The classes with Q_OBJECT are defined in a .cpp file, so their generated moc code has to be
// included in it, after the definitions it refers to.
QUARROW_TEST(WageRulesTest)
QUARROW_TEST(WageSlipStoreTest)
#include "wage_store_test.moc"
