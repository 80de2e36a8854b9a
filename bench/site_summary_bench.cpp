// What 工地材料综合查询 costs on a busy site of a database of years: 100,000
// document lines of 500 materials spread over the bulk and sundry receipts,
// direct deliveries, issues and returns and the transfers into and out of
// the site, after the older rows of fifty sites and three years in the same
// tables, summarised to the filled work table (the rows the list shows),
// against the grouped selects the build needs read into memory.

#include "bench_db.h"
#include "bench_rounds.h"
#include "common/session.h"
#include "masterdata/site_summary.h"
#include "platform/db/db.h"

namespace {

using namespace bench;

// The eight inserts of addLines take these in turn, so each writes 12,500 lines. The count is also
// written out in the label given to report, which has to change with it.
constexpr int kLines = 100000;
// Both this and the number of inserts divide by 4, so one insert meets only every fourth material:
// 125 of the 500, each 100 times.
constexpr int kMaterials = 500;
constexpr int kRounds = 5;
const QString kSite = years::site(0);
// The same nine tables that bareSelects reads. A table added to the selects belongs here too, or
// it would be read without the older rows.
const QStringList kTables = {QStringLiteral("材料入库表"),     QStringLiteral("大材直进直出表"), QStringLiteral("材料出库表"),
                             QStringLiteral("材料退库表"),     QStringLiteral("零星材料入库表"), QStringLiteral("零星材料直进直出表"),
                             QStringLiteral("零星材料出库表"), QStringLiteral("零星材料退库表"), QStringLiteral("材料调拨表")};

// Needs the tables empty of numbers M0 to M99999 only as far as their keys demand it; it is called
// once, before settle and the rounds, so that both sides read the same lines.
void addLines(platform::Db& db)
{
    // Every statement takes the same five values in the same order (number, material, quantity,
    // amount, site), which lets one run call serve them all. The two transfer inserts swap their
    // site columns to keep the site last: the first brings material in, the second sends it out.
    const QStringList inserts = {
        QStringLiteral("INSERT INTO 材料入库表(编号, 日期, 品名, 规格, 单位, 总量, 金额, 工地名称, 类别2) VALUES (?, '2026-01-05', ?, 'Φ12', '吨', ?, ?, ?, '线材')"),
        QStringLiteral("INSERT INTO 大材直进直出表(编号, 日期, 品名, 规格, 单位, 总量, 金额, 工地名称, 类别2) VALUES (?, '2026-01-05', ?, 'Φ12', '吨', ?, ?, ?, '线材')"),
        QStringLiteral("INSERT INTO 材料出库表(编号, 日期, 品名, 规格, 单位, 总量, 金额, 工地名称, 类别2) VALUES (?, '2026-01-05', ?, 'Φ12', '吨', ?, ?, ?, '线材')"),
        QStringLiteral("INSERT INTO 材料退库表(编号, 日期, 品名, 规格, 单位, 总量, 金额, 工地名称, 类别2) VALUES (?, '2026-01-05', ?, 'Φ12', '吨', ?, ?, ?, '线材')"),
        QStringLiteral("INSERT INTO 零星材料入库表(编号, 日期, 品名, 规格, 单位, 数量, 金额, 工地名称, 类别2) VALUES (?, '2026-01-05', ?, '3寸', 'kg', ?, ?, ?, '五金')"),
        QStringLiteral("INSERT INTO 零星材料出库表(编号, 日期, 品名, 规格, 单位, 数量, 金额, 工地名称, 类别2) VALUES (?, '2026-01-05', ?, '3寸', 'kg', ?, ?, ?, '五金')"),
        QStringLiteral("INSERT INTO 材料调拨表(编号, 日期, 品名, 规格, 单位, 数量, 金额, 调入工地名称, 调出工地名称, 类别) VALUES (?, '2026-01-05', ?, 'Φ12', '吨', ?, ?, ?, '二号工地', '大材')"),
        QStringLiteral("INSERT INTO 材料调拨表(编号, 日期, 品名, 规格, 单位, 数量, 金额, 调出工地名称, 调入工地名称, 类别) VALUES (?, '2026-01-05', ?, 'Φ12', '吨', ?, ?, ?, '二号工地', '大材')"),
    };
    // One transaction around all the lines, so that they cost one commit and not one each.
    platform::Transaction t(db);
    std::vector<QSqlQuery> queries;
    for (const QString& sql : inserts)
        queries.push_back(prepared(db, sql));
    for (int i = 0; i < kLines; ++i) {
        const int table = i % int(queries.size());
        const double quantity = double(i % 9 + 1);
        run(queries[size_t(table)], {QStringLiteral("M%1").arg(i), QStringLiteral("材料%1").arg(i % kMaterials),
                                     quantity, quantity * 12.5, kSite});
    }
    t.commit();
}

void SiteSummaryBuild(benchmark::State& state)
{
    BenchDb bench({kSite}, kTables);
    platform::Db& db = bench.db();
    addLines(db);
    const common::Session& session = bench.session;

    // Only the site is set; the other conditions keep their defaults.
    masterdata::SummaryConditions conditions;
    conditions.site = kSite;
    int rows = 0;
    const auto summarised = [&] {
        // A new SiteSummary for each run, so nothing one object holds carries over to the next
        // round.
        masterdata::SiteSummary summary(db, session);
        rows = int(summary.build(conditions).size());
    };
    bench.settle(summarised);
    // The grouped selects alone, one per flow and category.
    const auto bareSelects = [&] {
        // The first four tables keep their quantity in 总量, the sundry ones in 数量.
        const QStringList selects = {
            "SELECT 品名, 规格, 单位, 类别2, SUM(总量), SUM(金额) FROM 材料入库表 WHERE 工地名称 = ? GROUP BY 品名, 规格, 单位, 类别2 HAVING SUM(总量) <> 0 ORDER BY 品名 COLLATE pinyin, 规格 COLLATE pinyin, 单位 COLLATE pinyin, 类别2 COLLATE pinyin",
            "SELECT 品名, 规格, 单位, 类别2, SUM(总量), SUM(金额) FROM 大材直进直出表 WHERE 工地名称 = ? GROUP BY 品名, 规格, 单位, 类别2 HAVING SUM(总量) <> 0 ORDER BY 品名 COLLATE pinyin, 规格 COLLATE pinyin, 单位 COLLATE pinyin, 类别2 COLLATE pinyin",
            "SELECT 品名, 规格, 单位, 类别2, SUM(总量), SUM(金额) FROM 材料出库表 WHERE 工地名称 = ? GROUP BY 品名, 规格, 单位, 类别2 HAVING SUM(总量) <> 0 ORDER BY 品名 COLLATE pinyin, 规格 COLLATE pinyin, 单位 COLLATE pinyin, 类别2 COLLATE pinyin",
            "SELECT 品名, 规格, 单位, 类别2, SUM(总量), SUM(金额) FROM 材料退库表 WHERE 工地名称 = ? GROUP BY 品名, 规格, 单位, 类别2 HAVING SUM(总量) <> 0 ORDER BY 品名 COLLATE pinyin, 规格 COLLATE pinyin, 单位 COLLATE pinyin, 类别2 COLLATE pinyin",
            "SELECT 品名, 规格, 单位, 类别2, SUM(数量), SUM(金额) FROM 零星材料入库表 WHERE 工地名称 = ? GROUP BY 品名, 规格, 单位, 类别2 HAVING SUM(数量) <> 0 ORDER BY 品名 COLLATE pinyin, 规格 COLLATE pinyin, 单位 COLLATE pinyin, 类别2 COLLATE pinyin",
            "SELECT 品名, 规格, 单位, 类别2, SUM(数量), SUM(金额) FROM 零星材料直进直出表 WHERE 工地名称 = ? GROUP BY 品名, 规格, 单位, 类别2 HAVING SUM(数量) <> 0 ORDER BY 品名 COLLATE pinyin, 规格 COLLATE pinyin, 单位 COLLATE pinyin, 类别2 COLLATE pinyin",
            "SELECT 品名, 规格, 单位, 类别2, SUM(数量), SUM(金额) FROM 零星材料出库表 WHERE 工地名称 = ? GROUP BY 品名, 规格, 单位, 类别2 HAVING SUM(数量) <> 0 ORDER BY 品名 COLLATE pinyin, 规格 COLLATE pinyin, 单位 COLLATE pinyin, 类别2 COLLATE pinyin",
            "SELECT 品名, 规格, 单位, 类别2, SUM(数量), SUM(金额) FROM 零星材料退库表 WHERE 工地名称 = ? GROUP BY 品名, 规格, 单位, 类别2 HAVING SUM(数量) <> 0 ORDER BY 品名 COLLATE pinyin, 规格 COLLATE pinyin, 单位 COLLATE pinyin, 类别2 COLLATE pinyin",
        };
        for (const QString& sql : selects) {
            QSqlQuery q = prepared(db, sql);
            run(q, {kSite});
            // The rows are fetched and dropped: without this the baseline would leave out the cost
            // of reading them.
            while (q.next()) {
            }
        }
        // Four more selects on the one transfer table, twelve in all. The lines added here are all
        // 大材, so the 零星材料 pair finds none of them.
        for (const char* place : {"调入工地名称", "调出工地名称"})
            for (const char* category : {"大材", "零星材料"}) {
                // A column name cannot be bound as a value, so it is put into the text from the
                // fixed list above; site and category are bound.
                QSqlQuery q = prepared(db, QStringLiteral("SELECT 品名, 规格, 单位, SUM(数量), SUM(金额) FROM 材料调拨表 WHERE %1 = ? AND 类别 = ? "
                                                          "GROUP BY 品名, 规格, 单位 HAVING SUM(数量) <> 0 ORDER BY 品名 COLLATE pinyin, 规格 COLLATE pinyin, 单位 COLLATE pinyin").arg(QString::fromUtf8(place)));
                run(q, {kSite, QString::fromUtf8(category)});
                while (q.next()) {
                }
            }
    };
    for (auto _ : state) {
        // The build is the measured side and the selects the baseline, so swapping the two
        // arguments would turn the comparison round.
        const Comparison c = interleave(kRounds, summarised, bareSelects);
        // Left by the latest run of summarised, which writes it through its reference capture.
        state.counters["rows"] = rows;
        report(state, "summary", "Site summary over 100,000 document lines among the years' / grouped selects", c, 1, 1.5);
    }
}

} // namespace

// One iteration is enough, as the repeats are the rounds inside it.
BENCHMARK(SiteSummaryBuild)->Iterations(1)->Unit(benchmark::kMillisecond);
