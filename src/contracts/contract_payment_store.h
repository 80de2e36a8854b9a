#pragma once

// Money received under a main contract and paid under a sub-contract: one
// row of 合同付款表 per receipt or payment, keyed by the contract and a
// serial within it. The contract's kind alone decides the direction.
//
// A save or delete locks the contract first: the serial is drawn, the
// settled state read and the payable limit computed under that lock, so
// two workstations paying on one contract take turns. The site is always
// the contract's 工程名称 and the party its party B, read under the lock.
//
// A payment is effective (状态 1) exactly while it has its one fund-flow
// row "GbsFk:" + contract + ":" + serial; every save takes the stored row's
// ledger row away and writes one only when the row ends effective. After
// every save, delete, pass and undo the contract's settlement reads "已付"
// while its effective settlement payments reach its amount, else "未付".

#include "common/accounts.h"
#include "common/outcome.h"
#include "review/review_service.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace common { class Session; }
namespace platform { class Db; }

namespace contracts {

inline const QString kAdvance = QStringLiteral("预付");
inline const QString kSettlementPayment = QStringLiteral("结算付款");
inline const QString kRetentionReturn = QStringLiteral("退质保金");

namespace contract_payment_field {
inline const QString kSite = QStringLiteral("site");
inline const QString kKind = QStringLiteral("kind");
inline const QString kContract = QStringLiteral("contract");
inline const QString kWay = QStringLiteral("way");
inline const QString kAmount = QStringLiteral("amount");
inline const QString kParty = QStringLiteral("party");
inline const QString kSerial = QStringLiteral("serial");
inline const QString kRemark = QStringLiteral("remark");
inline const QString kDate = QStringLiteral("date");
} // namespace contract_payment_field

// A payment as the register window enters it. A change writes only the
// way, amount, capitals, bank, account, bill, date and remark: the
// contract, serial, party, kind, maker and site of the stored row stay.
struct ContractPayment {
    QString site;          // 工地名称 as picked; the save takes the contract's
    QString kind;          // 付款类别
    QString contract;      // 合同编号
    QString party;         // 姓名 (合同乙方) as shown
    int serial = 0;        // 机器编号; 0 for a new payment
    QString amount;        // 金额, as typed
    QString capitals;      // 大写
    QString way;           // 付款方式
    QString bank;          // 银行
    QString account;       // 银行帐号
    QString bill;          // 票据编号
    QString remark;        // 备注
    QDate date;            // 发生日期
    QString version;       // of the stored row as shown; empty for a new one
};

// A stored payment with its review columns, as the lists show it.
struct StoredContractPayment {
    ContractPayment payment;
    QString maker;                     // 制单人
    QString state1, reviewer1, date1, opinion1;
    QString state2, reviewer2, date2, opinion2;
    bool effective = false;            // 状态 1
    int level = 0;                     // 级别
};

// The review a register shows of a stored payment: levels 1 and 2 only; at
// level 2 the level that acted last, prefixed "一级审核" or "二级审核".
struct ShownPaymentReview {
    bool shown = false;
    QString state, reviewer, date, opinion;
    QString label;                     // LabSh: 已审核, 未通过审核, or the state
};
ShownPaymentReview shownPaymentReview(const StoredContractPayment& stored);
// 删除 and 保存 of a shown payment: its maker or the superuser, while no
// level passed it. The store refuses the same.
bool mayChangePayment(const StoredContractPayment& stored, const common::Session& session);

// The register's query; empty members set no condition.
struct ContractPaymentQuery {
    QString party, contract, kind, way, site, maker;
    QDate from, to;                    // 发生日期, both days included
};

// What the register shows when a contract is picked.
struct ContractPick {
    QString party;                     // empty: the contract's party is gone
    int nextSerial = 1;
    bool open = true;                  // not settled
    QString warning;                   // the kind does not fit the contract
};

// What may still be paid, or why the kind does not fit the contract.
struct PayableAmount {
    double amount = 0;
    std::optional<common::Refusal> refusal{};
};

// The fund-flow ledger's 单据编号 and 摘要 of a payment.
QString paymentLedgerNumber(const QString& contract, int serial);
QString paymentLedgerMemo(const QString& party, const QString& way);

class ContractPaymentStore {
public:
    ContractPaymentStore(platform::Db& db, const common::Session& session);

    // 总(分)包合同收(付)款管理: who may save or delete a payment.
    static constexpr int kFunction = 63;

