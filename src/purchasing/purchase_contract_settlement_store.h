#pragma once

// The settlement of one purchase contract (a row of 供应商结算表 with its
// 合同编号, number GJS + yymmdd + serial). Settling marks the contract's
// effective unpaid deliveries paid and settled, the supplier's effective
// open payments on it settled, the contract settled and its lines' actual
// figures, all at save whatever the site's review level: the reviews change
// only the settlement row. Every marked row is recorded with the values it
// had in the settlement link table (the same as the settlements outside
// contracts), so that deleting the settlement gives exactly those back.

#include "common/outcome.h"
#include "common/session.h"
#include "platform/db/db.h"
#include "review/review_service.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace purchasing {

namespace purchase_contract_settlement_field {
inline const QString kSupplier = QStringLiteral("CmbFK0");
inline const QString kContract = QStringLiteral("CmbFK1");
inline const QString kPaidFlag = QStringLiteral("CmbFK3");
inline const QString kWay = QStringLiteral("CmbFK4");
inline const QString kActual = QStringLiteral("TxtFK2");
inline const QString kPaid = QStringLiteral("TxtFK3");
inline const QString kAmount = QStringLiteral("TxtFK4");
inline const QString kBank = QStringLiteral("TxtFK6");
inline const QString kAccount = QStringLiteral("TxtFK7");
inline const QString kRemark = QStringLiteral("TxtFK8");
inline const QString kHandler = QStringLiteral("TxtFK9");
inline const QString kDate = QStringLiteral("TxtFK10");
inline const QString kNumber = QStringLiteral("TxtFK0");
} // namespace purchase_contract_settlement_field

// One grid line: a contract line with what was delivered of it, or the
// deliveries of the contract that no line names (contract figures 0).
struct PurchaseContractSettlementLine {
    qint64 rowId = 0;            // 供销合同明细表.行ID; 0 for deliveries of no line
    QString category;            // 材料类别
    QString category2;           // 类别2
    QString name;                // 品名
    QString spec;                // 规格
    QString unit;                // 单位
    double contractQuantity = 0;
    double contractPrice = 0;
    double contractAmount = 0;
    double actualQuantity = 0;
    double actualPrice = 0;      // amount / quantity to cents; 0 without quantity
    double actualAmount = 0;
    bool priced() const { return actualQuantity != 0; }
};

// What the window shows for a contract chosen now.
struct PurchaseContractSettlementFigures {
    std::vector<PurchaseContractSettlementLine> lines{};
    double contractTotal = 0;
    double actual = 0;           // the unpaid effective deliveries
    double paid = 0;             // the effective open payments, prepayments included
    QString openRows;            // fingerprint of the rows a settle would mark now
    double amount() const;
};

struct PurchaseContractSettlement {
    QString number;
    QString supplier;     // 姓名
    QString contract;     // 合同编号
    QString site;         // the contract's, read again at settle
    QString actual;       // as shown
    QString paid;
    QString amount;
    QString paidFlag;     // 已付, 未付
    QString way;
    QString bank;
    QString account;
    QString remark;
    QString handler;      // 经办人 as stored; a new settlement stores the user, never what is typed
    QString settledOn;    // as typed
    // The open rows the shown figures were read from; a settle finding
    // others under the contract's lock is refused.
    std::optional<QString> shownOpenRows;
};

class PurchaseContractSettlementStore {
public:
    PurchaseContractSettlementStore(platform::Db& db, const common::Session& session) : db_(db), session_(session) {}

