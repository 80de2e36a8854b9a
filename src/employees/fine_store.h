#pragma once

// Fines (罚款表, one row per fine, number FAK + yymmdd + serial). A fine
// charges one employee an amount at one site, paid either in cash on the
// spot (one money-in row of the fund-flow ledger) or deducted from his pay
// later (his debt rises through the employee-debt service). It takes effect
// at its save when the site's level for "罚款" is 0, otherwise at the pass of
// its last level, and only then does its effect exist.
//
// Every write locks the fine, refuses a screen older than the stored fine,
// reverses the stored effect when the stored fine is effective (from the
// stored person, way and amount) and applies the new one when it is
// effective now: an edit to another person gives the first his debt back,
// an edit of a waiting fine takes nothing off, and nothing is applied or
// reversed twice. The maker of a new fine is the logged-in user; only he or
// the superuser changes or deletes it, and a passed level freezes it.

#include "common/outcome.h"
#include "common/session.h"
#include "employees/employee_debt.h"
#include "platform/db/db.h"
#include "review/review_service.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace employees {

inline const QString kCashNow = QStringLiteral("现金现付");
inline const QString kFromPay = QStringLiteral("工资或结算扣款");

namespace fine_field {
inline const QString kNumber = QStringLiteral("number");
inline const QString kSite = QStringLiteral("site");
inline const QString kDepartment = QStringLiteral("department");
inline const QString kPerson = QStringLiteral("person");
inline const QString kReason = QStringLiteral("reason");
inline const QString kAmount = QStringLiteral("amount");
inline const QString kCapitals = QStringLiteral("capitals");
inline const QString kWay = QStringLiteral("way");
inline const QString kDate = QStringLiteral("date");
inline const QString kMaker = QStringLiteral("maker");
} // namespace fine_field

// A fine as the slip's fields hold it.
struct Fine {
    QString number;       // 编号; empty for a new fine (the save draws it)
    QString version;      // of the stored fine as shown; empty for a new one
    QString site;         // 工地名称
    QString department;   // 部门 (the employee's 工种)
    QString person;       // 姓名
    QString reason;       // 备注, at most 100 characters
    QString amount;       // 金额, as typed
    QString capitals;     // 大写
    QString way;          // 付款方式: 现金现付 or 工资或结算扣款
    QString date;         // 日期, as typed
    QString maker;        // 经办人; shown only: the store decides it
    // 员工编号 chosen where namesakes share his department and name (or
    // the one the stored fine kept); empty: found by them.
    QString employee = {};
};

// The list conditions of the query panel; empty ones add nothing.
struct FineQuery {
    QString site, department, person, way, maker;
    QDate from, to;   // 日期, both days included; invalid: open
};

// A stored fine as the slip shows it.
struct ShownFine {
    Fine fine;
    int level = 0;            // 级别
    bool effective = false;   // 状态 = 1
    QString frameState;       // TxtSh0: "未审核", "一级审核通过", "二级审核未通过", ...
    QString reviewer, opinion;
    QDate reviewDate;
    bool canChange = false;   // 删除, 保存: the maker or the superuser, no level passed
    bool canPrint = false;    // 打印: effective
};

class FineStore {
public:
    FineStore(platform::Db& db, const common::Session& session) : db_(db), session_(session) {}

    static inline const QString kReasonTooLong =
        QStringLiteral("备注字数超限制，字符不能大于100,中间的每个空格都算一个字符)");
    static inline const QString kAmountNotANumber = QStringLiteral("罚款金额必须是数字！");
    static inline const QString kAmountNotPositive = QStringLiteral("罚款金额必须大于0！");
    static inline const QString kBadDate = QStringLiteral("罚款日期不是有效的日期！");
    static inline const QString kBadWay = QStringLiteral("罚款支付方式只能是“现金现付”或“工资或结算扣款”！");
    static inline const QString kNotMaker = QStringLiteral("只有经办制单人或超级用户才能修改或删除该罚款单！");
    static inline const QString kNumbersUsedUp = QStringLiteral("今天的罚款单号已经用完，无法保存！");
    static inline const QString kSecondLevelPassed = QStringLiteral("该罚款单已经通过二级审核，无法反审核！");
    static inline const QString kNotEffective = QStringLiteral("审核通过后方可打印！");
    // Who may save, delete and decide: common::rights::kFine.

    // The first empty field of the slip, told by its caption.
    static std::optional<common::Refusal> firstEmptyField(const Fine& fine);
    // The slip's checks in its order (编号 excepted: the save draws it),
    // then the amount, date and way.
    static std::optional<common::Refusal> check(const Fine& fine);

    // The 21 list columns (序号 excepted) of the fines of the user's sites
    // matching the query, oldest first.
    platform::Rows query(const FineQuery& query);
    std::optional<ShownFine> shown(const QString& number);
    QString previewNumber();

    // A new fine or a change of the shown one, at its site's level read in
    // the save's transaction; the outcome carries the number and the level.
    common::SaveOutcome save(Fine fine);
    common::WriteOutcome remove(const QString& number, const QString& version);
    // The decisions of FrmFkSh1 (step 1) and FrmFkSh2 (step 2).
    common::WriteOutcome review(const QString& number, int step, review::ReviewDecision decision,
                                const QString& opinion);
    // The stored effective fine into the user's work table for its voucher;
    // the work table's name. Refused for a fine that is not effective.
    QString fillVoucherTable(const QString& number);

    // Lists of the slip: the trades and the site's requisition units, the
    // people of a department at a site (and those without a site),
    // namesakes with their numbers.
    QStringList departments(const QString& site);
    std::vector<ChosenPerson> people(const QString& site, const QString& department);
    // The same for the query panel: the user's sites.
    QStringList peopleInScope(const QString& department);

private:

    platform::Db& db_;
    const common::Session& session_;
};

// The review kind of fines and its effect (ledger row or debt) as the
// review service runs it.
const review::ReviewKind& fineKind();
review::ReviewEffects fineEffects();

} // namespace employees
