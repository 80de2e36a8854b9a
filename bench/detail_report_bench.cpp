// The detail report of receipts over the site's years to its first page:
// 100,000 lines of 2024 after the site's older receipts (its share of the
// database of years, which grows with the scale): the report's table built
// from its first days, the preview laid out and its first page painted
// (the time the user waits; the rest of the table and the pages after
// follow while he reads), against one SELECT of the same lines read into
// memory; and the peak memory of the whole process on the way to the page
// count, at most 200 MB, of which the report may add 30 MB. The same
// report with 1,000,000 lines of 2024 may add no more, and shows its first
// page within a second. Each line names the lines the report holds at this
// scale; the time to the page count is shown, not compared.

#include "bench_db.h"
#include "bench_rounds.h"
#include "materials/bulk_receipt_reports.h"
#include "peak_memory.h"
#include "platform/db/db.h"
#include "platform/report/report.h"
#include "platform/report/report_preview.h"
#include "platform/widget_prompter.h"

#include <QDate>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

using namespace bench;

constexpr int kReportLines = 100000;
constexpr int kLongReportLines = 1000000;
// One round of the report and its select takes a few seconds, and rounds
// of the same code read 0.8 to 1.5 apart on a quiet machine: a median of
// nine still moved a tenth from run to run, one of twenty-one less.
constexpr int kReportRounds = 21;
constexpr double kPeakLimitMb = 200;
// What the report may add to the process at its peak, read without a heap
// trim: bounded by a page, not by the lines.
constexpr double kAddedLimitMb = 30;
// The first page of a report over any history, the table built from its
// first days included.
constexpr double kFirstPageLimitMs = 1000;
const QString kSite = QStringLiteral("一号工地");

// `count` lines of 2024 in one INSERT … SELECT over the series n = 0 …
// count - 1: a hundred lines a document, twenty suppliers, a hundred
// materials, three hundred days.
void addLines(platform::Db& db, int count)
{
    const QString day = db.backend() == platform::Backend::SQLite
                            ? QStringLiteral("date('2024-01-01', '+' || (n % 300) || ' days')")
                            : QStringLiteral("CAST('2024-01-01' AS DATE) + CAST(n % 300 AS INTEGER)");
    platform::Transaction t(db);
    db.exec(QStringLiteral(
                "INSERT INTO 材料入库表(编号, 日期, 姓名, 品名, 规格, 数量, 总量, 付款标志, 单价, 金额, 单位, 工地名称, 采购人, "
                "制单人, 状态, 级别) WITH RECURSIVE s(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM s WHERE n + 1 < %1) "
                "SELECT 'DR240315' || SUBSTR(CAST(1000 + n / 100 % 1000 AS VARCHAR(4)), 2, 3), %2, '供应商' || (n % 20), "
                "'材料' || (n % 100), 'Φ12', 1, CAST(n % 9 + 1 AS DOUBLE PRECISION), '已付', 10, "
                "CAST((n % 9 + 1) * 10 AS DOUBLE PRECISION), '吨', ?, '李四', '张三', 1, 0 FROM s")
                .arg(count)
                .arg(day),
            {kSite});
    t.commit();
}

// As the report frame and the printing do it: the table built from its
// first days, the report laid over it, the preview shown at its first page
// (the rest of the table, the pages after and their count follow while
// the preview is shown); where asked, every page laid out after.
struct ReportRun {
    platform::Db& db;
    const common::Session& session;
    platform::WidgetPrompter prompter;
    bool toPageCount = false;
    int pages = 0;
    int rows = 0;
    bool built = true;
    double firstPageMs = 0;
    double pageCountMs = 0;

    void operator()()
    {
        QElapsedTimer clock;
        clock.start();
        materials::BulkReceiptReportStore store(db, session);
        const auto table = store.buildDetailTable({});
        if (table.outcome != materials::BulkReceiptReportStore::Outcome::Built) {
            built = false;
            return;
        }
        const auto layout = platform::report::Template::load(platform::report::templateFile(
            materials::BulkReceiptReportStore::detailReport(materials::DetailLayout::ByDate)));
        platform::report::Report report(layout, platform::report::openWorkTable(db, table.table, layout, {}, table.rest));
        platform::report::ReportPreview preview(report, prompter);
        firstPageMs = double(clock.nsecsElapsed()) / 1e6;
        if (toPageCount) {
            preview.waitForPageCount();
            pageCountMs = double(clock.nsecsElapsed()) / 1e6;
        }
        pages = preview.pageCount();
        rows = report.rows().size();
    }
};

