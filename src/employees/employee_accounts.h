#pragma once

// The two accounts of an employee (common/accounts.h).
//
// His pay at a site: what his wage slips and wage sheet lines (rows of
// 工资表, not rejected) paid in each settled period against the 已付金额 the
// settlement of that period counted. A settlement's period runs from his
// previous settlement there that was not rejected (by 结算日期, then
// number) to its own 结算日期; the wage rows in it are what it paid
// already. A row added, changed, rejected or deleted in a settled period,
// or a settlement moved or dropped so that another's period changes, makes
// a waiting or effective settlement pay for what it no longer counts: the
// write is refused naming the settlement. A row pays for its 应付 month
// too: one for a month that ended inside a settlement's period, dated after
// that settlement, would pay again what it paid (it counted the month's
// days and none of the row), and is refused naming it, whoever writes it
// (a slip, a sheet, a settlement saved over it). His latest settlement
// dated inside a month took that month's days up to its day: the rows for
// the month dated after it may together pay only what his attendance of
// the month after it earns (MonthPay: days paid at what they were paid
// at, the rest at his wage now; by the days, where the rules do not
// figure his wage), and more is refused naming the settlement and the rows,
// a settlement saved under such rows too. Key: employee number,
// site and a day the write touched (a row's 日期 and the last day of its
// 应付 month, a settlement's 结算日期, old and new); the rule looks at the
// period holding that day and the next one,
// under one lock per employee and site, so a settlement stored wrongly
// long ago holds up only what falls in its own period.
//
// His attendance at a site: the 出勤 and 加班 of his 员工考勤表 rows in
// each settled period (as the pay account's periods run) against the
// 出勤天数 its settlement counted, from which it computed 应付金额. An
// attendance row added, changed or deleted in the period of a waiting or
// effective settlement so that the days no longer add up is refused naming
// the settlement; attendance after his last settlement goes through, and
// so does attendance in the period of a settlement given its days typed
// (its period held none at its save). The keys are the pay account's; a
// row names him by the number it kept (by department and name only where
// it kept none), so the register renaming or moving him, or adding a
// namesake, changes none of it. A settlement saved, moved, deleted,
// rejected or taken back marks both accounts: its period's end is the next
// one's start.
//
// His debt (员工表.欠款金额, the one stored figure) against what effective
// settlements withheld: every write that lowers the debt marks it (one
// that raises it only helps), and so does a settlement taking effect. Each
// effective settlement withheld no more than he owed when it took effect:
// the debt as it stood after it (what he owes now less every effective
// change dated after it) is not below nothing. A loan or fine undone, or a
// repayment dated before it, is refused naming it; a later loan and
// repayment leaving him in credit are not. No effective settlement
// withholds less than nothing (a credit paid out as pay); what one drew
// beyond its period's earnings (多付转欠款) raises his debt like a loan.
// Nor does a write lower what he owes below nothing: a repayment, a
// withholding, a loan or fine taken back beyond his debt is refused naming
// it, since no window shows money the company owes him. Key: the employee
// number; a write that lowers his debt marks too what he owed before it
// lowered it (loweredDebtKey), which the refusal names.

#include "common/accounts.h"
#include "common/outcome.h"
#include "employees/employee_debt.h"
#include "employees/wage_rules.h"
#include "platform/db/db.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace review {
enum class ReviewDecision;
}

