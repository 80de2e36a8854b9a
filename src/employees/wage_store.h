#pragma once

// Wage slips: rows of 工资表. A slip pays one employee of one site for one
// month and is one row, addressed by its 行ID; its number "GZ" + yymmdd +
// serial is drawn in the save's transaction from the one daily serial of
// 工资表, which the batch wage sheets share (a sheet keeps all its rows under
// one number). The level of (site, "员工工资") is stored on the row: at 0
// the slip is effective at once, above 0 it waits for the wage reviews,
// whose last pass makes it effective.
//
// An effective slip that pays something keeps one money-out row in the
// fund-flow ledger, and what it withholds in 借款归还 is off the
// employee's debt (employee_debt.h). Every write locks the number,
// refuses a screen older than the stored row, a row of a batch sheet, a
// user neither the maker nor the superuser and a slip a level has passed;
// the stored ledger row goes and comes back only if the slip is effective
// at the level read now.

#include "common/outcome.h"
#include "common/session.h"
#include "employees/employee_accounts.h"
#include "employees/employee_debt.h"
#include "employees/wage_settlement_store.h"
#include "platform/db/db.h"
#include "review/review_service.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace employees {

namespace wage_field {
inline const QString kNumber = QStringLiteral("number");
inline const QString kDate = QStringLiteral("date");
inline const QString kAmount = QStringLiteral("amount");
inline const QString kCapitals = QStringLiteral("capitals");
inline const QString kBank = QStringLiteral("bank");
inline const QString kAccount = QStringLiteral("account");
inline const QString kVoucher = QStringLiteral("voucher");
inline const QString kRemark = QStringLiteral("remark");
inline const QString kRepayment = QStringLiteral("repayment");
inline const QString kBaseWage = QStringLiteral("baseWage");
inline const QString kBonus = QStringLiteral("bonus");
inline const QString kDeductions = QStringLiteral("deductions");
inline const QString kDays = QStringLiteral("days");
inline const QString kPerson = QStringLiteral("person");
inline const QString kWay = QStringLiteral("way");
inline const QString kDepartment = QStringLiteral("department");
inline const QString kSite = QStringLiteral("site");
inline const QString kYear = QStringLiteral("year");
inline const QString kMonth = QStringLiteral("month");
} // namespace wage_field

// A slip as the register's fields hold it; texts as typed.
struct WageSlip {
    qint64 rowId = 0;        // 行ID of the stored slip; 0 for a new one
    QString version;         // of the stored row as shown; empty for a new one
    QString number;          // 工资编号; shown only: the save draws a new slip's
    QString date;            // 日期
    QString amount;          // 支取金额
    QString capitals;        // 大写; shown only: the save writes the amount's
    QString bank, account, voucher;   // 银行, 银行帐号, 票据号码
    QString remark;          // 备注, at most 150 characters
    QString repayment;       // 借款归还
    QString baseWage;        // 基本工资
    QString bonus;           // 奖金
    QString deductions;      // 扣款
    QString days;            // 天数
    QString person;          // 姓名
    QString way;             // 付款方式
    QString department;      // 类别 (the employee's 工种)
    QString site;            // 工地名称
    QString year, month;     // 应付年份, 应付月份
    QString maker;           // 经办人; shown only: the store decides it
    // 员工编号 chosen where namesakes share his department and name (or
    // the one his stored slip kept); empty: found by them.
    QString employee = {};
};

// A stored row as the register shows it.
struct ShownWageSlip {
    WageSlip slip;
    int level = 0;
    bool effective = false;   // 状态 = 1
    QString frameState;       // TxtSh0
    QString reviewer, opinion;
    QDate reviewDate;
    bool sheetRow = false;    // a row of a batch sheet: read-only here
    bool canChange = false;   // 删除, 保存: maker or superuser, no level passed, a slip
    bool canPrint = false;    // 打印: effective
};

// What choosing an employee fills in.
struct WagePresets {
    QString department;   // 工种
    double baseWage = 0;  // 基本工资
    double openDebt = 0;  // what he owes (员工表.欠款金额), proposed as 借款归还
    QString wageType;     // 工资类型
};

class WageSlipStore {
public:
    WageSlipStore(platform::Db& db, const common::Session& session) : db_(db), session_(session) {}

