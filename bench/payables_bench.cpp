// What the suppliers' payables of all sites cost on a database of years:
// the older rows of fifty sites and three years in the six tables they are
// summed from (receipts and direct deliveries of both kinds, settlements,
// payments: 1,850,000 rows, times the scale), the work table built and read into the grid's
// rows against the statement an engineer would write by hand for the same
// sums, read into memory.

#include "bench_db.h"
#include "bench_rounds.h"
#include "contracts/counterpart_store.h"
#include "platform/db/db.h"

namespace {

using namespace bench;

constexpr int kRounds = kTightRounds;

const QStringList kTables = {QStringLiteral("材料入库表"),     QStringLiteral("大材直进直出表"), QStringLiteral("零星材料入库表"),
                             QStringLiteral("零星材料直进直出表"), QStringLiteral("供应商结算表"),   QStringLiteral("供应商帐目明细")};

// Per supplier and site: what the effective unpaid receipts and deliveries
// and the settlements owe, and what the payments against settlements and the
// unsettled payments paid (a payment that is both counts twice, as the
// ledger has it), in one pass of each table, the payments' two parts as
// conditional sums over every effective payment (the older payments are all
// of one part or the other, so no pair of neither part needs leaving out).
// Each part is grouped first, as the program does and as an engineer would:
// the union then carries one row per supplier and site a part, not every
// line.
QString handWrittenPayables(int sites)
{
    const QString scope = QStringLiteral(" AND 工地名称 IN (%1)").arg(platform::placeholders(sites));
    const auto owed = [&](const char* table, const char* amount, const char* condition) {
        return QStringLiteral("SELECT 姓名, 工地名称, SUM(%1) AS 应付, 0 AS 已付 FROM %2 WHERE 状态 <> 0%3%4 "
                              "GROUP BY 姓名, 工地名称")
            .arg(QString::fromUtf8(amount), QString::fromUtf8(table), QString::fromUtf8(condition), scope);
    };
    // Both kinds of payment in one pass of the payments.
    const QString paid = QStringLiteral(
        "SELECT 姓名, 工地名称, 0, COALESCE(SUM(CASE WHEN 付款类别 = '结算付款' THEN 支取金额 END), 0) "
        "+ COALESCE(SUM(CASE WHEN COALESCE(结算标志, 0) = 0 THEN 支取金额 END), 0) FROM 供应商帐目明细 "
        "WHERE 状态 <> 0%1 GROUP BY 姓名, 工地名称")
                             .arg(scope);
    const QStringList parts = {owed("材料入库表", "金额", " AND 付款标志 = '未付'"),
                               owed("大材直进直出表", "金额", " AND 付款标志 = '未付'"),
                               owed("零星材料入库表", "金额", " AND 付款标志 = '未付'"),
                               owed("零星材料直进直出表", "金额", " AND 付款标志 = '未付'"),
                               owed("供应商结算表", "结算金额", ""), paid};
    return QStringLiteral("SELECT 姓名, 工地名称, SUM(应付), SUM(已付), SUM(应付) - SUM(已付) FROM (%1) s "
                          "GROUP BY 姓名, 工地名称 ORDER BY 姓名, 工地名称")
        .arg(parts.join(QStringLiteral(" UNION ALL ")));
}

// Each pair's figures as the grid shows them, "supplier|site|owed|paid|rest"
// to the cent, in name order.
QStringList gridPairs(const contracts::LedgerGrid& grid)
{
    QStringList pairs;
    for (size_t i = 0; i + 1 < grid.rows.size(); ++i) {
        const QStringList& cells = grid.rows[i].cells;
        QStringList pair = cells.mid(1, 2);
        for (int c = 3; c < 6; ++c)
            pair << QString::number(cells.at(c).toDouble(), 'f', 2);
        pairs << pair.join(u'|');
    }
    pairs.sort();
    return pairs;
}

QStringList readByHand(QSqlQuery& select, const QVariantList& values)
{
    run(select, values);
    QStringList pairs;
    while (select.next())
        pairs << QStringList{select.value(0).toString(), select.value(1).toString(),
                             QString::number(select.value(2).toDouble(), 'f', 2),
                             QString::number(select.value(3).toDouble(), 'f', 2),
                             QString::number(select.value(4).toDouble(), 'f', 2)}
                     .join(u'|');
    select.finish();
    pairs.sort();
    return pairs;
}

// Empty when the grid and the statement by hand list the same pairs and figures.
QString firstDifference(const contracts::LedgerGrid& grid, const QStringList& byHand)
{
    const QStringList shown = gridPairs(grid);
    if (shown.size() != byHand.size())
        return QStringLiteral("the grid lists %1 pairs, the statement by hand %2").arg(shown.size()).arg(byHand.size());
    for (int i = 0; i < shown.size(); ++i)
        if (shown.at(i) != byHand.at(i))
            return QStringLiteral("the grid shows %1, the statement by hand %2").arg(shown.at(i), byHand.at(i));
    return {};
}

void SupplierPayables(benchmark::State& state)
{
    const QStringList sites = years::sites();
    BenchDb bench(sites, kTables);
    bench.session.functionList = QString(contracts::CounterpartStore::kFunction, u'1');
    platform::Db& db = bench.db();

    contracts::CounterpartStore store(db, bench.session);
    size_t rows = 0;
    contracts::LedgerGrid grid;
    const auto payables = [&] {
        grid = store.supplierPayables({}, {}).grid;
        rows = grid.rows.size();
    };
    bench.settle(payables);
    QVariantList values;
    for (int i = 0; i < 6; ++i)
        for (const QString& site : sites)
            values << site;
    QSqlQuery select = prepared(db, handWrittenPayables(int(sites.size())));
    const auto bareSelect = [&] {
        run(select, values);
        QList<QVariantList> read;
        while (select.next())
            read << QVariantList{select.value(0), select.value(1), select.value(2), select.value(3), select.value(4)};
        select.finish();
    };
    // The baseline must read what the grid shows.
    bareSelect();
    payables();
    const QString differs = firstDifference(grid, readByHand(select, values));
    if (!differs.isEmpty()) {
        reportFailure(state, "payables", differs);
        return;
    }
    for (auto _ : state) {
        const Comparison c = interleave(kRounds, payables, bareSelect);
        state.counters["rows"] = double(rows);
        report(state, "payables",
               "Supplier payables of all sites over " + yearsRowsText(kTables) + " older rows / the same grouping by hand",
               c, 1, 1.25);
    }
}

} // namespace

BENCHMARK(SupplierPayables)->Iterations(1)->Unit(benchmark::kMillisecond);
