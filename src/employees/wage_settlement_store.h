#pragma once

// Final wage settlements (员工工资结算表, one row per settlement, number
// "GzJ" + yymmdd + serial). A settlement pays one employee — named by site,
// department (his 工种) and name — what he is still owed at that site for
// the period since his previous settlement there: (L, 结算日期], L being the
// latest other settlement of his at the site that was not rejected, else
// 2000-01-01.
//
// The amounts are worked out here, when the window asks and again at the
// save, from the stored attendance, wage rows and the employee's debt: what
// the save stores is what the rules give, whatever a field held. The user
// types only 结算扣款 and 结算奖励, the days where there is no attendance in
// the period and 应付金额 where the employee's wage type is none the rules
// know. 应付金额 is what the period's days earn as his months are priced
// (MonthPay): the days its wage rows paid at what they paid them at, the
// rest at his wage now; the settlement keeps the days it paid and their
// price (计薪天数, 计薪单价), which it keeps when saved again. A settlement
// withholds of what he owed on its 结算日期 what the
// period's pay (less what was drawn in it) covers, as his debt account's
// rule holds it (withholdableDebt): a loan dated after it, and the rest,
// stay his debt for a later one. What
// was drawn in the period beyond what it earned (its 应付 and its bonus)
// is no payment below nothing: the settlement pays 0 and that much becomes
// his debt (多付转欠款). One that would still come out below 0 (a
// deduction beyond what is left) is refused.
//
// The site's level for "员工工资结算" is stored on the row. A settlement is
// effective at its save (level 0) or at the pass of its last level; while
// effective it keeps one money-out row in the fund-flow ledger and has
// lowered the employee's debt by the 欠款金额 it recorded (what he owes,
// never a credit) and raised it by its 多付转欠款. Undo, delete and a re-save give both back. The employee
// is locked before the settlement, by its saves and its decisions alike.
// Every write locks the number, refuses a screen older than the stored
// row, a user neither the maker nor the superuser and a settlement a level
// has passed. What it withheld and what it counted as paid are his
// accounts' (employee_accounts.h): every write that changes either marks
// it, and its rule refuses the write (two settlements of one debt: the
// second pass; a wage slip in its period).

#include "common/outcome.h"
#include "common/session.h"
#include "employees/attendance_reader.h"
#include "employees/employee_accounts.h"
#include "employees/employee_debt.h"
#include "employees/wage_rules.h"
#include "platform/db/db.h"
#include "review/review_service.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace employees {

namespace settlement_field {
inline const QString kNumber = QStringLiteral("number");
inline const QString kSite = QStringLiteral("site");
inline const QString kDepartment = QStringLiteral("department");
inline const QString kPerson = QStringLiteral("person");
inline const QString kDate = QStringLiteral("date");
inline const QString kBaseWage = QStringLiteral("baseWage");
inline const QString kDebt = QStringLiteral("debt");
inline const QString kDays = QStringLiteral("days");
inline const QString kPayable = QStringLiteral("payable");
inline const QString kPaid = QStringLiteral("paid");
inline const QString kDeduction = QStringLiteral("deduction");
inline const QString kBonus = QStringLiteral("bonus");
inline const QString kAmount = QStringLiteral("amount");
inline const QString kCapitals = QStringLiteral("capitals");
inline const QString kWay = QStringLiteral("way");
inline const QString kBank = QStringLiteral("bank");
inline const QString kAccount = QStringLiteral("account");
inline const QString kVoucher = QStringLiteral("voucher");
inline const QString kRemark = QStringLiteral("remark");
inline const QString kMaker = QStringLiteral("maker");
} // namespace settlement_field

// A settlement as the form's fields hold it; texts as typed.
struct WageSettlement {
    QString number;      // 编号; empty or a preview for a new one (the save draws it)
    QString version;     // of the stored row as shown; empty for a new one
    QString site, department, person;   // 工地名称, 部门 (his 工种), 姓名
    QString date;        // 结算日期
    QString baseWage, debt, days, payable, paid;   // 基本工资 .. 已付金额
    QString deduction, bonus;                      // 结算扣款, 结算奖励
    QString amount, capitals;                      // 结算金额, 大写
    QString way, bank, account, voucher;           // 付款方式, 银行, 银行帐号, 票据号码
    QString remark;      // 备注, at most 60 characters
    QString maker;       // 经办人; shown only: the store decides it
    // 员工编号 chosen where namesakes share his department and name; empty:
    // found by them (or by the number his stored settlement kept).
    QString employee = {};
};

