/*
 * Maps each detail list to its report, source table, review kind and, for changes, the nature of
 * the change. The other functions look their answer up in that one table, by list or by report
 * name, and the fill builds its SELECT from the entry found and hands it to the user's work table.
 */
#include "contracts/contract_detail_prints.h"

#include "common/names.h"
#include "common/work_table.h"
#include "contracts/adjustment_store.h"
#include "platform/db/db.h"
#include "review/review_kinds.h"

namespace contracts {

namespace {

// The kind is held by reference and the nature by pointer, so both must name strings that live as
// long as the static table. A null nature means the list has no such condition.
struct DetailSource {
    ContractDetail detail;
    const char* report;
    const char* table;
    const QString& kind;
    const QString* nature;   // 变更性质 of a change list
};

// Increases and decreases share one table and one review kind; only the nature separates them.
const std::vector<DetailSource>& detailSources()
{
    static const std::vector<DetailSource> sources = {
        {ContractDetail::Increases, "htbgzxmx", "合同变更表", names::review_kind::kContractChange, &kIncrease},
        {ContractDetail::Decreases, "htbgjxmx", "合同变更表", names::review_kind::kContractChange, &kDecrease},
        {ContractDetail::Claims, "htspmx", "合同索赔表", names::review_kind::kContractClaim, nullptr},
        {ContractDetail::Rewards, "htjlmx", "合同奖励表", names::review_kind::kContractReward, nullptr},
        {ContractDetail::Payments, "htfkmx", "合同付款表", names::review_kind::kContractPayment, nullptr},
    };
    return sources;
}

const DetailSource& sourceOf(ContractDetail detail)
{
    for (const DetailSource& source : detailSources())
        if (source.detail == detail)
            return source;
    // Reached only for a value without an entry; the five enumerators each have one.
    return detailSources().front();
}

} // namespace

const std::vector<ContractDetail>& contractDetails()
{
    static const std::vector<ContractDetail> details = {ContractDetail::Increases, ContractDetail::Decreases,
                                                        ContractDetail::Claims, ContractDetail::Rewards,
                                                        ContractDetail::Payments};
    return details;
}

QString contractDetailReport(ContractDetail detail)
{
    return QString::fromUtf8(sourceOf(detail).report) + QStringLiteral(".rpt");
}

// Spaces, letter case and the extension do not matter: " HTFKMX.rpt" is trimmed, loses its last
// four characters and matches htfkmx, giving Payments. An empty name matches nothing.
std::optional<ContractDetail> contractDetailByReport(const QString& reportName)
{
    QString base = platform::trimmedText(reportName);
    if (base.endsWith(QStringLiteral(".rpt"), Qt::CaseInsensitive))
        base.chop(4);
    for (const DetailSource& source : detailSources())
        if (base.compare(QString::fromUtf8(source.report), Qt::CaseInsensitive) == 0)
            return source.detail;
    return std::nullopt;
}

QString fillContractDetailTable(platform::Db& db, const common::Session& session, ContractDetail detail,
                                const QString& contract)
{
    const DetailSource& source = sourceOf(detail);
    // Table and condition come from the fixed entries, while the contract number is bound as a
    // parameter.
    QString select = QStringLiteral("SELECT * FROM %1 WHERE 合同编号 = ? AND %2")
                         .arg(QString::fromUtf8(source.table), review::effectiveCondition(source.kind));
    QVariantList params = {platform::trimmedText(contract)};
    if (source.nature) {
        // The second placeholder follows the contract's, so its value is appended in the same
        // order.
        select += QStringLiteral(" AND 变更性质 = ?");
        params << *source.nature;
    }
    common::WorkTable table(db, session);
    // The sort is added last because the nature condition still belongs to the WHERE clause.
    table.createAsSelect(select + QStringLiteral(" ORDER BY 机器编号"), params);
    return table.name();
}

} // namespace contracts