    static inline const QString kEmptyField = QStringLiteral("%1不能为空！");
    static inline const QString kRemarkTooLong =
        QStringLiteral("备注字数超限制，字符不能大于150,中间的每个空格都算一个字符)");
    static inline const QString kNotANumber = QStringLiteral("%1必须是数字！");
    static inline const QString kBadDate = QStringLiteral("付款日期不是有效的日期！");
    static inline const QString kBadYear = QStringLiteral("应付年份必须是四位数的年份！");
    static inline const QString kBadMonth = QStringLiteral("应付月份必须是1到12的数字！");
    static inline const QString kNotMaker = QStringLiteral("只有经办人或超级用户才能修改或删除该工资单！");
    static inline const QString kNumbersUsedUp = QStringLiteral("今天的工资编号已经用完，无法保存！");
    static inline const QString kSheetRow = QStringLiteral("该记录属于批量生成的工资表，请在批量生成窗口中修改或删除！");
    static inline const QString kNotEffective = QStringLiteral("审核通过后方可打印！");
    // kMonthPaidBy: the days and the amount the month's other rows paid.
    static inline const QString kPaidBefore = kMonthPaidBy + QStringLiteral("，确认还要保存这张工资单吗？");
    // A month of a wage paid by the days that other rows paid in full or in
    // part (kMonthPaidInFull, kMonthPaidInPart), or with no day recorded
    // (kMonthNotAttended).
    static inline const QString kPaidInFull = kMonthPaidInFull + QStringLiteral("，确认还要保存这张工资单吗？");
    static inline const QString kPaidInPart = kMonthPaidInPart + QStringLiteral("，确认还要保存这张工资单吗？");
    static inline const QString kNotAttended = kMonthNotAttended + QStringLiteral("，确认还要保存这张工资单吗？");
    // A pay beyond what the month's days earn (kMonthPaidBeyond).
    static inline const QString kPaidBeyond = kMonthPaidBeyond + QStringLiteral("，确认还要保存这张工资单吗？");
    // The id of the questions above, one asked a save.
    static constexpr int kPaidBeforeQuestion = 1;

    // The entry checks in the register's order, before any database work.
    static std::optional<common::Refusal> check(const WageSlip& slip);

    // A new slip, or a change of the shown one, at its site's level read in
    // the save's transaction. The outcome carries the number and the level;
    // `slip` gets the stored number and 行ID.
    common::SaveOutcome save(WageSlip& slip, const common::Answers& answers = {});
    common::WriteOutcome remove(qint64 rowId, const QString& version);
    std::optional<ShownWageSlip> shown(qint64 rowId);
    // The 行ID of the slip stored under `number`; 0 when there is none.
    qint64 rowOf(const QString& number);

    // The stored effective row into the user's work table for its voucher;
    // the work table's name. Refused for a row that is not effective (or gone).
    QString fillVoucher(qint64 rowId);

    QString previewNumber();
    // The employee of that name at the site (or one without a site), or
    // the one of that number where namesakes share the name.
    std::optional<WagePresets> presets(const QString& site, const QString& person, const QString& number = {});
    // The days of his attendance that month that no settlement of his at
    // the site has settled and no other slip or sheet line has paid;
    // nothing when none is left. `ownRow`: the shown slip, which pays none
    // of them yet.
    std::optional<double> attendanceDays(const QString& site, const QString& department, const QString& person,
                                         int year, int month, const QString& number = {}, qint64 ownRow = 0);
    // The month as his pay account has it (monthPay); nothing where a
    // settlement settled it whole.
    std::optional<MonthPay> monthPay(const QString& site, const QString& department, const QString& person, int year,
                                     int month, const QString& number = {}, qint64 ownRow = 0);
    // Why no day of the month is left to pay him (noDayLeftReason); nothing
    // where he simply has no attendance.
    std::optional<QString> noDayLeft(const QString& site, const QString& department, const QString& person, int year,
                                     int month, const QString& number = {}, qint64 ownRow = 0);

    // The lists of the register: the user's sites, the trades, the employees
    // of a site (and those without a site), the people the query offers (a
    // namesake by his number, as the query finds him).
    QStringList sites() const;
    QStringList departments();
    // The people a slip is for: those of the site (and those without a
    // site), of the department where one is given; a name another of the
    // list shares comes with his number, and he is chosen by it.
    std::vector<ChosenPerson> people(const QString& site, const QString& department = {});
    QStringList queryPeople();

private:
    platform::Db& db_;
    const common::Session& session_;
};

// The review kind of wages and its effect (one ledger row per effective
// row of a number) as the review service runs it.
const review::ReviewKind& wageKind();
review::ReviewEffects wageEffects();

} // namespace employees
