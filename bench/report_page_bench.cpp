// A long report's later page over a link (PostgreSQL): the report by date
// of a site's 10,000 receipt lines shows its first page from the lines of
// its first days, held as they were read; the page after them has the rest
// of its work table written (its DROP, CREATE, rows, index and COMMIT) and
// read. "report second page round trips (pg): N (limit 3)": what that page
// costs, counted at the proxy (tests/support/pg_proxy) as each time the
// program speaks again after an answer.

#include "bench_db.h"
#include "bench_rounds.h"
#include "pg_proxy.h"

#include "materials/bulk_receipt_reports.h"
#include "platform/db/db.h"
#include "platform/report/report.h"

#include <benchmark/benchmark.h>

namespace {

using namespace bench;
namespace report = platform::report;

constexpr int kLines = 10000;
// A day's lines, more than the first page holds, fewer than the lines a
// report's first part reads: the second page lies past the first part.
constexpr int kLinesPerDay = 70;
constexpr int kPageLines = 40;
constexpr int kRoundTripLimit = 3;
const QString kSite = years::site(0);

void addLines(platform::Db& db)
{
    platform::Transaction t(db);
    db.exec(QStringLiteral(
                "INSERT INTO 材料入库表(编号, 日期, 姓名, 品名, 规格, 数量, 总量, 付款标志, 单价, 金额, 单位, 工地名称, 采购人, "
                "制单人, 状态, 级别) SELECT 'DR240315' || SUBSTR(CAST(1000 + n / 100 % 1000 AS VARCHAR(4)), 2, 3), "
                "CAST('2024-01-01' AS DATE) + CAST(n / %2 AS INTEGER), '供应商' || (n % 20), '材料' || (n % 100), "
                "'Φ12', 1, CAST(n % 9 + 1 AS DOUBLE PRECISION), '已付', 10, CAST((n % 9 + 1) * 10 AS DOUBLE PRECISION), "
                "'吨', ?, '李四', '张三', 1, 0 FROM generate_series(0, %1) AS s(n)")
                .arg(kLines - 1)
                .arg(kLinesPerDay),
            {kSite});
    t.commit();
}

void ReportSecondPage(benchmark::State& state)
{
    if (benchBackend() != platform::Backend::PostgreSQL) {
        state.SkipWithError("round trips to a server");
        return;
    }
    BenchDb bench({kSite});
    addLines(bench.db());
    bench.settle();
    PgProxy proxy(bench.db().target().port, {.sourceDir = QStringLiteral(QUARROW_SOURCE_DIR)});
    platform::Db db(proxy.target(bench.db().target()));
    if (!db.open()) {
        reportFailure(state, "report second page", db.lastError());
        return;
    }
    const QString name = materials::BulkReceiptReportStore::detailReport(materials::DetailLayout::ByDate);
    const report::Template layout = report::Template::load(report::templateFile(name));
    for (auto _ : state) {
        materials::BulkReceiptReportStore store(db, bench.session);
        const auto table = store.buildDetailTable({}, report::reportOrder(name));
        if (table.outcome != materials::BulkReceiptReportStore::Outcome::Built || !table.rest) {
            reportFailure(state, "report second page", QStringLiteral("the report was not written by parts"));
            return;
        }
        const std::shared_ptr<const report::ReportRows> rows = report::openWorkTable(db, table.table, layout, {}, table.rest);
        if (int(rows->read(0, kPageLines).size()) != kPageLines) {
            reportFailure(state, "report second page", QStringLiteral("no first page"));
            return;
        }
        const int before = proxy.turns();
        const size_t read = rows->read(kPageLines, kPageLines).size();
        const int turns = proxy.turns() - before;
        if (int(read) != kPageLines) {
            reportFailure(state, "report second page", QStringLiteral("the second page read %1 lines").arg(read));
            return;
        }
        reportFigure("report second page round trips", turns, turns <= kRoundTripLimit,
                     " (limit " + std::to_string(kRoundTripLimit) + ")", 0);
    }
}

} // namespace

BENCHMARK(ReportSecondPage)->Iterations(1)->Unit(benchmark::kMillisecond);
