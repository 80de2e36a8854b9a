#pragma once

// Payments to a supplier at a site outside purchase contracts
// (供应商帐目明细, number FK + yymmdd + serial in 工资编号). A payment takes
// effect when saved: its fund-flow row is written in the same transaction.
// A payment of class "应付" may not pass what the supplier may still be paid
// (OwedCalculator::payable); a "结算付款" pays one settlement and may not
// pass what is left of it, and the settlement reads "已付" once its
// payments reach its amount. A payment a settlement has taken in is kept.

#include "common/outcome.h"
#include "common/session.h"
#include "platform/db/db.h"

#include <QDate>
#include <QString>

namespace suppliers {

inline const QString kPayable = QStringLiteral("应付");
inline const QString kPrepayment = QStringLiteral("预付");
inline const QString kSettlementPayment = QStringLiteral("结算付款");

namespace payment_field {
inline const QString kSupplier = QStringLiteral("supplier");
inline const QString kWay = QStringLiteral("way");
inline const QString kAmount = QStringLiteral("amount");
inline const QString kDate = QStringLiteral("date");
inline const QString kRemark = QStringLiteral("remark");
inline const QString kSettlement = QStringLiteral("settlement");
inline const QString kSite = QStringLiteral("site");
} // namespace payment_field

struct SupplierPayment {
    QString number;        // 工资编号; drawn by add
    QDate date;            // 日期
    QString kind;          // 供应商类别
    QString supplier;      // 姓名
    QString way;           // 类别: 现金, 支票, 汇票, 网银
    QString amount;        // 支取金额, as typed
    QString capitals;      // 大写
    QString bank;          // 银行
    QString account;       // 银行帐号
    QString bill;          // 票据号码
    QString remark;        // 备注 ("无" when empty)
    QString paymentClass;  // 付款类别: 应付, 预付, 结算付款
    QString site;          // 工地名称
    QString settlement;    // 结算编号 of a 结算付款
};

class SupplierPaymentStore {
public:
    SupplierPaymentStore(platform::Db& db, const common::Session& session) : db_(db), session_(session) {}

    static inline const QString kIncomplete = QStringLiteral("请把信息填写完整！");
    static inline const QString kNoAmount = QStringLiteral("支取金额不能为空！");
    static inline const QString kNoDate = QStringLiteral("支取日期不能为空！");
    static inline const QString kRemarkTooLong =
        QStringLiteral("备注字数超限制，字符不能大于150,中间的每个空格都算一个字符)");
    static inline const QString kOverLimit = QStringLiteral("您填写的金额已经大于可付款金额，可付款金额为：%1元");
    static inline const QString kNoSettlement = QStringLiteral("请查询选择结算单！");
    static inline const QString kSettlementPaid = QStringLiteral("该结算单已经付款完毕，请重新选择！");
    static inline const QString kOtherSupplier = QStringLiteral("该结算单与付款供应商不一致，请重新选择！");
    static inline const QString kSettled = QStringLiteral("该付款单已经结算，不能修改或删除！");
    static inline const QString kNoSite = QStringLiteral("请选择工地名称！");

    // The page's checks; an empty remark becomes "无".
    static std::optional<common::Refusal> check(SupplierPayment& payment);

    // The user's payments without contract at his sites, by site.
    platform::Rows list();
    platform::Rows payment(const QString& number);
    QString previewNumber();
    // What may still be paid to the supplier at the site (OwedCalculator).
    double payable(const QString& supplier, const QString& site);
    // The settlement's amount less what its payments already paid.
    double settlementLeft(const QString& settlement);

    common::SaveOutcome add(SupplierPayment payment);
    // Changes the stored payment payment.number; its class and settlement stay.
    common::SaveOutcome change(SupplierPayment payment);
    common::WriteOutcome remove(const QString& number);

private:
    void refuseOverLimit(const SupplierPayment& payment, double alreadyCounted);
    void refuseUnpayableSettlement(const SupplierPayment& payment, double alreadyCounted, bool adding);
    void markSettlementPaidState(const QString& settlement, bool mayBecomePaid, bool resetPaymentStates);

    platform::Db& db_;
    const common::Session& session_;
};

// The 摘要 of a payment's fund-flow row.
QString paymentMemo(const SupplierPayment& payment);

} // namespace suppliers
