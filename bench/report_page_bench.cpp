// A long report's later page over a link (PostgreSQL): the report by date
// of a site's 10,000 receipt lines shows its first page from the lines of
// its first days, held as they were read; the page after them has the rest
// of its work table written (its DROP, CREATE, rows, index and COMMIT) and
// read. "report second page round trips (pg): N (limit 3)": what the
// preview's first page past that part costs (the second, but where the
// first days fill more than a page), counted at the proxy
// (tests/support/pg_proxy) as each time the program speaks again after an
// answer.

#include "bench_db.h"
#include "bench_receipt.h"
#include "bench_rounds.h"
#include "pg_proxy.h"

#include "materials/bulk_receipt_reports.h"
#include "platform/db/db.h"
#include "platform/report/report.h"
#include "platform/report/report_preview.h"
#include "platform/widget_prompter.h"

#include <benchmark/benchmark.h>

namespace {

using namespace bench;
namespace report = platform::report;

constexpr int kLines = 10000;
// A day's lines: the report's first part (the lines of its first days) holds
// its first page.
constexpr int kLinesPerDay = 70;
constexpr int kRoundTripLimit = 3;
constexpr int kPagesAtMost = 20;
const QString kSite = years::site(0);

void ReportSecondPage(benchmark::State& state)
{
    if (benchBackend() != platform::Backend::PostgreSQL) {
        state.SkipWithError("round trips to a server");
        return;
    }
    BenchDb bench({kSite});
    addReceiptLines(bench.db(), kSite, kLines, QStringLiteral("n / %1").arg(kLinesPerDay));
    bench.settle();
    PgProxy proxy(bench.db().target().port, {.sourceDir = QStringLiteral(QUARROW_SOURCE_DIR)});
    platform::Db db(proxy.target(bench.db().target()));
    if (!db.open()) {
        reportFailure(state, "report second page", db.lastError());
        return;
    }
    const QString name = materials::BulkReceiptReportStore::detailReport(materials::DetailLayout::ByDate);
    const report::Template layout = report::Template::load(report::templateFile(name));
    platform::WidgetPrompter prompter;
    for (auto _ : state) {
        materials::BulkReceiptReportStore store(db, bench.session);
        const auto table = store.buildDetailTable({}, report::reportOrder(name));
        if (table.outcome != materials::BulkReceiptReportStore::Outcome::Built || !table.rest) {
            reportFailure(state, "report second page", QStringLiteral("the report was not written by parts"));
            return;
        }
        const report::Report printout(layout, report::openWorkTable(db, table.table, layout, {}, table.rest));
        report::ReportPreview preview(printout, prompter);
        // The pages the first part holds cost nothing; the next is the one
        // measured.
        int turns = 0;
        for (int page = 1; page < kPagesAtMost && !table.rest->whole(); ++page) {
            const int before = proxy.turns();
            preview.showPage(page);
            turns = proxy.turns() - before;
            if (preview.currentPage() != page) {
                reportFailure(state, "report second page", QStringLiteral("page %1 not shown").arg(page + 1));
                return;
            }
        }
        if (!table.rest->whole()) {
            reportFailure(state, "report second page", QStringLiteral("the work table's rest never written"));
            return;
        }
        reportFigure("report second page round trips", turns, turns <= kRoundTripLimit,
                     " (limit " + std::to_string(kRoundTripLimit) + ")", 0);
    }
}

} // namespace

BENCHMARK(ReportSecondPage)->Iterations(1)->Unit(benchmark::kMillisecond);