namespace employees {

const common::Account& payAccount();
const common::Account& attendanceAccount();
const common::Account& debtAccount();

// What a refusal that protects a settled period tells the user to do: the
// settlement comes off first (its pass taken back, if passed), then the
// correction, then the period is settled again.
inline const QString kSettledWayOut = QStringLiteral("如确需改正，请先删除工资结算单%1（已审核的先反审核），改正后重新结算。");

// %1: the settlements, %2: what they counted as paid, %3: what the wage
// rows of their periods pay now.
inline const QString kPaidNoLongerCounted = QStringLiteral(
    "工资结算单%1按已付工资%2元结算，其结算期间的工资单现为%3元，无法保存！") + kSettledWayOut;
// A pay month a settlement closed, as every writer and every proposal
// names it. %1: the settlement, %2: the day it settled to, %3 and %4: the
// year and month, a month that ended inside its period.
inline const QString kMonthSettledBy = QStringLiteral("工资结算单%1结算至%2，已结清%3年%4月的工资");
// The refusal of a wage row for such a month. %5: the wage number of that
// row, dated after the settlement.
inline const QString kMonthSettled =
    kMonthSettledBy + QStringLiteral("，日期在其后的工资单%5不能再付这个月的工资，无法保存！");
// What a slip or a sheet line is told when it is for such a month.
inline const QString kMonthSettledNoPay = kMonthSettledBy + QStringLiteral("，不能再付这个月的工资！");
// A month whose days the slips and sheet lines for it paid already. %1:
// the person, %2: the site, %3 and %4: the year and month, %5 and %6: the
// days and the amount they paid.
inline const QString kMonthPaidBy = QStringLiteral("%1在%2已有%3年%4月的工资记录（%5天，%6元）");
// What a month's days earn, as a question or a refusal about the month
// names it (monthEarnsText). %1: the days attended, %2: what they earn.
inline const QString kMonthEarns = QStringLiteral("该月出勤%1天应付%2元");
// The same of a month a settlement dated inside it took the days before
// its day of: %1: the month's days, %2: the settlement, %3: its day, %4:
// the days after it, %5: what they earn.
inline const QString kMonthEarnsAfterSettlement = QStringLiteral("该月出勤%1天，工资结算单%2结算至%3，其后%4天应付%5元");
// A month his slips and sheet lines paid in full. %1: the person, %2: the
// site, %3 and %4: the year and month, %5: what its days earn (kMonthEarns
// or kMonthEarnsAfterSettlement), %6: the wage numbers that paid it, %7:
// what they paid towards his wage.
inline const QString kMonthPaidInFull = QStringLiteral("%1在%2的%3年%4月工资已付清：%5，工资单%6已付%7元");
inline const QString kMonthPaidNoDays = kMonthPaidInFull + QStringLiteral("，没有要付的工资！");
// The same of a month they paid in part.
inline const QString kMonthPaidInPart = QStringLiteral("%1在%2已有%3年%4月的工资记录：%5，工资单%6已付%7元");
// A pay beyond what the month's days earn. %1: the person, %2: the site,
// %3 and %4: the year and month, %5: what its days earn, %6: what the
// month's other rows paid (kPaidByRows, or nothing), %7: what this pay
// pays towards his wage, %8: what it pays beyond the days.
inline const QString kMonthPaidBeyond =
    QStringLiteral("%1在%2的%3年%4月：%5%6，这次付%7元，多付的%8元没有出勤天数，将在下次工资结算时转为欠款");
// %1: the wage numbers, %2: what they paid towards his wage.
inline const QString kPaidByRows = QStringLiteral("，工资单%1已付%2元");
// A month of a wage paid by the days with no day attended. %1: the
// person, %2: the site, %3 and %4: the year and month.
inline const QString kMonthNotAttended = QStringLiteral("%1在%2没有%3年%4月的考勤记录，这个月没有记录出勤的天数");
// The month his latest settlement is dated inside: it took the days up to
// its day, and leaves only those after it to pay. %1: the settlement, %2:
// its day, %3 and %4: the year and month, %5: the days his attendance of
// the month holds after it, %6: what they earn by his wage.
inline const QString kMonthPartSettledBy = QStringLiteral("工资结算单%1结算至%2，%3年%4月其后的考勤为%5天");
// The refusal of the month's wage rows dated after it that pay more. %6:
// what the days after it earn by his wage, %7: their wage numbers, %8:
// what they pay for the month together.
inline const QString kMonthPartOverpaid = kMonthPartSettledBy
    + QStringLiteral("，应付%6元，日期在其后的工资单%7付这个月%8元，多付的部分是已结算或未出勤的天数，无法保存！");
// The same for a wage the rules do not figure (计件), by the days: %6: the
// wage numbers, %7: the days they pay.
inline const QString kMonthPartOverDays =
    kMonthPartSettledBy + QStringLiteral("，日期在其后的工资单%6按%7天付这个月的工资，无法保存！");
// What a slip or a sheet line is told when no day after it is left (%5: 0).
inline const QString kMonthPartNoDays = kMonthPartSettledBy + QStringLiteral("，没有要付的天数！");
// %1: the settlements, %2: what they withheld, %3: what he owed when they
// took effect, as the documents dated up to then and still effective have it.
inline const QString kWithheldOverDebt = QStringLiteral(
    "工资结算单%1已扣欠款%2元，大于该员工结算时的欠款%3元，无法保存！") + kSettledWayOut;
// %1: the settlements, %2: what they withhold.
inline const QString kNegativeWithheld =
    QStringLiteral("工资结算单%1扣除的欠款%2元小于0，请重新保存该工资结算单！");
// The field a refusal of his debt account names: an entry's 欠款金额, or
// the amount that moves it.
inline const QString kDebtField = QStringLiteral("debt");
// %1: what the write takes off his debt, %2: whom ("李月工（YG002）"), %3:
// what he owed before it.
inline const QString kBeyondDebt =
    QStringLiteral("此次减少欠款%1元，超过%2现欠款%3元，欠款不能为负，无法保存！");

// The key of his debt account a write marks as it lowers his debt from
// `before` (besides his number).
QString loweredDebtKey(const QString& employee, double before);

// Marks the pay accounts the stored 工资表 rows of a wage number name (a
// slip or a whole sheet), as the write finds them, and his debt account as
// considered (markDebtDocuments).
void markWagePay(platform::Db& db, const QString& wageNumber);

// A loan, repayment, fine or wage row written, changed or deleted: his
// debt account is considered. A waiting document moves no debt, and an
// effective one marks the employees whose debt it lowers as it moves it
// (changeEmployeeDebts).
void markDebtDocuments(platform::Db& db);
// What a refused write cannot do: a save, or a delete (tellAsDelete).
inline const QString kCannotSave = QStringLiteral("，无法保存！");
inline const QString kCannotDelete = QStringLiteral("，无法删除！");
inline const QString kCannotUndo = QStringLiteral("，无法反审核！");
// One settlement the attendance no longer adds up for. %1: the
// settlement, %2: whom it settled ("李四（YG002）"), %3: the days it
// counted, %4: the days the attendance of its period holds now.
inline const QString kDaysNoLongerCounted =
    QStringLiteral("%2的工资结算单%1按出勤天数%3天结算，其结算期间的考勤现为%4天");
// The refusal of the attendance account: each settlement's part (joined),
// kCannotSave and the way out naming them all.
QString settledRefusal(const QStringList& parts, const QStringList& settlements);
// A refusal of a settled period, or of a settlement's withholding, told as
// what the write was: a delete.
void tellAsDelete(common::Refusal& refusal);
// The same of a review decision: an undo's refusal says it was not undone,
// nothing having been saved.
void tellAsDecision(common::Refusal& refusal, review::ReviewDecision decision);

// One person-day of attendance a write adds, changes or deletes.
struct AttendanceDay {
    QString site;
    QString department;
    QString person;
    QDate day;
    QString employee = {};   // 员工编号 the row keeps; empty: found by department and name
};
// Marks the attendance accounts of the person-days, in one read whatever
// their number.
void markAttendance(platform::Db& db, const std::vector<AttendanceDay>& days);

// The employee number whose settled period a refusal of his pay or
// attendance account protects; empty for any other refusal. A writer of
// several people's rows (a day's sheet) points its user at his line with
// it, the refusal's field otherwise naming no field of the writer.
QString settledEmployeeOf(const common::Refusal& refusal);
// The grid line (from 1) of that employee among a writer's lines, given
// as (grid line, employee number) each; 0 when none is his, or the
// refusal protects no one's settled period.
int settledLineOf(const common::Refusal& refusal, const std::vector<std::pair<int, QString>>& lines);

// Marks the employee accounts as considered by a write to what they read
// that moves no row from one employee's accounts to another's: a new
// employee (no document names him yet), a change that leaves who he is, a
// number given to rows that named him alone by name, a review decision
// that leaves a settlement's period where it was.
void markUnchangedEmployees(platform::Db& db);

// Marks every account of the employee, each settled period of his at every
// site he was settled at and his debt: a change of who he is (name,
// department, site) must leave what they counted as it was.
void markEmployeeAccounts(platform::Db& db, const QString& employeeNumber);

// Marks the pay and attendance accounts the stored settlement names (its
// period's end moves the periods around it); one taking effect marks his
// debt account too, whatever way its withholding moves the debt.
enum class SettlementMark { Pay, TakingEffect };
void markSettlementPay(platform::Db& db, const QString& settlementNumber, SettlementMark mark = SettlementMark::Pay);

// The writer's own wage rows, which are not "paid before": a slip by its
// 行ID, a sheet by its 工资编号; none for a new one.
struct OwnWageRows {
    qint64 row = 0;
    QString number = {};
};

// One pay month of one man at a site.
struct PayMonthOf {
    DebtHolder holder;   // by his number; where it is empty, by the site, department and name
    int year = 0;
    int month = 0;
};

// A wage row (alias `row`) joined to its employee (alias `employee`) as
// the pay rules read it, each an SQL expression: what it paid towards his
// wage (drawn and withheld, less the bonus, plus the deductions; NULL
// where either amount is), the days it paid (计薪天数) and what they cost
// (计薪天数 × 计薪单价). A row stored before the days were kept reads as
// they were filled for it then: a sheet line its 天数, a slip (or a line
// of no days) the days its pay buys at a day of its 基本工资 (his own where
// it kept none) by its wage type or his; its 天数 where no rule prices it.
struct WageRowSql {
    QString towardsWage;
    QString daysPaid;
    QString valuePaid;
};
WageRowSql wageRowSql(const QString& row, const QString& employee);

// Each pay month as his pay account prices it (MonthPay): the days of his
// attendance in it after the day his latest settlement at the site (not
// rejected) is dated, the month's wage rows dated after that day (slips
// and sheet lines not rejected, other than the writer's own: a slip saved
// again keeps the price of the days it paid, a sheet's lines carry their
// own figures) with the days they paid and their price, and his wage now
// for the rest. Every proposer and the rule of a month a settlement took
// part of read it here. Nothing where the month is none, a settlement
// settled it whole, or the names name no one employee. A fixed number of
// reads whatever the number of months or the length of his history.
std::vector<std::optional<MonthPay>> monthPays(platform::Db& db, const std::vector<PayMonthOf>& months,
                                               const OwnWageRows& own = {});
std::optional<MonthPay> monthPay(platform::Db& db, const DebtHolder& holder, int year, int month,
                                 const OwnWageRows& own = {});
// Each employee registered at a site (with a name), and each of no site
// with days attended there that month, in the order of their
// numbers, with his pay month priced as monthPays prices it: the reads are
// the site's, a fixed number whatever the head count, the month's
// attendance grouped by the server. Nothing for a year or month that is
// none.
struct SiteMonthPay {
    QString number, department, name;   // 编号, 工种, 姓名
    QVariant baseWage;                  // 基本工资 as stored
    double debt = 0;                    // 欠款金额
    std::optional<MonthPay> pay;        // nothing where a settlement settled the month whole
};
std::vector<SiteMonthPay> siteMonthPays(platform::Db& db, const QString& site, int year, int month);
// What a month paid is told: `message` begins with kMonthPaidInFull or
// kMonthPaidInPart.
QString monthPaidInFull(const QString& message, const DebtHolder& holder, int year, int month, const MonthPay& pay);
// What the month's days earn, in the words of kMonthEarns, or of
// kMonthEarnsAfterSettlement for a month a settlement took part of.
QString monthEarnsText(const MonthPay& pay);
// A pay of `amount` towards his wage beyond what the month leaves to pay
// (kMonthPaidBeyond, `message` beginning with it); nothing where it is
// within it, or the rules do not figure his wage.
std::optional<QString> paidBeyond(const QString& message, const DebtHolder& holder, int year, int month,
                                  const MonthPay& pay, double amount);

// What a settlement of his dated `day` may withhold of his debt, as his
// debt account's rule holds it: what he owed as it took effect (what he
// owes now less every effective change dated after it), and no more than
// leaves what he owes now and what he owed as each later day ended (what
// a later withholding, repayment or settlement found him owing) at or
// above nothing; never below nothing. Reads his history from `day` on
// only, whatever its length. `own`: the stored
// settlement saved again, none of whose changes count; `ownEffect`: what
// its effect took off his debt as it stands now (0 once reversed).
double withholdableDebt(platform::Db& db, const QString& employee, const QDate& day, const QString& own = {},
                        double ownEffect = 0);

} // namespace employees
