/*
 * Works out how much of each material a site used in each stage, as a table with a row per stage
 * and a column per material. build() sums the ledger sections kIssues, kDirect and kReturns by
 * stage and name, adds the first two and takes off the third. The other methods supply the names
 * of sites, stages and materials to choose from. No results are kept between calls, so they may
 * come in any order.
 */
#include "masterdata/usage_chart.h"

#include "common/report_tables.h"
#include "common/session.h"
#include "masterdata/movement_ledger.h"
#include "platform/db/db.h"

#include <QHash>

#include <cmath>

namespace masterdata {

namespace {

// The site ledger's sections a category's usage is read from.
const char* const kIssues = "出库明细";
const char* const kDirect = "直进直出明细";
const char* const kReturns = "退库明细";

// The title has to match the section's exactly. Null means the category has no such section, which
// build() counts as no movement.
const LedgerSection* ledgerSection(const QString& category, const char* title)
{
    const QString wanted = QString::fromUtf8(title);
    for (const LedgerSection& section : MovementLedger::siteSections(category))
        if (section.title == wanted)
            return &section;
    return nullptr;
}

// The separator keeps pairs apart that would join to the same text: stage "1" with "2A" and stage
// "12" with "A".
QString usageKey(const QString& stage, const QString& name)
{
    return stage + QChar(0x1f) + name;
}

} // namespace

UsageChart::UsageChart(platform::Db& db, const common::Session& session) : db_(db), session_(session) {}

QStringList UsageChart::sites()
{
    return common::ReportTables(db_, session_).siteNames();
}

QStringList UsageChart::stages(const QString& site)
{
    // If several sites bear the name, the stages of all of them are listed, site by site.
    return db_.query(QStringLiteral("SELECT 进度标志 FROM 工程进度表 WHERE 工地编号 IN "
                                    "(SELECT 工地编号 FROM 工地名称 WHERE 工地名称 = ?) ORDER BY 工地编号, 进度编号"),
                     {platform::trimmedText(site)})
        .texts();
}

QStringList UsageChart::materials(const QString& category)
{
    return db_.query(QStringLiteral("SELECT 品名 FROM 材料品名表 WHERE 类别 = ? ORDER BY 编号"), {category}).texts();
}

std::optional<UsageTable> UsageChart::build(const QString& site, const QString& category, const QStringList& stages,
                                            const QStringList& materials)
{
    if (stages.size() > kMaxStages || materials.size() > kMaxMaterials)
        return std::nullopt;
    UsageTable table{stages, materials, {}};
    // Every cell starts at 0, so a material without movements still has its place in the row.
    table.values.assign(size_t(stages.size()), std::vector<qint64>(size_t(materials.size()), 0));
    // Without stages the IN list below would be empty. An empty list of materials may go on: it
    // gives rows without cells.
    if (stages.isEmpty())
        return table;

    const QString marks = platform::placeholders(stages.size());
    const auto sums = [&](const char* title) {
        QHash<QString, double> byStageAndName;
        const LedgerSection* section = ledgerSection(category, title);
        if (!section)
            return byStageAndName;
        // The site comes first and the stages after it, in the order of the placeholders in the
        // statement.
        QVariantList params{platform::trimmedText(site)};
        for (const QString& stage : stages)
            params << stage;
        const platform::Rows rows = db_.query(
            QStringLiteral("SELECT 进度标志, 品名, SUM(%1) FROM %2 WHERE 工地名称 = ? AND 进度标志 IN (%3) "
                           "GROUP BY 进度标志, 品名")
                .arg(section->kind->summed, section->table, marks),
            params);
        // Added rather than assigned, so groups whose texts give the same key are joined instead
        // of the last one winning.
        for (int r = 0; r < rows.size(); ++r)
            byStageAndName[usageKey(platform::textOf(rows.at(r, 0)), platform::textOf(rows.at(r, 1)))] +=
                rows.at(r, 2).toDouble();
        return byStageAndName;
    };
    QHash<QString, double> out = sums(kIssues);
    const QHash<QString, double> direct = sums(kDirect);
    // The += also creates keys that only the direct section has, starting from 0.
    for (auto [key, quantity] : direct.asKeyValueRange())
        out[key] += quantity;
    const QHash<QString, double> returned = sums(kReturns);

    for (int s = 0; s < stages.size(); ++s) {
        for (int m = 0; m < materials.size(); ++m) {
            // The cut comes once, after the subtraction: 10.5 issued, 2.25 direct and 3 returned
            // make 9.75, shown as 9; 2 issued and 4.5 returned make -2.5, shown as -2. With
            // returns alone the key is absent from out, and the cell stays 0.
            const QString key = usageKey(stages[s], materials[m]);
            const auto found = out.constFind(key);
            if (found == out.cend())
                continue;
            // Whole numbers, the fraction cut off towards zero.
            table.values[size_t(s)][size_t(m)] = qint64(std::trunc(*found - returned.value(key)));
        }
    }
    return table;
}

} // namespace masterdata