    static inline const QString kNoSupplier = QStringLiteral("供应商名称不能为空！");
    static inline const QString kNoContract = QStringLiteral("合同编号不能为空！");
    static inline const QString kNoPaidFlag = QStringLiteral("结算付款状态不能为空不能为空！");
    static inline const QString kNoWay = QStringLiteral("结算付款方式不能为空！");
    static inline const QString kNoActual = QStringLiteral("实际到货金额不能为空！");
    static inline const QString kNoPaid = QStringLiteral("已付款金额不能为空！");
    static inline const QString kNoAmount = QStringLiteral("结算金额不能为空！");
    static inline const QString kNoDate = QStringLiteral("结算日期不能为空！");
    static inline const QString kBadDate = QStringLiteral("结算日期格式不准确，正确的格式为：yyyy-mm-dd");
    static inline const QString kRemarkTooLong =
        QStringLiteral("备注字数超限制，字符不能大于100,中间的每个空格都算一个字符)");
    static inline const QString kChooseContract = QStringLiteral("合同编号不能为空，请选择合同编号！");
    static inline const QString kSettled = QStringLiteral("该合同已经结算，请检查！");
    static inline const QString kNoLines = QStringLiteral("该合同没有材料明细,请检查！");
    static inline const QString kPendingPayment =
        QStringLiteral("该合同付款中存在未审核的付款单，请根据实际情况进行审核或删除后在进行本合同的结算！");
    static inline const QString kPaidAgainst = QStringLiteral("该供应商在付款记录中有该结算付款记录,不能删除该结算！");
    static inline const QString kPaidAgainstUndo = QStringLiteral("该结算已有结算付款记录，无法反审核！");
    static inline const QString kSecondLevelPassed = QStringLiteral("该结算二级审核已经通过，无法反审核！");
    static inline const QString kFiguresChanged =
        QStringLiteral("该合同的到货或付款在您选择合同后已经改变，请重新选择合同！");
    static inline const QString kAmountNotFigures =
        QStringLiteral("结算金额应为实际到货总金额减去已付款金额，请重新选择合同！");
    static inline const QString kPaidNeedsNothingLeft = QStringLiteral("结算金额不为0时，结算付款状态只能是“未付”！");
    static inline const QString kUnknownContract = QStringLiteral("该供应商没有这个有效的供销合同，请重新选择！");
    static inline const QString kNotContractSettlement =
        QStringLiteral("该结算不是供应商供销采购合同结算单，请重新查询！");
    static inline const QString kNotMaker = QStringLiteral("您不是该结算单的经办人，不能删除！");
    static inline const QString kNothingLoaded = QStringLiteral("请先查询出您要删除的结算单，在点击该功能按钮！");
    static inline const QStringList kPaidFlags = {QStringLiteral("已付"), QStringLiteral("未付")};

    // The entry checks, in the window's order.
    std::optional<common::Refusal> check(PurchaseContractSettlement& settlement) const;

    // The supplier's effective, unsettled contracts, of every site.
    QStringList openContracts(const QString& supplier);
    // Why the chosen contract cannot be settled now (settled already).
    std::optional<QString> choiceRefusal(const QString& contract);
    QString siteOf(const QString& contract);
    // A payment on the contract that is neither effective nor settled.
    std::optional<QString> pendingPaymentRefusal(const QString& contract);
    // A payment, receipt or delivery of the contract still waiting for
    // review. The settle asks again under the contract's lock.
    std::optional<QString> pendingDocumentRefusal(const QString& contract);
    // The figures a settle now would store.
    PurchaseContractSettlementFigures figures(const QString& supplier, const QString& contract);
    // The contract's lines with the actual figures a settlement stored.
    PurchaseContractSettlementFigures settledLines(const QString& contract);

    common::SaveOutcome settle(PurchaseContractSettlement settlement);
    // Deletes the settlement shown (its version): by its maker or the
    // superuser, while no review passed it and no payment names it.
    common::WriteOutcome remove(const QString& number, const QString& shownVersion);
    QString versionOf(const QString& number);
    // True while the settlement of that number is effective: the sheet
    // prints only then.
    bool isEffective(const QString& number);
    // The two review levels (step 1 or 2); they change the settlement row
    // only. An undo is refused while a payment names the settlement, the
    // first level's also once the second passed.
    common::WriteOutcome decide(const QString& number, int step, review::ReviewDecision decision,
                                const QString& opinion = {});

private:
    std::optional<common::Refusal> missingRight(common::StoreAction action) const;
    QString lockContractOf(const QString& number);
    void markContract(const QString& number, const PurchaseContractSettlement& s, const QDate& date,
                      const PurchaseContractSettlementFigures& figures);
    void restoreContract(const QString& number);

    platform::Db& db_;
    const common::Session& session_;
};

// A contract's line figures as a settlement now would store them: its
// lines in 行ID order with the unpaid effective deliveries of each material
// (the one reader of what was delivered on a contract line), then the
// deliveries no line names in lines of their own.
PurchaseContractSettlementFigures readContractLines(platform::Db& db, const QString& contract);

// A settlement for its review: one row per line of its contract (a row
// without line figures when the contract has none), each holding the asked
// columns of the settlement and of the line, in the lines' entry order;
// kSettlementAmountInCapitals asks for 结算金额 in capitals with "元整".
inline const QString kSettlementAmountInCapitals = QStringLiteral("结算金额大写");
std::vector<QVariantList> reviewedSettlementRows(platform::Db& db, const QString& number, const QStringList& columns);

// The supplier (姓名) and contract of a settlement; empty texts when the
// number names none.
std::pair<QString, QString> settlementContract(platform::Db& db, const QString& number);

// A settlement date as typed ("2009-2-3" too); invalid when it is no day.
QDate settlementDate(const QString& text);

} // namespace purchasing
