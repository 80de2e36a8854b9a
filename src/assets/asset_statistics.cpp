/*
 * Works out the depreciation of fixed assets up to the server's date, as an upper list by asset
 * and a lower list by stay, each with its totals. Both lists come from queries sharing one
 * condition, and both pass their rows through figuresAt() to the same depreciation rule. The upper
 * list uses the condition only to choose assets and then counts their stays at every site, so its
 * total can exceed that of the lower list. The lower list can afterwards be copied, as already
 * calculated, into a work table.
 */
#include "assets/asset_statistics.h"

#include "assets/depreciation.h"
#include "assets/fixed_asset_store.h"
#include "common/document_lines.h"
#include "common/rounding.h"
#include "common/work_table.h"
#include "common/text_checks.h"
#include "platform/db/db.h"

namespace assets {

using common::Refusal;
using platform::textOf;

namespace {

// The stays the statistics cover: at the site (within the user's sites) or
// at any of the user's sites, of the asset when one is given.
common::SqlFragment stayCondition(const common::Session& session, const QString& site, const QString& asset)
{
    // The session's scope comes first, as the queries place this text right after WHERE; each
    // addition starts with AND and appends its value in the order of the question marks. A site
    // outside the scope therefore matches nothing instead of widening it.
    common::SqlFragment condition = session.siteScope();
    if (!common::isBlank(site)) {
        condition.sql += QStringLiteral(" AND 工地名称 = ?");
        condition.params << platform::trimmedText(site);
    }
    if (!common::isBlank(asset)) {
        condition.sql += QStringLiteral(" AND 资产编号 = ?");
        condition.params << platform::trimmedText(asset);
    }
    return condition;
}

StayFigures figuresAt(const platform::Rows& rows, int r, int first)
{
    // Expects five neighbouring columns from `first` on: quantity, daily rate, entry, exit, stored
    // depreciation. Both SELECT lists must keep that order; the joined one starts it at column 7,
    // the plain one at 4.
    StayFigures f;
    f.quantity = rows.at(r, first).toDouble();
    f.dailyRate = rows.at(r, first + 1).toDouble();
    f.entry = common::readDate(rows.at(r, first + 2));
    f.exit = common::readDate(rows.at(r, first + 3));
    f.stored = rows.at(r, first + 4).toDouble();
    return f;
}

} // namespace

AssetStatistics AssetStatisticsStore::statistics(const QString& site, const QString& asset)
{
    AssetStatistics result;
    if (!session_.isSuperuser() && !session_.hasFunction(FixedAssetStore::kStatisticsFunction)) {
        result.refusal = Refusal(kNoRight);
        return result;
    }
    // Read once, so that a stay still running is counted to the same day in both lists, even
    // around midnight.
    const QDate today = db_.serverToday();
    const common::SqlFragment condition = stayCondition(session_, site, asset);
    // Each asset with every one of its stays, wherever they are, in one read.
    const platform::Rows assets = db_.query(
        QStringLiteral("SELECT p.编号, p.日期, p.资产名称, p.规格, p.单位, p.数量, p.金额, s.数量, s.日折旧额, s.进场日期, "
                       "s.出场日期, s.折旧额, s.编号 FROM 固定资产管理表 p LEFT JOIN 固定资产折旧表 s ON s.资产编号 = p.编号 "
                       "WHERE p.编号 IN (SELECT 资产编号 FROM 固定资产折旧表 WHERE")
            + condition.sql + QStringLiteral(") ORDER BY p.编号, s.编号"),
        condition.params);
    for (int r = 0; r < assets.size(); ++r) {
        const QString number = platform::trimmedText(textOf(assets.at(r, 0)));
        // The join repeats an asset's row for each of its stays. As the rows are ordered by asset
        // number, a change of number starts a new entry: A1, A1, A2 gives two assets, and the
        // purchase amount of A1 enters the total once.
        if (result.assets.empty() || result.assets.back().number != number) {
            AssetFigures a;
            a.number = number;
            a.date = common::readDate(assets.at(r, 1));
            a.name = platform::trimmedText(textOf(assets.at(r, 2)));
            a.spec = platform::trimmedText(textOf(assets.at(r, 3)));
            a.unit = platform::trimmedText(textOf(assets.at(r, 4)));
            a.quantity = assets.at(r, 5).toDouble();
            a.amount = assets.at(r, 6).toDouble();
            result.assets.push_back(a);
        }
        // Column 12 is the stay's own number, null where the LEFT JOIN found no stay; nothing is
        // added then.
        if (!assets.at(r, 12).isNull()) {
            AssetFigures& a = result.assets.back();
            // Rounding after each addition keeps binary remainders from piling up: 0.1 + 0.2 is
            // 0.30000000000000004 as a double and 0.3 at 15 digits.
            a.accumulated = common::roundSignificant15(a.accumulated + stayDepreciation(figuresAt(assets, r, 7), today));
        }
    }
    for (const AssetFigures& a : result.assets) {
        result.purchaseTotal = common::roundSignificant15(result.purchaseTotal + a.amount);
        result.assetTotal = common::roundSignificant15(result.assetTotal + a.accumulated);
    }

    const platform::Rows stays = db_.query(
        QStringLiteral("SELECT 编号, 工地名称, 资产编号, 资产名称, 数量, 日折旧额, 进场日期, 出场日期, 折旧额 "
                       "FROM 固定资产折旧表 WHERE")
            + condition.sql + QStringLiteral(" ORDER BY 编号"),
        condition.params);
    for (int r = 0; r < stays.size(); ++r) {
        const StayFigures f = figuresAt(stays, r, 4);
        // The values are matched to StayLine's members by position; two of the same type
        // exchanged, such as entry and exit, would still compile.
        StayLine line{platform::trimmedText(textOf(stays.at(r, 0))),
                      platform::trimmedText(textOf(stays.at(r, 1))),
                      platform::trimmedText(textOf(stays.at(r, 2))),
                      platform::trimmedText(textOf(stays.at(r, 3))),
                      f.entry,
                      f.exit,
                      f.quantity,
                      f.dailyRate,
                      stayDepreciation(f, today)};
        result.stayTotal = common::roundSignificant15(result.stayTotal + line.depreciation);
        result.stays.push_back(line);
    }
    return result;
}

QString AssetStatisticsStore::fillStatisticsTable(const std::vector<StayLine>& stays)
{
    using common::WorkColumn;
    using T = common::WorkColumnType;
    // The order here is the order of the values in each row below; a column added or moved needs
    // the same change there.
    const QList<WorkColumn> columns{{QStringLiteral("序号"), T::Integer},    {QStringLiteral("折旧编号"), T::Text, 20},
                                    {QStringLiteral("工地名称"), T::Text, 50}, {QStringLiteral("资产编号"), T::Text, 20},
                                    {QStringLiteral("资产名称"), T::Text, 50}, {QStringLiteral("进场日期"), T::Date},
                                    {QStringLiteral("出场日期"), T::Date},     {QStringLiteral("数量"), T::Double},
                                    {QStringLiteral("日折旧额"), T::Double},   {QStringLiteral("折旧额"), T::Double}};
    std::vector<QVariantList> rows;
    for (size_t i = 0; i < stays.size(); ++i) {
        const StayLine& s = stays[i];
        // The depreciation is taken over from the line and not worked out again, so the table
        // agrees with the list even if the date has changed since.
        rows.push_back({int(i) + 1, s.number, s.site, s.asset, s.name, common::dateValue(s.entry),
                        common::dateValue(s.exit), s.quantity, s.dailyRate, s.depreciation});
    }
    common::WorkTable table(db_, session_);
    // The table must exist before the rows go in. An empty list still creates it, with no lines.
    table.createWithColumns(columns);
    table.insertRows(columns, rows);
    return table.name();
}

} // namespace assets
