/*
 * Sums what was received against one plan, per name and spec, over the two tables that belong to
 * its material category. receiptSources maps the category to those tables and their quantity
 * columns, and planReceipts adds both sums into one map.
 */
#include "purchasing/plan_receipts.h"

#include "common/names.h"
#include "common/rounding.h"
#include "platform/db/db.h"
#include "purchasing/purchase_plan_store.h"
#include "review/review_kinds.h"

namespace purchasing {

using platform::textOf;

std::pair<ReceiptSource, ReceiptSource> receiptSources(const QString& category)
{
    namespace K = names::review_kind;
    if (category == kBulk)
        return {{QStringLiteral("材料入库表"), QStringLiteral("总量"), K::kBulkReceipt},
                {QStringLiteral("大材直进直出表"), QStringLiteral("总量"), K::kBulkDirectDelivery}};
    if (category == kSundry)
        return {{QStringLiteral("零星材料入库表"), QStringLiteral("数量"), K::kSundryReceipt},
                {QStringLiteral("零星材料直进直出表"), QStringLiteral("数量"), K::kSundryDirectDelivery}};
    // Another category yields two sources with empty table names; planReceipts skips them and
    // returns an empty map.
    return {};
}

std::map<MaterialKey, Received> planReceipts(platform::Db& db, const QString& planNumber, const QString& category)
{
    std::map<MaterialKey, Received> received;
    const auto [receipts, direct] = receiptSources(category.trimmed());
    for (const ReceiptSource& source : {receipts, direct}) {
        if (source.table.isEmpty())
            continue;
        // Table and column names cannot be bound as SQL parameters, so they are inserted from the
        // fixed choices above, while the plan number is bound.
        const platform::Rows sums = db.query(
            QStringLiteral("SELECT 品名, 规格, SUM(%2), SUM(金额) FROM %1 WHERE 计划编号 = ? AND %3 "
                           "GROUP BY 品名, 规格 ORDER BY 品名, 规格")
                .arg(source.table, source.quantity, review::effectiveCondition(source.kind)),
            {planNumber.trimmed()});
        for (int i = 0; i < sums.size(); ++i) {
            // The first source creates a zeroed entry and the second adds to it: 6 received and 4
            // delivered directly give 10.
            Received& r = received[{textOf(sums.at(i, 0)), textOf(sums.at(i, 1))}];
            r.quantity = common::roundSignificant15(r.quantity + sums.at(i, 2).toDouble());
            r.amount = common::roundSignificant15(r.amount + sums.at(i, 3).toDouble());
        }
    }
    return received;
}

} // namespace purchasing
