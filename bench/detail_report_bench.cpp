// The detail report of receipts over 100,000 lines of 2024 to its first
// page, on the database of years (the site's older receipts are in it too):
// the report's table built and read, the preview laid out to its pages and its
// first page painted (the time the user waits), against one SELECT of the
// same lines read into memory; and the peak memory of the whole process on
// the way, at most 200 MB, of which the report may add 30 MB.

#include "bench_db.h"
#include "bench_rounds.h"
#include "materials/bulk_receipt_reports.h"
#include "peak_memory.h"
#include "platform/db/db.h"
#include "platform/report/report.h"
#include "platform/report/report_preview.h"
#include "platform/widget_prompter.h"

#include <QDate>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

using namespace bench;

constexpr int kReportLines = 100000;
constexpr int kRounds = 5;
constexpr double kPeakLimitMb = 200;
// What the report may add to the process at its peak, read without a heap
// trim: bounded by a page, not by the lines.
constexpr double kAddedLimitMb = 30;
const QString kSite = QStringLiteral("一号工地");

void addLines(platform::Db& db)
{
    platform::Transaction t(db);
    QSqlQuery insert = prepared(db, QStringLiteral(
        "INSERT INTO 材料入库表(编号, 日期, 姓名, 品名, 规格, 数量, 总量, 付款标志, 单价, 金额, 单位, 工地名称, 采购人, 制单人, 状态, 级别) "
        "VALUES (?, ?, ?, ?, 'Φ12', 1, ?, '已付', 10, ?, '吨', ?, '李四', '张三', 1, 0)"));
    for (int i = 0; i < kReportLines; ++i)
        run(insert, {QStringLiteral("DR240315%1").arg(i / 100 % 1000, 3, 10, QChar(u'0')),
                     QDate(2024, 1, 1).addDays(i % 300).toString(Qt::ISODate), QStringLiteral("供应商%1").arg(i % 20),
                     QStringLiteral("材料%1").arg(i % 100), double(i % 9 + 1), double(i % 9 + 1) * 10, kSite});
    t.commit();
}

void DetailReport(benchmark::State& state)
{
    BenchDb b({kSite}, {QStringLiteral("材料入库表")});
    platform::Db& db = b.db();
    addLines(db);
    b.settle();
    platform::WidgetPrompter prompter;
    int pages = 0;
    int rows = 0;
    bool built = true;
    double heapBefore = 0;
    double held = 0;
    // As the report frame and the printing do it.
    const auto reportToFirstPage = [&] {
        materials::BulkReceiptReportStore store(db, b.session);
        const auto table = store.buildDetailTable({});
        if (table.outcome != materials::BulkReceiptReportStore::Outcome::Built) {
            built = false;
            return;
        }
        const auto layout = platform::report::Template::load(platform::report::templateFile(
            materials::BulkReceiptReportStore::detailReport(materials::DetailLayout::ByDate)));
        platform::report::Report report(layout, platform::report::openWorkTable(db, table.table, layout));
        const platform::report::ReportPreview preview(report, prompter);
        pages = preview.pageCount();
        rows = report.rows().size();
        held = heapInUseMegabytes() - heapBefore;
    };
    QSqlQuery select = prepared(db, QStringLiteral(
        "SELECT 姓名, 日期, 品名, 规格, 数量, 总量, 单价, 金额, 单位, 工地名称, 采购人 FROM 材料入库表 "
        "WHERE 工地名称 = ? ORDER BY 日期, 行ID"));
    const auto bareSelect = [&] {
        run(select, {kSite});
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
    // against the report.
    heapBefore = heapInUseMegabytes();
    const MemoryUse use = memoryUse(reportToFirstPage);
    const double heldByReport = held;
    for (auto _ : state) {
        const Comparison c = interleave(kRounds, reportToFirstPage, bareSelect);
        if (!built) {
            reportFailure(state, "report", QStringLiteral("the detail table was not built"));
            return;
        }
        state.counters["pages"] = pages;
        state.counters["rows"] = rows;
        report(state, "report", "Detail report over 100,000 lines to its first page / bare SELECT", c, 1, 1.5);
        state.counters["peak_mb"] = use.peakMb;
        state.counters["added_mb"] = use.addedMb;
        reportPeakMemory("detail report over 100,000 lines", use.peakMb, kPeakLimitMb);
        reportFigure("detail report added memory at its peak", use.addedMb, use.addedMb <= kAddedLimitMb, " MB", 1);
        // What the report's objects hold with its first page shown, whatever
        // slack the heap had for them.
        reportFigure("detail report heap held at its first page", heldByReport, heldByReport <= kAddedLimitMb, " MB",
                     1);
    }
}

} // namespace

BENCHMARK(DetailReport)->Iterations(1)->Unit(benchmark::kMillisecond);
