#pragma once

// The one settlement of a main contract or sub-contract: a row of
// 合同结算表 keyed by the contract's number, the actual figures of the
// contract's lines and the contract's settled flag, written together and
// taken back together. Reviews touch only the row.
//
// The contract choice reads what the window shows (header, lines, the five
// effective sums); the save locks the contract and checks all of it again:
// a figure or a line that changed since the choice refuses the save, so the
// stored totals are always the ones the user saw. 合同实际金额 is the sum of
// the actual amounts the save writes to the lines, 结算金额 the formula over
// it, and the capitals and payment state follow that amount: a typed figure
// that disagrees is refused naming its box.

#include "common/outcome.h"
#include "common/store_access.h"
#include "review/review_frame.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace common { class Session; }
namespace platform { class Db; }

namespace contracts {

namespace works_settlement_field {
inline const QString kSite = QStringLiteral("site");
inline const QString kParty = QStringLiteral("party");
inline const QString kContract = QStringLiteral("contract");
inline const QString kPaymentState = QStringLiteral("paymentState");
inline const QString kPaymentWay = QStringLiteral("paymentWay");
inline const QString kAmount = QStringLiteral("amount");
inline const QString kCapitals = QStringLiteral("capitals");
inline const QString kActualAmount = QStringLiteral("actualAmount");
inline const QString kMaker = QStringLiteral("maker");
inline const QString kDate = QStringLiteral("date");
inline const QString kRemark = QStringLiteral("remark");
inline const QString kBank = QStringLiteral("bank");
inline const QString kAccount = QStringLiteral("account");
inline const QString kLines = QStringLiteral("lines");
} // namespace works_settlement_field

inline const QString kSettlementUnpaid = QStringLiteral("未付");
inline const QString kSettlementPaid = QStringLiteral("已付");

// One line of the contract as the settlement shows it. The agreed figures
// are shown only; the three actual figures are what the settlement writes,
// by the line's key.
struct WorksSettlementLine {
    qint64 rowId = 0;          // 合同明细表.行ID
    QString serial = {};       // 序号
    QString item = {};         // 项目名称
    QString quantity = {};     // 工作量
    QString price = {};        // 单价
    QString unit = {};         // 单位
    QString amount = {};       // 金额
    QString actualQuantity = {};
    QString actualPrice = {};
    QString actualAmount = {};
    QString remark = {};       // bz1
};

// What the contract's effective documents add to or take from it.
struct WorksSettlementSums {
    double increases = 0;      // changes "增加"
    double decreases = 0;      // changes "减少"
    double claims = 0;
    double rewards = 0;
    double paid = 0;           // payments, receipts on a main contract
};

// What choosing a contract loads into the panel.
struct WorksSettlementChoice {
    QString site = {};         // 合同表.工程名称
    QString party = {};        // 分包商名称 of party B
    QString kind = {};         // 合同名称, shown only
    double retention = 0;      // 质保金
    std::vector<WorksSettlementLine> lines{};
    double agreedAmount = 0;   // the lines' 金额: 合同金额 and the first 合同实际金额
    WorksSettlementSums sums{};
    double settlementAmount = 0;   // the formula over the figures above
};

// The panel as the user saves it: every figure as text, read by the amount
// rule (the number the text begins with).
struct WorksSettlement {
    QString contract = {};
    QString site = {};
    QString party = {};
    QString actualAmount = {};     // 合同实际金额 -> 合同金额
    QString retention = {};        // 质保金, as the choice showed it
    QString increases = {};
    QString decreases = {};
    QString claims = {};
    QString rewards = {};
    QString paid = {};
    QString amount = {};           // 结算金额
    QString capitals = {};         // 大写
    QString paymentState = {};     // 付款状态
    QString paymentWay = {};       // 结算状态
    QString bank = {};
    QString account = {};
    QString remark = {};
    QString maker = {};
    QString dateText = {};         // 结算日期 as typed
    std::vector<WorksSettlementLine> lines{};
};

// A stored settlement with its review columns, as the lists show it.
struct StoredWorksSettlement {
    WorksSettlement settlement{};
    QString state1 = {}, reviewer1 = {}, date1 = {}, opinion1 = {};
    QString state2 = {}, reviewer2 = {}, date2 = {}, opinion2 = {};
    bool effective = false;        // 状态 1
    int level = 0;                 // 级别
    QString version = {};          // a delete of a changed row is refused
    // Filled by load() only: the contract's 合同名称 and what the review
    // frame of the register shows.
    QString contractKind = {};
    review::ReviewFrame frame{};
};

// The register's query; empty members set no condition.
struct WorksSettlementQuery {
    QString site = {}, party = {}, contract = {}, reviewState = {};
    QDate from = {}, to = {};      // 结算日期, both days included
};

// The settlement amount: actual − retention + increases − decreases −
// claims + rewards − paid, left to right.
double worksSettlementAmount(double actualAmount, double retention, const WorksSettlementSums& sums);
// The payment state a settlement amount gives: "已付" for 0, else "未付".
QString worksSettlementPaymentState(const QString& amountText);
// 删除 of a shown settlement: its maker or the superuser, while no level
// passed it. The store refuses the same.
bool mayDeleteWorksSettlement(const StoredWorksSettlement& stored, const common::Session& session);

// What the contract's effective changes, claims, rewards and payments come
// to: what a settlement starts from, and the account shows until there is one.
WorksSettlementSums effectiveWorksSettlementSums(platform::Db& db, const QString& contract);

// True while a settlement payment or retention return, in any state, names
// the contract's settlement: the settlement is then neither deleted nor
// taken back by an undo.
bool settlementPaidAgainst(platform::Db& db, const QString& contract);

// The contract's effective settlement amount; none without an effective one.
std::optional<double> effectiveWorksSettlementAmount(platform::Db& db, const QString& contract);

// The sheet's work table: the stored settlement by its key while it is
// effective. Empty when there is nothing to print.
QString fillWorksSettlementSheetTable(platform::Db& db, const common::Session& session, const QString& contract);

class WorksSettlementStore {
public:
    WorksSettlementStore(platform::Db& db, const common::Session& session,
                         common::StoreAccess access = common::StoreAccess::Write);

