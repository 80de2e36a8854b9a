#pragma once

// Payments to a supplier (供应商帐目明细, number FK + yymmdd + serial in
// 工资编号, one daily serial for both books below).
//
// The store serves one of two books of the same table: the payments outside
// purchase contracts (PaymentBook::WithoutContract) and those on a purchase
// contract (PaymentBook::OnContract, the window 供销合同付款管理 and its two
// reviews). Both save, book their ledger row, mark their settlement and are
// reviewed through the same steps; the book decides the rows it sees, the
// rights, the review kind and the limits.
//
// Two windows write them, through the same rules: the payment window
// FrmGysfk and the supplier window's older payment page. A payment is saved
// under the right to pay suppliers, at the review level of its site for
// "供应商付款" with its maker; at level 0 it is effective at once, otherwise
// it waits for FrmGysFkSh1 / FrmGysFkSh2 (review). Its fund-flow row exists
// exactly while it is effective, built from the stored row.
//
// A payment of class "应付" may not pass what the supplier may still be paid
// (OwedCalculator::payable); a "结算付款" pays one settlement and may not
// pass what is left of it, and the settlement reads "已付" while its
// effective payments reach its amount. The store checks the limit at every
// save (the payments still waiting for their review counted, as their
// reviews will count them before this one's), under the
// lock of the supplier at the site (or of the contract),
// whatever the window said when the field was left, and again when a review
// makes a waiting payment effective: two waiting payments may not both be
// passed past the limit, nor one on a contract since turned down. A change
// or delete carries the version of the payment as it was shown and is
// refused when it has changed since.

#include "common/messages.h"
#include "common/outcome.h"
#include "common/session.h"
#include "platform/db/db.h"
#include "review/review_service.h"

#include <QDate>
#include <QString>
#include <optional>

namespace suppliers {

inline const QString kPayable = QStringLiteral("应付");
inline const QString kPrepayment = QStringLiteral("预付");
inline const QString kSettlementPayment = QStringLiteral("结算付款");

enum class PaymentBook { WithoutContract, OnContract };

namespace payment_field {
inline const QString kSupplier = QStringLiteral("supplier");
inline const QString kWay = QStringLiteral("way");
inline const QString kAmount = QStringLiteral("amount");
inline const QString kDate = QStringLiteral("date");
inline const QString kRemark = QStringLiteral("remark");
inline const QString kSettlement = QStringLiteral("settlement");
inline const QString kSite = QStringLiteral("site");
inline const QString kContract = QStringLiteral("contract");
inline const QString kClass = QStringLiteral("class");
inline const QString kBank = QStringLiteral("bank");
inline const QString kAccount = QStringLiteral("account");
} // namespace payment_field

struct SupplierPayment {
    QString number;        // 工资编号; drawn by the save of a new payment
    QString version;       // of the stored payment as shown; empty for a new one
    QDate date;            // 日期
    QString kind;          // 供应商类别 (the supplier window's page only)
    QString supplier;      // 姓名
    QString way;           // 类别: 现金, 支票, 汇票, 网银
    QString amount;        // 支取金额, as typed
    QString capitals;      // 大写; shown only: the save writes the stored amount's
    QString bank;          // 银行
    QString account;       // 银行帐号
    QString bill;          // 票据号码
    QString remark;        // 备注 ("无" when empty)
    QString paymentClass;  // 付款类别: 应付, 预付, 结算付款
    QString site;          // 工地名称
    QString settlement;    // 结算编号 of a 结算付款
    QString contract;      // 合同编号: the purchase contract paid (OnContract only)
};

// The list conditions of the payment window; empty ones add nothing.
struct PaymentQuery {
    QString supplier;      // 姓名
    QString number;        // 工资编号
    QString reviewState;   // "未审核" / "未通过": not effective; "通过": effective
    QString paymentClass;  // 付款类别
    QString way;           // 类别
    QString maker;         // 经办人
    QString contract;      // 合同编号 (OnContract only)
    QDate from;            // 日期, both days included
    QDate to;
};

// A stored payment as the payment window shows it.
struct ShownPayment {
    SupplierPayment payment;   // with its version
    QString maker;             // 经办人
    QString state1, reviewer1, date1, opinion1;
    QString state2, reviewer2, date2, opinion2;
    bool effective = false;    // 状态 1
    int level = 0;             // 级别
    bool settled = false;      // a settlement covers it (a 结算付款 never reads settled)
};

// The review a payment window shows of a stored payment: the state (at
// level 2 that of the level that acted last, "一级审核" or "二级审核" before
// it), the reviewer, date and opinion, and the stamp.
struct ShownReview {
    bool shown = false;        // levels 1 and 2 only
    QString state, reviewer, date, opinion, stamp;
    bool passed = false;       // a level passed it: frozen
};
ShownReview shownReview(const ShownPayment& shown);
// 删除 and 保存 of a shown payment: its maker or the superuser, while no
// level passed it and no settlement covers it. The store refuses the same.
bool mayChange(const ShownPayment& shown, const common::Session& session);

using review::ReviewDecision;

class SupplierPaymentStore {
public:
    SupplierPaymentStore(platform::Db& db, const common::Session& session,
                         PaymentBook book = PaymentBook::WithoutContract)
        : db_(db), session_(session), book_(book)
    {
    }

