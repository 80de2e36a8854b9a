/*
 * Adds up what was received of each material from the two tables of its category, for one purchase
 * plan or one site, and guards the link between plans and receiving documents. receiptSources
 * picks the tables, and the sums as well as the search for documents naming a plan are built on
 * its answer. A separate check locks the plans a caller names and throws when one of them is not
 * effective. Plan numbers, sites and categories are trimmed before they are compared or bound.
 */
#include "materials/plan_receipts.h"

#include "common/names.h"
#include "common/outcome.h"
#include "common/rounding.h"
#include "platform/db/db.h"
#include "review/review_kinds.h"
#include "common/text_checks.h"

namespace materials {

using platform::textOf;

// Matches the category exactly, so callers with outside text trim it first. An unknown category
// gives a pair with empty table names, which receivedWhere tests before it builds any SQL.
std::pair<ReceiptSource, ReceiptSource> receiptSources(const QString& category)
{
    namespace K = names::review_kind;
    namespace C = names::material_class;
    if (category == C::kBulk)
        return {{QStringLiteral("材料入库表"), QStringLiteral("总量"), K::kBulkReceipt},
                {QStringLiteral("大材直进直出表"), QStringLiteral("总量"), K::kBulkDirectDelivery}};
    if (category == C::kSundry)
        return {{QStringLiteral("零星材料入库表"), QStringLiteral("数量"), K::kSundryReceipt},
                {QStringLiteral("零星材料直进直出表"), QStringLiteral("数量"), K::kSundryDirectDelivery}};
    return {};
}

namespace {

// The category's two tables summed by (品名, 规格) in one statement: the
// rows that meet `condition` (with `value` for its one ?), the effective
// ones only when `effectiveOnly`.
std::map<MaterialKey, Received> receivedWhere(platform::Db& db, const QString& category, const QString& condition,
                                              const QString& value, bool effectiveOnly)
{
    std::map<MaterialKey, Received> received;
    const auto [receipts, direct] = receiptSources(platform::trimmedText(category));
    if (receipts.table.isEmpty())
        return received;
    const auto sums = [&](const ReceiptSource& source) {
        const QString effective =
            effectiveOnly ? QStringLiteral(" AND ") + review::effectiveCondition(source.kind) : QString();
        return QStringLiteral("SELECT 品名, 规格, SUM(%2), SUM(金额) FROM %1 WHERE %3%4 GROUP BY 品名, 规格")
            .arg(source.table, source.quantity, condition, effective);
    };
    // UNION ALL keeps both rows when the two tables hold equal sums for a material; a plain UNION
    // would merge them and count 10 + 10 as 10. Each half has one ?, hence the value twice.
    const platform::Rows rows =
        db.query(sums(receipts) + QStringLiteral(" UNION ALL ") + sums(direct), {value, value});
    // A material found in both tables comes back as two rows: 12 received into stock and 8
    // delivered direct add up to 20 under one key.
    for (int i = 0; i < rows.size(); ++i) {
        Received& r = received[{textOf(rows.at(i, 0)), textOf(rows.at(i, 1))}];
        r.quantity = common::roundSignificant15(r.quantity + rows.at(i, 2).toDouble());
        r.amount = common::roundSignificant15(r.amount + rows.at(i, 3).toDouble());
    }
    return received;
}

} // namespace

std::map<MaterialKey, Received> planReceipts(platform::Db& db, const QString& planNumber, const QString& category,
                                             Counted counted)
{
    return receivedWhere(db, category, QStringLiteral("计划编号 = ?"), platform::trimmedText(planNumber),
                         counted == Counted::Effective);
}

QStringList effectiveDocumentsNamingPlan(platform::Db& db, const QString& planNumber)
{
    QStringList selects;
    QVariantList params;
    for (const QString& category : {names::material_class::kBulk, names::material_class::kSundry}) {
        const auto [receipts, direct] = receiptSources(category);
        for (const ReceiptSource& source : {receipts, direct}) {
            selects << QStringLiteral("SELECT 编号 FROM %1 WHERE 计划编号 = ? AND %2")
                           .arg(source.table, review::effectiveCondition(source.kind));
            // Bound once per SELECT, in step with the list: two categories with two tables each
            // need four values.
            params << platform::trimmedText(planNumber);
        }
    }
    return db
        .query(QStringLiteral("SELECT DISTINCT 编号 FROM (%1) d ORDER BY 编号").arg(selects.join(QStringLiteral(" UNION ALL "))),
               params)
        .texts();
}

void refuseOnIneffectivePlans(platform::Db& db, const QStringList& named)
{
    const review::ReviewKind& planKind = review::kindNamed(names::review_kind::kPurchasePlan);
    QStringList plans;
    for (const QString& plan : named)
        if (!common::isBlank(plan) && !plans.contains(platform::trimmedText(plan)))
            plans << platform::trimmedText(plan);
    // Without a plan there is nothing to lock, and the IN list below would be empty.
    if (plans.isEmpty())
        return;
    // Sorting hands the locks over in one order whatever order the caller named the plans in, so
    // that two writes sharing plans don't wait on each other. The state is read only after
    // locking.
    plans.sort();
    db.lockDocuments(planKind.table, plans);
    const QStringList ineffective =
        db.query(QStringLiteral("SELECT DISTINCT p.编号 FROM 采购计划表 p WHERE p.编号 IN (%1) AND NOT %2 ORDER BY p.编号")
                     .arg(platform::placeholders(plans.size()), review::effectiveCondition(planKind, QStringLiteral("p"))),
                 QVariantList(plans.begin(), plans.end()))
            .texts();
    if (!ineffective.isEmpty())
        throw common::Refused(kPlanNotEffectiveRefusal.arg(ineffective.join(QStringLiteral("、"))));
}

std::map<MaterialKey, Received> siteReceipts(platform::Db& db, const QString& site, const QString& category)
{
    // Counts documents whether effective or not.
    return receivedWhere(db, category, QStringLiteral("工地名称 = ?"), platform::trimmedText(site), false);
}

} // namespace materials