// A person the form offers (by his number where he has a namesake).
using SettlementPerson = ChosenPerson;

// What the rules give for a settlement.
struct SettlementFigures {
    QDate lastSettlement;             // L
    bool attendanceFound = false;     // attendance rows in (L, 结算日期]
    double baseWage = 0;              // 基本工资 of the employee
    QString wageType;                 // 工资类型 of the employee
    double owed = 0;                  // what he owes (员工表.欠款金额)
    double debt = 0;                  // 欠款金额: what the settlement withholds of it
    double days = 0;                  // 出勤天数: attendance, else as typed
    double payable = 0;               // 应付金额
    bool payableByRule = false;       // false: the wage type is none the rules know, 应付 as typed
    double paid = 0;                  // 已付金额: the wage drawn in (L, 结算日期]
    double deduction = 0, bonus = 0;  // as typed
    // 多付转欠款: what was drawn in the period beyond what it earned (应付
    // and 奖励): no money out of the settlement, but his debt.
    double overpaid = 0;
    double amount = 0;                // 结算金额 = 应付 − 已付 − 扣款 + 奖励 + 多付转欠款
    QString capitals;                 // 大写
    QString employee;                 // 员工编号 of the employee settled
    // The days of the period no wage row paid, which it pays, and a day's
    // price of them: kept, so that no later wage prices them again.
    DaysPaid daysPaid;
};

// What choosing an employee fills in.
struct SettlementEmployee {
    double baseWage = 0;   // 基本工资
    QString wageType;      // 工资类型
    double debt = 0;       // what he owes
};

// A stored settlement as the form shows it.
struct ShownSettlement {
    WageSettlement settlement;
    int level = 0;
    bool effective = false;   // 状态 = 1
    QString frameState;       // TxtSh0
    QString reviewer, opinion;
    QDate reviewDate;
    bool canChange = false;   // 删除, 保存: maker or superuser, no level passed
    bool canPrint = false;    // 打印: effective
};

class WageSettlementStore {
public:
    WageSettlementStore(platform::Db& db, const common::Session& session) : db_(db), session_(session) {}

    static inline const QString kEmptyField = QStringLiteral("%1不能为空！");
    static inline const QString kRemarkTooLong =
        QStringLiteral("备注字数超限制，字符不能大于60,中间的每个空格都算一个字符)");
    static inline const QString kBadDate = QStringLiteral("结算日期不是有效的日期！");
    static inline const QString& kNotThatEmployee = employees::kNotThatEmployee;
    static inline const QString kNotANumber = QStringLiteral("%1必须是不小于0的数字！");
    static inline const QString kNoBank = QStringLiteral("银行账户信息不能为空请选择银行信息！");
    static inline const QString kDeleted = QStringLiteral("删除成功！");
    static inline const QString kNotMaker = QStringLiteral("只有经办人或超级用户才能修改或删除该工资结算单！");
    static inline const QString kNumbersUsedUp = QStringLiteral("今天的工资结算编号已经用完，无法保存！");
    static inline const QString kSecondLevelPassed =
        QStringLiteral("该单据二级审核已经通过,该审核级别无法进行反审核！");
    static inline const QString kNotEffective = QStringLiteral("审核通过，方可打印结算单！");
    static inline const QString kNoAttendance =
        QStringLiteral("考勤记录中没有该员工的考勤录！请核实！或自行填写天数。");
    // Who may save, delete and decide: common::rights::kWageSettlement.

    // The entry checks before any database work: site, department, name,
    // date, the typed figures, the texts' lengths. The way, and the bank
    // unless cash, are checked at the save, once it is known whether the
    // settlement pays anything.
    static std::optional<common::Refusal> check(const WageSettlement& settlement);