    // 总(分)包合同结算管理
    static constexpr int kFunction = 64;

    static inline const QString kNoContractChosen = QStringLiteral("合同编号不能为空，请选择合同编号！");
    static inline const QString kAlreadySettled = QStringLiteral("该合同已经结算，请检查！");
    static inline const QString kPendingClaim = QStringLiteral("该合同存在未审核或审核未通过的合同索赔单,请检查！");
    static inline const QString kPendingReward = QStringLiteral("该合同存在未审核或审核未通过的合同奖励单,请检查！");
    static inline const QString kPendingChange = QStringLiteral("该合同存在未审核或审核未通过的合同变更单,请检查！");
    static inline const QString kPendingPayment = QStringLiteral("该合同存在未审核或审核未通过的合同付款单,请检查！");
    static inline const QString kNoLines = QStringLiteral("该合同没有材料明细,请检查！");
    static inline const QString kContractMissing = QStringLiteral("该合同不存在或尚未生效，请重新选择合同！");
    static inline const QString kFiguresChanged =
        QStringLiteral("该合同的质保金、变更、索赔、奖励或付款金额已经改变，请重新选择合同！");
    static inline const QString kLinesChanged = QStringLiteral("该合同的明细已经改变，请重新选择合同！");

    static inline const QString kNoSite = QStringLiteral("工地名称不能为空！");
    static inline const QString kNoParty = QStringLiteral("合同乙方不能为空！");
    static inline const QString kNoContract = QStringLiteral("合同编号不能为空！");
    static inline const QString kNoPaymentState = QStringLiteral("结算付款状态不能为空不能为空！");
    static inline const QString kNoPaymentWay = QStringLiteral("结算付款方式不能为空！");
    static inline const QString kNoAmount = QStringLiteral("结算金额不能为空！");
    static inline const QString kNoCapitals = QStringLiteral("大写不能为空！");
    static inline const QString kNoActualAmount = QStringLiteral("合同实际金额不能为空！");
    static inline const QString kNoMaker = QStringLiteral("经办制单人不能为空！");
    static inline const QString kNoDate = QStringLiteral("结算日期不能为空！");
    static inline const QString kBadDate = QStringLiteral("结算日期格式不准确，正确的格式为：yyyy-mm-dd");
    static inline const QString kRemarkTooLong =
        QStringLiteral("备注字数超限制，字符不能大于100,中间的每个空格都算一个字符)");

    static inline const QString kNotMaker = QStringLiteral("只有制单人或超级用户才能删除该合同结算！");
    static inline const QString kPassedNotDeleted = QStringLiteral("该合同结算已经审核通过，不能删除！");
    static inline const QString kPaidAgainst = QStringLiteral("该合同结算已有结算付款或退质保金，不能删除！");
    static inline const QString kActualNotLines = QStringLiteral("合同实际金额应为明细实际金额之和%1，请检查！");
    static inline const QString kAmountNotFormula =
        QStringLiteral("结算金额应为%1（合同实际金额－质量保证金＋合同变更增项金额－合同变更减项金额－合同索赔金额＋"
                       "合同奖励金额－已付款金额），请检查！");
    static inline const QString kPaymentStateReplaced = QStringLiteral("结算金额付款状态已按结算金额保存为：%1");

    // The contract choice, its checks in the register's order, then what
    // the panel loads. Reads only.
    std::optional<common::Refusal> choiceProblem(const QString& contract);
    std::optional<WorksSettlementChoice> choose(const QString& contract, common::Refusal* refusal = nullptr);

    // The register's checks, in its order, before anything is read.
    static std::optional<common::Refusal> checkEntry(const WorksSettlement& settlement);

    // A new settlement at the site's review level; the outcome's number is
    // the contract, its level the level.
    common::SaveOutcome save(const WorksSettlement& settlement);
    common::WriteOutcome remove(const QString& contract, const QString& version);

    std::optional<StoredWorksSettlement> load(const QString& contract);
    // The register's list: the settlements of the user's sites that match,
    // oldest settlement date first; without their lines.
    std::vector<StoredWorksSettlement> query(const WorksSettlementQuery& query);
    // The contracts the contract lists offer, in the user's sites: of the
    // party's name when given, else of the site when given, else all.
    QStringList contractsFor(const QString& site, const QString& partyName);

private:
    std::optional<common::Refusal> missingRight() const;

    platform::Db& db_;
    const common::Session& session_;
    common::StoreAccess access_;
};

} // namespace contracts