    // The fields a payment names first, in the order they are checked
    // (CmbFK 1 to 3): an empty one is told by its label.
    static inline const char* const kFirstFields[] = {"供应商名称", "付款方式", "付款类别"};
    static QString emptyFirstField(int index) { return common::emptyFieldMessage(QString::fromUtf8(kFirstFields[index])); }
    static inline const QString kNoAmount = QStringLiteral("支取金额不能为空！");
    static inline const QString kNoDate = QStringLiteral("支取日期不能为空！");
    static inline const QString kRemarkTooLong =
        QStringLiteral("备注字数超限制，字符不能大于150,中间的每个空格都算一个字符)");
    static inline const QString kOverLimit = QStringLiteral("您填写的金额已经大于可付款金额，可付款金额为：%1元");
    static inline const QString kNoSettlement = QStringLiteral("请查询选择结算单！");
    static inline const QString kSettlementPaid = QStringLiteral("该结算单已经付款完毕，请重新选择！");
    static inline const QString kOtherSupplier = QStringLiteral("该结算单与付款供应商不一致，请重新选择！");
    static inline const QString kNoSite = QStringLiteral("请选择工地名称！");
    static inline const QString kNotMaker = QStringLiteral("只有制单人或超级用户才能修改或删除该付款单！");
    static inline const QString kNumbersUsedUp = QStringLiteral("今天的付款单号已经用完，无法保存！");
    static inline const QString kSecondLevelPassed =
        QStringLiteral("该付款二级审核已经通过,该审核级别无法进行反审核！");
    static inline const QString kSettledNoUndo1 = QStringLiteral("该合同付款已经参与结算,不能反审核，请检查!");
    static inline const QString kSettledNoUndo2 = QStringLiteral("该合同付款已经参与结算不能反审核，请检查!");

    // ---- the contract book's own texts
    static inline const QString kNoSupplier = QStringLiteral("供应商名称不能为空！");
    static inline const QString kNoContract = QStringLiteral("合同编号不能为空！");
    static inline const QString kNoClass = QStringLiteral("付款类别不能为空！");
    static inline const QString kUnknownClass = QStringLiteral("付款类别只能是“应付”、“预付”或“结算付款”！");
    static inline const QString kNoWay = QStringLiteral("付款方式不能为空！");
    static inline const QString kNoContractAmount = QStringLiteral("付款金额不能为空！");
    static inline const QString kAmountNotPositive = QStringLiteral("付款金额必须大于0，请检查！");
    static inline const QString kUnknownContract = QStringLiteral("该供销合同不存在，请重新选择！");
    static inline const QString kContractOfOther = QStringLiteral("该供销合同的乙方不是该供应商，请重新选择！");
    // %1: the contract.
    static inline const QString kRejectedContract = QStringLiteral("供销合同%1审核未通过，不能付款，请重新选择！");
    static inline const QString kSettledNoPrepayment = QStringLiteral("该合同已经结算，不能预付！");
    static inline const QString kNothingLeftToPay =
        QStringLiteral("该供应商付款完毕不能额外付款 或如果是已结算的合同,付款类别请选择结算付款！");
    static inline const QString kSettlementNotEffective = QStringLiteral("该结算单尚未审核或审核未通过，不能付款！");
    static inline const QString kOtherContract = QStringLiteral("该结算单与付款供应商结算合同不一致，请重新选择！");
    static inline const QString kContractSecondLevelPassed =
        QStringLiteral("该供销合同付款二级审核已经通过,该审核级别无法进行反审核！");

    // The entry checks of the book; an empty remark becomes "无" outside
    // contracts.
    static std::optional<common::Refusal> check(SupplierPayment& payment,
                                                PaymentBook book = PaymentBook::WithoutContract);

    // ---- the supplier window's page
    // The user's payments without contract at his sites, by site; the last
    // column (kListVersionColumn) holds each payment's version, read with it.
    platform::Rows list();
    static inline const QString kListVersionColumn = QStringLiteral("版本");
    platform::Rows payment(const QString& number);
    // The version a window keeps with the payment it shows.
    QString version(const QString& number);