    // The figures for the form as it stands. Refused (naming the person)
    // when the site, department and name name no one employee.
    SettlementFigures figures(const WageSettlement& settlement);
    // The employee the site, department and name of the form name; nothing
    // when they name no one employee.
    std::optional<SettlementEmployee> employee(const WageSettlement& settlement);
    // The latest 结算日期 of the employee's other settlements at the site
    // that were not rejected; 2000-01-01 when there is none.
    QDate lastSettlementDate(const QString& site, const QString& department, const QString& person,
                             const QString& ownNumber = {});

    std::optional<ShownSettlement> shown(const QString& number);
    QString previewNumber();

    // A new settlement or a change of the shown one, at its site's level
    // read in the save's transaction, with the figures computed there. The
    // outcome carries the number and the level.
    common::SaveOutcome save(const WageSettlement& settlement);
    common::WriteOutcome remove(const QString& number, const QString& version);
    // FrmGzJsSh1 (step 1) and FrmGzJsSh2 (step 2).
    common::WriteOutcome review(const QString& number, int step, review::ReviewDecision decision,
                                const QString& opinion);
    // The stored effective settlement into the user's work table for its
    // voucher; the work table's name. Refused for one that is not effective.
    QString fillVoucherTable(const QString& number);

    // The lists of the form: the trades, and the employees of a trade at a
    // site with those without a site.
    QStringList departments();
    std::vector<SettlementPerson> people(const QString& site, const QString& department);
    // The people the query dialog offers, a namesake by his number (as the
    // query finds him).
    QStringList queryPeople();

private:
    // The register's right before the entry checks: a user without it
    // learns nothing of what he typed.
    std::optional<common::Refusal> missingRight(common::StoreAction action) const;

    platform::Db& db_;
    const common::Session& session_;
};

// The settlement of his at a site that settled a pay month: the first not
// rejected whose period holds the month's last day (the month settled
// whole), as his pay account finds it; else his latest dated inside the
// month (settled to that day). Nothing when none is dated in the month or
// after it.
struct MonthSettlement {
    QString number;
    QDate until;        // its 结算日期
    bool whole = true;  // false: to a day inside the month, the days after it open
    // The 基本工资 it priced its days at; nothing where it kept none.
    std::optional<double> rate = {};
};
std::optional<MonthSettlement> settlementOfMonth(platform::Db& db, const DebtHolder& holder, int year, int month);

// One wage row for a pay month: the day it paid, the days it paid, what
// it paid him (drawn and withheld) and what of it was his wage (less the
// bonus, plus the deductions).
struct MonthWageRow {
    QDate date;
    double days = 0;
    double drawn = 0;
    double towardsWage = 0;
};
using MonthWageRows = std::vector<MonthWageRow>;

// The wage rows of each holder at the site for the month (slips and sheet
// lines not rejected, other than the writer's own), found as every rule
// finds his rows: by his number, and by department and name where a row
// kept none. One read whatever the number of holders.
std::vector<MonthWageRows> monthWageRows(platform::Db& db, const QString& site, int year, int month,
                                         const std::vector<DebtHolder>& holders, const OwnWageRows& own);

// What a question about a month already paid names: the days and what the
// rows paid him.
struct PaidBefore {
    double days = 0;
    double amount = 0;
};
PaidBefore paidBefore(const MonthWageRows& rows);

// What a wage slip or sheet line for the month is told when it finds no day
// of it to pay him: the settlement that settled the month whole, or the one
// inside it after which he has no attendance.
QString noDayLeftNotice(const MonthSettlement& settled, int year, int month);
// The same, and the month's rows that paid all his days there (their
// days and amount), as monthPay finds them; nothing where a day is left
// or he has no attendance to pay.
std::optional<QString> noDayLeftReason(platform::Db& db, const DebtHolder& holder, int year, int month,
                                       const OwnWageRows& own = {});

// The review kind of settlements and its effect (ledger row and debt) as
// the review service runs it.
const review::ReviewKind& wageSettlementKind();
review::ReviewEffects wageSettlementEffects();

} // namespace employees