void DetailReport(benchmark::State& state)
{
    BenchDb b({kSite}, {QStringLiteral("材料入库表")});
    platform::Db& db = b.db();
    addLines(db, kReportLines);
    b.settle();
    ReportRun run{db, b.session};
    double heapBefore = 0;
    double held = 0;
    const auto reportToFirstPage = [&] {
        run();
        held = heapInUseMegabytes() - heapBefore;
    };
    QSqlQuery select = prepared(db, QStringLiteral(
        "SELECT 姓名, 日期, 品名, 规格, 数量, 总量, 单价, 金额, 单位, 工地名称, 采购人 FROM 材料入库表 "
        "WHERE 工地名称 = ? ORDER BY 日期, 行ID"));
    const auto bareSelect = [&] {
        bench::run(select, {kSite});
        QList<QVariantList> lines;
        while (select.next()) {
            QVariantList line;
            for (int i = 0; i < 11; ++i)
                line << select.value(i);
            lines << line;
        }
        select.finish();
    };
    // Before the rounds: what the baseline's reads leave behind would count
    // against the report. Every page laid out: the memory of the whole
    // report, and the lines and pages it has.
    heapBefore = heapInUseMegabytes();
    run.toPageCount = true;
    const MemoryUse use = memoryUse(reportToFirstPage);
    const double heldByReport = held;
    const int pages = run.pages;
    const int rows = run.rows;
    const double pageCountMs = run.pageCountMs;
    run.toPageCount = false;
    for (auto _ : state) {
        const Comparison c = interleave(kReportRounds, reportToFirstPage, bareSelect);
        if (!run.built) {
            reportFailure(state, "report", QStringLiteral("the detail table was not built"));
            return;
        }
        state.counters["pages"] = pages;
        state.counters["rows"] = rows;
        const std::string lines = countText(rows) + " lines";
        report(state, "report", "Detail report over " + lines + " to its first page / bare SELECT", c, 1, 1.25);
        // Shown, not compared: the user reads the first pages meanwhile.
        reportFigure("detail report over " + lines + " to its page count", pageCountMs, true, " ms", 0);
        state.counters["peak_mb"] = use.peakMb;
        state.counters["added_mb"] = use.addedMb;
        reportPeakMemory("detail report over " + lines, use.peakMb, kPeakLimitMb);
        reportFigure("detail report added memory at its peak", use.addedMb, use.addedMb <= kAddedLimitMb, " MB", 1);
        // What the report's objects hold with its first page shown, whatever
        // slack the heap had for them.
        reportFigure("detail report heap held at its first page", heldByReport, heldByReport <= kAddedLimitMb, " MB",
                     1);
    }
}

// Ten times the lines of 2024: the report's memory stays what a page needs.
void DetailReportPeakMemory(benchmark::State& state)
{
    BenchDb b({kSite}, {QStringLiteral("材料入库表")});
    platform::Db& db = b.db();
    addLines(db, kLongReportLines);
    b.settle();
    ReportRun run{db, b.session};
    run.toPageCount = true;
    for (auto _ : state) {
        // Writing the lines leaves free heap behind that the report would
        // reuse unseen: handed back first, so that the report's own growth shows.
        malloc_trim(0);
        const MemoryUse use = memoryUse([&] { run(); });
        if (!run.built) {
            reportFailure(state, "long report", QStringLiteral("the detail table was not built"));
            return;
        }
        state.counters["pages"] = run.pages;
        state.counters["rows"] = run.rows;
        state.counters["ms"] = run.firstPageMs;
        state.counters["peak_mb"] = use.peakMb;
        state.counters["added_mb"] = use.addedMb;
        const std::string lines = "detail report over " + countText(run.rows) + " lines";
        reportPeakMemory(lines, use.peakMb, kPeakLimitMb);
        reportFigure(lines + " added memory at its peak", use.addedMb, use.addedMb <= kAddedLimitMb, " MB", 1);
        reportFigure(lines + " to its first page (limit " + std::to_string(int(kFirstPageLimitMs)) + " ms)",
                     run.firstPageMs, run.firstPageMs < kFirstPageLimitMs, " ms", 0);
        reportFigure(lines + " to its page count", run.pageCountMs, true, " ms", 0);
    }
}

} // namespace

BENCHMARK(DetailReport)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(DetailReportPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
