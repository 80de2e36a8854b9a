#pragma once

// Settlements of a supplier at a site over a period outside purchase
// contracts (供应商结算表, number GJS + yymmdd + serial). A settlement marks
// the supplier's unpaid documents of the period paid and settled, and its
// open payments settled; it records every row it marked with the values the
// row had (供应商结算标记表), so that deleting it puts back exactly those
// rows and no other settlement's. A settlement paid at once ("已付") books
// its fund-flow row.

#include "common/outcome.h"
#include "common/session.h"
#include "platform/db/db.h"
#include "suppliers/owed_amounts.h"

#include <QDate>
#include <QString>

namespace suppliers {

namespace settlement_field {
inline const QString kSupplier = QStringLiteral("supplier");
inline const QString kSite = QStringLiteral("site");
inline const QString kPeriod = QStringLiteral("period");
inline const QString kPaidFlag = QStringLiteral("paidFlag");
inline const QString kRemark = QStringLiteral("remark");
inline const QString kNumber = QStringLiteral("number");
inline const QString kPassword = QStringLiteral("password");
} // namespace settlement_field

struct SupplierSettlement {
    QString number;      // 编号; drawn by settle
    QString kind;        // 类别
    QString supplier;    // 姓名
    QString site;        // 工地名称
    Period period;       // 开始日期, 结束日期
    QString unpaid;      // 入库未付款金额, as shown
    QString paid;        // 已付款金额
    QString amount;      // 结算金额
    QString paidFlag;    // 付款标志: 已付, 未付
    QString way;         // 付款方式
    QString bank;        // 银行
    QString account;     // 银行帐号
    QString remark;      // 备注
    QString handler;     // 经办人
    QDate settledOn;     // 结算日期
};

// What the page shows for a period: the owed total, the open payments and
// the difference, proposed as the amount to settle.
struct SettlementFigures {
    double unpaid = 0;
    double paid = 0;
    double difference() const;
};

class SupplierSettlementStore {
public:
    SupplierSettlementStore(platform::Db& db, const common::Session& session) : db_(db), session_(session) {}

    static inline const QString kNoSupplier = QStringLiteral("填写项目不能为空!");
    static inline const QString kNoPaidFlag = QStringLiteral("付款标志不能为空！");
    static inline const QString kNoSite = QStringLiteral("请选择工地名称！");
    static inline const QString kNoPeriod = QStringLiteral("请选择结算的时间段！");
    static inline const QString kRemarkTooLong =
        QStringLiteral("备注字数超限制，字符不能大于100,中间的每个空格都算一个字符)");
    static inline const QString kNothingLoaded = QStringLiteral("请先查询出您要删除的结算单，在点击该功能按钮！");
    static inline const QString kPaidAgainst =
        QStringLiteral("在供应商付款单中已经存在该结算的结算付款单,不能删除！");
    static inline const QString kWrongPassword = QStringLiteral("操作密码不正确,请检查！");
    static inline const QString kContractSettlement =
        QStringLiteral("该结算是供应商供销采购合同结算单，请重新选择或查询！");

    // Fills an empty handler with the user's name and an empty date with today.
    std::optional<common::Refusal> check(SupplierSettlement& settlement) const;
    // The owed total of every kind of the supplier in the period, and its open payments.
    SettlementFigures figures(const QString& supplier, const QString& site, const Period& period);

    // Settles and answers the new number.
    common::SaveOutcome settle(SupplierSettlement settlement);
    // Deletes under the operation password "删除供应商结算单".
    common::WriteOutcome remove(const QString& number, const QString& password);
    // A stored settlement outside contracts, to show again.
    std::optional<SupplierSettlement> load(const QString& number);

private:
    void markDocuments(const SupplierSettlement& s);
    void restoreDocuments(const QString& number);

    platform::Db& db_;
    const common::Session& session_;
};

} // namespace suppliers
