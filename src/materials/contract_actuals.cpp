/*
 * Works in two steps: deliveredMaterials sums the deliveries per class, name and spec in one query
 * with a branch for each entry of contractDeliverySources, and readContractActuals hands each sum
 * to the first contract line with the same key. Sums that no line took are returned as unmatched,
 * so each one appears in the result exactly once. Another delivery table needs only an entry in
 * the source list.
 */
#include "materials/contract_actuals.h"

#include "common/names.h"
#include "common/rounding.h"
#include "platform/db/db.h"
#include "review/review_kinds.h"

namespace materials {

namespace {

struct ContractDeliverySource {
    const char* table;
    const char* quantityColumn;
    const char* category;
    // A reference, so an entry has to name an object that outlives the static list.
    const QString& kind;
};

const std::vector<ContractDeliverySource>& contractDeliverySources()
{
    namespace K = names::review_kind;
    static const std::vector<ContractDeliverySource> sources = {
        {"材料入库表", "总量", "大材", K::kBulkReceipt},
        {"大材直进直出表", "总量", "大材", K::kBulkDirectDelivery},
        {"零星材料入库表", "数量", "零星材料", K::kSundryReceipt},
        {"零星材料直进直出表", "数量", "零星材料", K::kSundryDirectDelivery},
    };
    return sources;
}

QString deliveryCondition(const ContractDeliverySource& source, ActualsScope scope)
{
    if (scope == ActualsScope::Everything)
        return {};
    // Starts with AND because it is appended to the WHERE clause of a branch; for Everything the
    // empty text leaves that clause as it is.
    return QStringLiteral(" AND 付款标志 = '未付' AND ") + review::effectiveCondition(source.kind);
}

// Every source grouped by material in one statement; the class is a
// constant of code, the contract number is bound once per source.
std::vector<MaterialActual> deliveredMaterials(platform::Db& db, const QString& number, ActualsScope scope)
{
    QStringList parts;
    QVariantList params;
    for (const ContractDeliverySource& source : contractDeliverySources()) {
        // COALESCE puts null and empty names into one group. The four texts are filled in by a
        // single arg call, so a percent sign within one of them is not expanded again.
        parts << QStringLiteral("SELECT '%1' AS 类别, COALESCE(品名, '') AS 品名, COALESCE(规格, '') AS 规格, "
                                "SUM(COALESCE(%2, 0)) AS 数量, SUM(COALESCE(金额, 0)) AS 金额, MIN(单位) AS 单位 FROM %3 "
                                "WHERE 合同编号 = ?%4 GROUP BY COALESCE(品名, ''), COALESCE(规格, '')")
                     .arg(QString::fromUtf8(source.category), QString::fromUtf8(source.quantityColumn),
                          QString::fromUtf8(source.table), deliveryCondition(source, scope));
        params << number;
    }
    // UNION ALL keeps equal rows: 10 received and 10 delivered directly make 20, where a plain
    // UNION would fold identical rows into one and give 10. The outer grouping then joins the
    // tables of a class.
    const platform::Rows rows = db.query(
        QStringLiteral("SELECT 类别, 品名, 规格, SUM(数量), SUM(金额), MIN(单位) FROM (%1) delivered "
                       "GROUP BY 类别, 品名, 规格 ORDER BY 类别, 品名, 规格")
            .arg(parts.join(QStringLiteral(" UNION ALL "))),
        params);
    std::vector<MaterialActual> result;
    result.reserve(size_t(rows.size()));
    for (int i = 0; i < rows.size(); ++i)
        result.push_back({{platform::textOf(rows.at(i, 0)), platform::textOf(rows.at(i, 1)), platform::textOf(rows.at(i, 2))},
                          common::roundSignificant15(rows.at(i, 3).toDouble()),
                          common::roundSignificant15(rows.at(i, 4).toDouble()),
                          platform::textOf(rows.at(i, 5))});
    return result;
}

ContractMaterial trimmedMaterial(const ContractMaterial& m)
{
    return {platform::trimmedText(m.category), platform::trimmedText(m.name), platform::trimmedText(m.spec)};
}

} // namespace

ContractActuals readContractActuals(platform::Db& db, const QString& contractNumber,
                                    const std::vector<ContractMaterial>& lines, ActualsScope scope)
{
    std::vector<MaterialActual> delivered = deliveredMaterials(db, platform::trimmedText(contractNumber), scope);
    std::vector<bool> taken(delivered.size(), false);
    ContractActuals actuals;
    actuals.perLine.reserve(lines.size());
    for (const ContractMaterial& line : lines) {
        // Starts with the line's own material and zero sums, which is what a line without
        // deliveries returns.
        MaterialActual actual{line};
        const ContractMaterial key = trimmedMaterial(line);
        for (size_t i = 0; i < delivered.size(); ++i) {
            if (taken[i] || !(delivered[i].material == key))
                continue;
            taken[i] = true;
            actual.quantity = delivered[i].quantity;
            actual.amount = delivered[i].amount;
            actual.unit = delivered[i].unit;
            break;
        }
        actuals.perLine.push_back(actual);
    }
    for (size_t i = 0; i < delivered.size(); ++i)
        if (!taken[i])
            actuals.unmatched.push_back(delivered[i]);
    return actuals;
}

} // namespace materials
