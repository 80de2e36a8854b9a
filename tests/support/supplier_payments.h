#pragma once

#include "platform/db/db.h"

#include <QString>

// Payments a supplier already has, for tests of what stands on what he is owed.
namespace supplier_payments {

// An effective payment outside contracts at the site, open (not settled),
// as a passed 供应商付款 stores it; "应付" is limited by what is owed,
// "预付" never.
inline void addEffective(platform::Db& db, const QString& number, const QString& supplier, const QString& site,
                         double amount, const QString& paymentClass = QStringLiteral("应付"))
{
    db.exec(QStringLiteral("INSERT INTO 供应商帐目明细(工资编号, 日期, 姓名, 类别, 支取金额, 付款类别, 工地名称, 结算标志, "
                           "经办人, 状态, 级别) VALUES (?, '2024-03-16', ?, '现金', ?, ?, ?, 0, '张三', 1, 0)"),
            {number, supplier, amount, paymentClass, site});
}

} // namespace supplier_payments