    static inline const QString kNoSite = QStringLiteral("工地名称不能为空！");
    static inline const QString kNoKind = QStringLiteral("付款类别不能为空！");
    static inline const QString kNoContract = QStringLiteral("合同编号不能为空！");
    static inline const QString kNoWay = QStringLiteral("付款方式不能为空！");
    static inline const QString kNoAmount = QStringLiteral("付款金额不能为空！");
    static inline const QString kNoParty = QStringLiteral("合同乙方不能为空！");
    static inline const QString kNoSerial = QStringLiteral("流水号不能为空！");
    static inline const QString kRemarkTooLong =
        QStringLiteral("备注字数超限制，字符不能大于50,中间的每个空格都算一个字符)");
    static inline const QString kUnknownKind = QStringLiteral("付款类别只能是“预付”、“结算付款”或“退质保金”！");
    static inline const QString kAmountNotPositive = QStringLiteral("支取金额必须大于0！");
    static inline const QString kContractMissing = QStringLiteral("该合同不存在或尚未生效，请重新选择合同！");
    // The same found by a review's pass, where no contract is chosen: %1 the
    // payment's contract.
    static inline const QString kContractMissingAtPass = QStringLiteral("合同%1不存在或尚未生效，该付款不能审核通过！");
    static inline const QString kPartyMissing =
        QStringLiteral("合同主体不存在(可能被删除，如果是删除请在合同主体中补录进去。)，请核实！");
    static inline const QString kAdvanceOnSettled =
        QStringLiteral("该合同已结算，付款类别请选择：结算付款或退质保金选项！");
    static inline const QString kSettledKindOnOpen = QStringLiteral("该合同未结算，付款类别请选择：预付！");
    static inline const QString kSettlementNotEffective =
        QStringLiteral("该合同结算审核未通过或未审核，不能进行结算付款，请检查！");
    static inline const QString kOverLimit = QStringLiteral("您填写的金额已经大于可付款金额，可付款金额为：%1元");
    static inline const QString kNothingLeft = QStringLiteral("该合同已经付款完毕，不能再付款！");
    static inline const QString kNotMaker = QStringLiteral("只有制单人或超级用户才能修改或删除该付款单！");
    static inline const QString kAdvanceOfSettledContract =
        QStringLiteral("该合同已结算，预付款不能再修改或删除！");
    // What stands on a contract: %1 the payments' serials.
    static inline const QString kPaidOnContract =
        QStringLiteral("该合同已有生效的收(付)款（流水号：%1），不能反审核、驳回或改为未审核！");
    // %2: what they would be paid beyond what may be paid.
    static inline const QString kPaymentsOverLimit =
        QStringLiteral("该合同的收(付)款（流水号：%1）将超出可付款金额%2元，请检查！");

    // The contracts a payment may be made on at `site`: effective, within the
    // user's sites.
    QStringList contractsOfSite(const QString& site);
    // Party, next serial, settled state and the kind warning of a contract.
    ContractPick pickContract(const QString& contract, const QString& kind);
    int previewSerial(const QString& contract);

    // What may still be paid on the contract for the kind, rounded to three
    // decimals; `serial` names a stored payment whose amount counts as
    // unpaid again (a change). The same figure the save checks under the
    // contract's lock; here read without it, as a proposal.
    PayableAmount payable(const QString& kind, const QString& contract, int serial = 0);

    // The register's list: the rows of the user's sites that match, oldest first.
    std::vector<StoredContractPayment> query(const ContractPaymentQuery& query);
    std::optional<StoredContractPayment> load(const QString& contract, int serial);
    // The names the maker condition offers.
    QStringList makerNames();
    // The contracts the query's contract condition offers: of the site and
    // of the party's name when given (a name two parties share names both).
    QStringList contractsFor(const QString& site, const QString& partyName);

    // The register's checks, in its order, before anything is read.
    static std::optional<common::Refusal> checkEntry(const ContractPayment& payment);

    // A new payment (serial 0) or a change of the shown one at the site's
    // review level; the outcome's number is the serial, its level the level.
    common::SaveOutcome save(const ContractPayment& payment);
    common::WriteOutcome remove(const QString& contract, int serial, const QString& version);

private:
    std::optional<common::Refusal> missingRight() const;
    void refuseUnchangeable(const StoredContractPayment& stored, bool contractOpen) const;

    platform::Db& db_;
    const common::Session& session_;
};

// The voucher's work table: the stored payment by its key while it is
// effective, its capitals read from its stored amount. Empty when there is
// nothing to print.
QString fillPaymentVoucherTable(platform::Db& db, const common::Session& session, const QString& contract, int serial);

// ---- shared with the review stores, inside the caller's transaction.

// A payment's review: its ledger row while effective; its contract locked
// first; and at the pass that makes it effective, what it stands on as the
// save found it (the contract effective, its settlement effective for a
// settlement's kinds) and the contract's account marked.
review::ReviewEffects contractPaymentEffects();

// What a works contract allows against its payments, one account
// (common/accounts.h): no effective payment while the contract is not
// effective (undone, rejected, re-saved to wait for review); on an open
// contract its effective payments within what may be paid in advance (its
// amount at its limit, less the retention, with its effective changes,
// claims and rewards: the save's formula); on a settled one its
// settlement payments within its effective settlement and its retention
// returns within the retention. Every write that changes a figure of it
// (a payment saved or passed, a change, claim or reward saved, deleted or
// decided, the contract re-saved or decided, a settlement saved or
// deleted) marks the contract; the rule refuses naming the payments.
const common::Account& worksContractAccount();
void markWorksContracts(platform::Db& db, const QStringList& contracts);

// The contract's settlement reads "已付" while its effective settlement
// payments reach the amount of its effective settlement, else "未付".
void refreshSettlementPaidState(platform::Db& db, const QString& contract);
// Writes the stored payment's ledger row afresh (its old one goes).
void writePaymentLedgerRow(platform::Db& db, const QString& contract, int serial);
void removePaymentLedgerRow(platform::Db& db, const QString& contract, int serial);

} // namespace contracts
