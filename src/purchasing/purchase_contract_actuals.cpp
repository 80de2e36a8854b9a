/*
 * Sums what was received on a contract and spreads the sums over the contract's lines. One query
 * joins the four receipt tables, grouped by category, name and specification;
 * readContractActuals() then gives each group to the first line that matches it and returns the
 * remaining groups separately. Nothing is cached, so each call reads the database afresh.
 */
#include "purchasing/purchase_contract_actuals.h"

#include "common/names.h"
#include "platform/db/db.h"
#include "review/review_kinds.h"

namespace purchasing {

namespace {

// The two strings are held by reference, so an entry may only name strings that live as long as
// the table of sources.
struct ReceiptSource {
    const char* table;
    const char* quantityColumn;
    const QString& category;
    const QString& kind;
};

const std::vector<ReceiptSource>& receiptSources()
{
    namespace K = names::review_kind;
    static const std::vector<ReceiptSource> sources = {
        {"材料入库表", "总量", kBulkCategory, K::kBulkReceipt},
        {"大材直进直出表", "总量", kBulkCategory, K::kBulkDirectDelivery},
        {"零星材料入库表", "数量", kSundryCategory, K::kSundryReceipt},
        {"零星材料直进直出表", "数量", kSundryCategory, K::kSundryDirectDelivery},
    };
    return sources;
}

// Every source grouped by material in one statement; the class is a
// constant of code, the contract number is bound once per source.
std::vector<MaterialActual> receivedMaterials(platform::Db& db, const QString& number, ActualsScope scope)
{
    QStringList parts;
    QVariantList params;
    for (const ReceiptSource& source : receiptSources()) {
        const QString effective =
            scope == ActualsScope::Effective ? QStringLiteral(" AND ") + review::effectiveCondition(source.kind) : QString();
        // Null and empty names or specifications fall into one group, because the grouping uses
        // the same COALESCE as the selection. A null quantity or amount adds 0.
        parts << QStringLiteral("SELECT '%1' AS 类别, COALESCE(品名, '') AS 品名, COALESCE(规格, '') AS 规格, "
                                "SUM(COALESCE(%2, 0)) AS 数量, SUM(COALESCE(金额, 0)) AS 金额 FROM %3 "
                                "WHERE 合同编号 = ?%4 GROUP BY COALESCE(品名, ''), COALESCE(规格, '')")
                     .arg(source.category, QString::fromUtf8(source.quantityColumn), QString::fromUtf8(source.table),
                          effective);
        // Each SELECT has one placeholder, so the number is added once per pass and four sources
        // need four equal parameters.
        params << number;
    }
    // The outer sum merges the two tables of a category: 60 from 材料入库表 and 40 from 大材直进直出表 give
    // one row of 100. UNION ALL matters here, as a plain UNION would drop one of two identical
    // rows and lose its quantity.
    const platform::Rows rows = db.query(
        QStringLiteral("SELECT 类别, 品名, 规格, SUM(数量), SUM(金额) FROM (%1) received GROUP BY 类别, 品名, 规格 "
                       "ORDER BY 类别, 品名, 规格")
            .arg(parts.join(QStringLiteral(" UNION ALL "))),
        params);
    std::vector<MaterialActual> result;
    for (int i = 0; i < rows.size(); ++i)
        result.push_back({{platform::textOf(rows.at(i, 0)), platform::textOf(rows.at(i, 1)), platform::textOf(rows.at(i, 2))},
                          rows.at(i, 3).toDouble(),
                          rows.at(i, 4).toDouble()});
    return result;
}

ContractMaterial trimmed(const ContractMaterial& m)
{
    return {m.category.trimmed(), m.name.trimmed(), m.spec.trimmed()};
}

} // namespace

ContractActuals readContractActuals(platform::Db& db, const QString& contractNumber,
                                    const std::vector<ContractMaterial>& lines, ActualsScope scope)
{
    std::vector<MaterialActual> received = receivedMaterials(db, contractNumber.trimmed(), scope);
    std::vector<bool> taken(received.size(), false);
    ContractActuals actuals;
    actuals.perLine.reserve(lines.size());
    for (const ContractMaterial& line : lines) {
        // Starts from the line as given, untrimmed, with zero sums, so a line without receipts
        // still gets its entry and the result keeps the order of the lines.
        MaterialActual actual{line};
        const ContractMaterial key = trimmed(line);
        for (size_t i = 0; i < received.size(); ++i) {
            if (taken[i] || !(received[i].material == key))
                continue;
            // Marks the group as used. With 100 received and two lines of the same material, the
            // first line gets 100 and the second 0; without the mark the 100 would count twice.
            taken[i] = true;
            actual.quantity = received[i].quantity;
            actual.amount = received[i].amount;
            break;
        }
        actuals.perLine.push_back(actual);
    }
    for (size_t i = 0; i < received.size(); ++i)
        if (!taken[i])
            actuals.unmatched.push_back(received[i]);
    return actuals;
}

} // namespace purchasing