    // ---- the payment windows (FrmGysfk, 供销合同付款管理)
    // The window's list order (工资编号 ... 级别: 24 columns, 25 on contracts
    // with 合同编号 after 姓名), oldest first.
    platform::Rows query(const PaymentQuery& query);
    std::optional<ShownPayment> shown(const QString& number);
    // A new payment (empty number) or a change of the shown one, at the
    // site's review level; the outcome carries the number and the level.
    common::SaveOutcome save(SupplierPayment payment);
    common::WriteOutcome removePayment(const QString& number, const QString& version);
    // Numbers of the supplier's payments of the book.
    QStringList numbersOf(const QString& supplier);
    // The purchase contracts naming the supplier as 乙方 (what a search may
    // name), and those of them that may be paid: every one but those their
    // reviewer rejected.
    QStringList contractsOf(const QString& supplier);
    QStringList payableContractsOf(const QString& supplier);
    // The contract's site; empty when there is no such contract.
    QString contractSite(const QString& contract);
    bool contractSettled(const QString& contract);
    // What an "应付" payment on the contract may reach as it is entered: the
    // unpaid effective deliveries on the contract, cut to its payment
    // limit, less the payments on it not settled yet, those waiting for
    // their review included (the stored payment `exceptNumber` left out).
    // May be 0 or below.
    double contractPayable(const QString& supplier, const QString& contract, const QString& exceptNumber = {});
    // What a "预付" on the contract is offered: (合同金额 less what was paid
    // to the supplier on it) × its payment limit, in cents (the stored
    // payment `exceptNumber` left out). A proposal only: a prepayment is
    // never limited.
    double contractPrepayable(const QString& supplier, const QString& contract, const QString& exceptNumber = {});
    // Everyone who may make a payment (the maker filter).
    QStringList userNames();
    // A settlement picked to pay for `supplier`: a refusal when it is paid
    // off, nothing of it is left to pay (naming the payments waiting for
    // their review that take the rest) or it is another supplier's, else
    // what is left of it.
    struct SettlementChoice {
        QString refusal;
        double left = 0;
    };
    SettlementChoice settlementChoice(const QString& settlement, const QString& supplier);
    // The decisions of FrmGysFkSh1 (step 1) and FrmGysFkSh2 (step 2).
    common::WriteOutcome reviewPayment(const QString& number, int step, ReviewDecision decision, const QString& opinion);

    // ---- amounts
    QString previewNumber();
    // What may still be paid to the supplier at the site as a payment is
    // entered (OwedCalculator::payable): payments waiting for their review
    // take their part; the stored payment `exceptNumber` left out.
    double payable(const QString& supplier, const QString& site, const QString& exceptNumber = {});
    // The settlement's amount less what its effective payments paid
    // (materials::settlementLeft).
    double settlementLeft(const QString& settlement);
    // The same as a payment on it is entered: payments waiting for their
    // review take their part; the stored payment `exceptNumber` left out.
    double settlementLeftAtEntry(const QString& settlement, const QString& exceptNumber = {});
    // The most this payment may be as it is entered or saved (a stored one:
    // its number, its own amount left out of what is counted); none for a
    // prepayment.
    std::optional<double> allowedAmount(const SupplierPayment& payment);
    // What the stored payment `payment.number` already counts in its limit:
    // its amount while it is effective, 0 otherwise or when new.
    double countedAmount(const SupplierPayment& payment);
    static bool exceeds(double amount, double allowed);

private:
    QString bookRows() const;
    QString payableContractSite(const SupplierPayment& payment);
    void lockCountedAgainst(const SupplierPayment& payment);
    review::ReviewEffects effects();
    void checkStoredLimits(const QString& number);
    void refuseSettledPrepayment(const SupplierPayment& payment);
    void refuseOverContractLimit(const SupplierPayment& payment, bool adding);
    void markContractAccount(const SupplierPayment& payment);
    // `atEntry` as refuseUnpayableSettlement.
    void refuseUnpayableContractSettlement(const SupplierPayment& payment, bool adding, bool atEntry);
    void refuseOverLimit(const SupplierPayment& payment);
    // `atEntry`: as the payment is saved (payments waiting for their review
    // counted), else as a review passes it (effective ones and itself).
    void refuseUnpayableSettlement(const SupplierPayment& payment, bool adding, bool atEntry);
    // What a review may pass of a settlement payment: what the effective
    // payments left of the settlement, its own effective amount added back.
    double allowedAtReview(const SupplierPayment& payment);
    void refreshSettlementPaidState(const QString& settlement);
    // The book's rights: common::rights::kSupplierPayment, or kContractPayment on contracts.
    std::optional<common::Refusal> missingRight(common::StoreAction action) const;
    void checkLimits(const SupplierPayment& payment, bool adding);
    void insertWindowPayment(const SupplierPayment& payment, const QString& maker, int level);
    void updateWindowPayment(const SupplierPayment& payment, int level);
    void decide(const QString& number, int step, ReviewDecision decision, const QString& opinion);
    void refuseUndo(const QString& number, int step);
    void reopenRejected(const QString& number);
    void sendBackAfterSecondLevel(const QString& number, ReviewDecision decision);

    platform::Db& db_;
    const common::Session& session_;
    PaymentBook book_;
};

// The 摘要 of a payment's fund-flow row.
QString paymentMemo(const SupplierPayment& payment);

} // namespace suppliers
