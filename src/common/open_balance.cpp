#include "common/open_balance.h"

#include "platform/db/db.h"

namespace common {

namespace {

// One sum per document kind, all in one statement so that the five figures
// come from the same moment. Each sub-select binds (site, person).
const QString kBalanceSums = QStringLiteral(
    "SELECT "
    "(SELECT SUM(借款金额) FROM 借款表 WHERE 借款类别 = '借出' AND 工地名称 = ? AND 借款人 = ? "
    " AND (状态 IS NULL OR 状态 <> 0)) AS 借款, "
    "(SELECT SUM(还款金额) FROM 还款表 WHERE 还款类别 = '收入' AND 工地名称 = ? AND 还款人 = ? "
    " AND (状态 IS NULL OR 状态 <> 0)) AS 还款, "
    "(SELECT SUM(金额) FROM 罚款表 WHERE 付款方式 = '工资或结算扣款' AND 工地名称 = ? AND 姓名 = ? "
    " AND (状态 IS NULL OR 状态 <> 0)) AS 罚款, "
    "(SELECT SUM(借款归还) FROM 工资表 WHERE 工地名称 = ? AND 姓名 = ? "
    " AND (状态 IS NULL OR 状态 <> 0)) AS 工资扣还, "
    "(SELECT SUM(欠款金额) FROM 员工工资结算表 WHERE 工地名称 = ? AND 姓名 = ? "
    " AND (状态 IS NULL OR 状态 <> 0)) AS 结算");

double sumOrZero(const QVariant& value)
{
    return value.isNull() ? 0.0 : value.toDouble();
}

} // namespace

double ComputeEmployeeDebt(platform::Db& db, const QString& siteName, const QString& personName)
{
    const QString person = personName.trimmed();
    QVariantList params;
    for (int kind = 0; kind < 5; ++kind)
        params << siteName << person;
    const platform::Rows rows = db.query(kBalanceSums, params);
    if (rows.isEmpty())
        return 0.0;
    // Always added up in the same order, so the same rows give the same double.
    double balance = sumOrZero(rows.at(0, 0));
    balance -= sumOrZero(rows.at(0, 1));
    balance += sumOrZero(rows.at(0, 2));
    balance -= sumOrZero(rows.at(0, 3));
    balance -= sumOrZero(rows.at(0, 4));
    return balance;
}

} // namespace common
