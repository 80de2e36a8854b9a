// What a day of reading leaves in a workstation's server process
// (PostgreSQL): one connection pages through the query panel (大材入库查询,
// 下一页 from the first page on) and through the detail report of receipts
// as its preview reads a page, 3,000 pages in all over 60,000 lines; then
// the statements the connection keeps prepared there and the memory of
// that process, each against its limit.
//
// The limits are what an office server holds for thirty workstations at
// once, each connection a process of its own. A small office server has
// 4 to 8 GB, of which PostgreSQL's shared buffers and the system's cache
// take half: thirty processes of 24 MB each (the process's own account of
// its memory, its catalogue caches included) are some 700 MB, what such a
// server can give beside them. The statements are what the pages run again
// (a few dozen texts at most) and those run once that wait on trial to be
// freed (server_session.h): 100 with some left over.

#include "app/find_items.h"
#include "app/find_results.h"
#include "bench_db.h"
#include "bench_receipt.h"
#include "bench_rounds.h"
#include "materials/bulk_receipt_reports.h"
#include "platform/db/db.h"
#include "platform/report/report.h"

#include <benchmark/benchmark.h>

namespace {

using namespace bench;
namespace report = platform::report;

constexpr int kLines = 60000;
constexpr int kPanelPages = 1500;
constexpr int kReportPages = 1500;
constexpr int kReportPageLines = 40;
constexpr int kStatementLimit = 100;
constexpr double kSessionLimitMb = 24;
const QString kSite = QStringLiteral("一号工地");

int pagePanel(platform::Db& db, const common::Session& session)
{
    const app::find::FindItem& receipts = *app::find::findItemByMode(3);
    const auto built = app::find::buildFindStatement(receipts, {}, session);
    if (!std::holds_alternative<app::find::FindStatement>(built))
        return 0;
    app::find::FindResult result(db, receipts, std::get<app::find::FindStatement>(built));
    result.open();
    int pages = 1;
    for (; pages < kPanelPages && result.hasNext(); ++pages)
        result.next();
    return pages;
}

int pageReport(platform::Db& db, const common::Session& session)
{
    materials::BulkReceiptReportStore store(db, session);
    const common::ReportOrder order =
        platform::report::reportOrder(materials::BulkReceiptReportStore::detailReport(materials::DetailLayout::ByDate));
    const auto table = store.buildDetailTable({}, order);
    if (table.outcome != materials::BulkReceiptReportStore::Outcome::Built)
        return 0;
    const report::Template layout = report::Template::load(
        report::templateFile(materials::BulkReceiptReportStore::detailReport(materials::DetailLayout::ByDate)));
    const std::shared_ptr<const report::ReportRows> rows = report::openWorkTable(db, table.table, layout, {}, table.rest);
    int pages = 0;
    for (; pages < kReportPages && !rows->read(pages * kReportPageLines, kReportPageLines).empty(); ++pages) {
    }
    return pages;
}

void ServerSession(benchmark::State& state)
{
    if (benchBackend() != platform::Backend::PostgreSQL) {
        state.SkipWithError("a server session is PostgreSQL's");
        return;
    }
    BenchDb bench({kSite});
    platform::Db& db = bench.db();
    addReceiptLines(db, kSite, kLines, QStringLiteral("n % 300"));
    bench.settle();
    for (auto _ : state) {
        const int pages = pagePanel(db, bench.session) + pageReport(db, bench.session);
        if (pages != kPanelPages + kReportPages) {
            reportFailure(state, "server session", QStringLiteral("%1 pages read of %2").arg(pages).arg(kPanelPages + kReportPages));
            return;
        }
        const int statements = db.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements")).toInt();
        const double megabytes =
            db.scalar(QStringLiteral("SELECT SUM(total_bytes) FROM pg_backend_memory_contexts")).toDouble() / (1024 * 1024);
        reportFigure("server statements after 3000 pages", statements, statements <= kStatementLimit,
                     " (limit " + std::to_string(kStatementLimit) + ")", 0);
        reportFigure("server session memory after 3000 pages", megabytes, megabytes <= kSessionLimitMb,
                     " MB (limit " + std::to_string(int(kSessionLimitMb)) + ")", 1);
    }
}

} // namespace

BENCHMARK(ServerSession)->Iterations(1)->Unit(benchmark::kMillisecond);
