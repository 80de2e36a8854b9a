// The detail report of receipts over the site's years: 100,000 lines of
// 2024 after the site's older receipts (its share of the database of
// years, which grows with the scale).
//
// - To its page count (what 末页, 打印 and PDF wait for): the report's
//   table built, the preview shown at its first page, every page laid out,
//   against one SELECT of the same lines read into memory.
// - To its first page (what the user waits for before he reads): the table
//   built from its first days, the preview laid out and its first page
//   painted, against a bare first page: the lines the page holds read by
//   the same date index, painted on a sheet of the preview's size.
// - Its PDF and its printout (a printer that writes a PDF file), shown,
//   not compared.
// - The same report grouped by supplier (its lines by supplier, 品名, 规格
//   and date), to its page count against one SELECT of the lines in that
//   order, and to its first page against a bare first page read by the
//   index in that order.
// - The peak memory of the whole process on the way to the page count, at
//   most 200 MB, of which the report may add 30 MB. The same report over
//   1,000,000 lines of 2024 may add no more, and shows its first page
//   within a second; grouped by supplier, within 100 ms, and so with 3,000
//   of those lines stored with blanks or invisible characters at the ends
//   of their names, 品名 or 规格, as an older build left them, once the
//   database is brought up to this build (the time that takes shown).
// Each line names the lines the report holds at this scale.

#include "bench_db.h"
#include "bench_rounds.h"
#include "materials/bulk_receipt_reports.h"
#include "peak_memory.h"
#include "platform/db/db.h"
#include "platform/db/sql_dialect.h"
#include "platform/report/report.h"
#include "platform/report/report_preview.h"
#include "platform/widget_prompter.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cmath>
#include <malloc.h>

namespace {

using namespace bench;
namespace report = platform::report;

constexpr int kReportLines = 100000;
constexpr int kLongReportLines = 1000000;
// One round of the report and its select takes about a second, and rounds
// of the same code read 0.8 to 1.5 apart on a busy machine: a median of
// fifteen holds still within a few hundredths.
constexpr int kReportRounds = 15;
// A first page takes some ten milliseconds: many rounds cost little.
constexpr int kFirstPageRounds = 41;
constexpr double kPageCountLimit = 1.25;
constexpr double kFirstPageLimit = 1.5;
constexpr double kPeakLimitMb = 200;
// What the report may add to the process at its peak, read without a heap
// trim: bounded by a page, not by the lines.
constexpr double kAddedLimitMb = 30;
// The first page of a report over any history, the table built from its
// first days included.
constexpr double kFirstPageLimitMs = 1000;
// The report by supplier's first page over any history: a page of the index
// in its order read, laid out and painted.
constexpr double kBySupplierFirstPageLimitMs = 100;
// Rounds of that first page, each from its table built anew: one alone may
// meet the machine's other work.
constexpr int kBySupplierRounds = 5;
// Lines of the million stored with blanks or invisible characters at the
// ends of their texts.
constexpr int kUntrimmedLines = 3000;
const QString kSite = QStringLiteral("一号工地");
const QString kColumns = QStringLiteral("姓名, 日期, 品名, 规格, 数量, 总量, 单价, 金额, 单位, 工地名称, 采购人");
// The lines in each report's order, as its index gives it.
const QString kByDate = QStringLiteral("日期, 行ID");
QString bySupplier(const platform::Db& db)
{
    return QStringLiteral("姓名 COLLATE pinyin%1, 品名 COLLATE pinyin%1, 规格 COLLATE pinyin%1, 日期%1, 行ID")
        .arg(db.dialect().nullsFirst());
}

QString linesInOrder(const QString& order)
{
    return QStringLiteral("SELECT %1 FROM 材料入库表 WHERE 工地名称 = ? AND 状态 = 1 ORDER BY %2").arg(kColumns, order);
}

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

// Lines stored as an older build left them: `count` of the site's lines of
// 2024, spread over them, with a blank after the supplier, U+3000 before
// 品名 or U+FEFF after 规格.
void storeUntrimmed(platform::Db& db, int count)
{
    const QString ideographic(QChar(0x3000)), bom(QChar(0xFEFF));
    platform::Transaction t(db);
    db.exec(QStringLiteral("UPDATE 材料入库表 SET 姓名 = CASE 行ID % 3 WHEN 0 THEN 姓名 || ' ' ELSE 姓名 END, "
                           "品名 = CASE 行ID % 3 WHEN 1 THEN '%1' || 品名 ELSE 品名 END, "
                           "规格 = CASE 行ID % 3 WHEN 2 THEN 规格 || '%2' ELSE 规格 END "
                           "WHERE 行ID IN (SELECT 行ID FROM (SELECT 行ID, ROW_NUMBER() OVER (ORDER BY 行ID) AS k "
                           "FROM 材料入库表 WHERE 工地名称 = ? AND 日期 >= ?) n WHERE k % %3 = 1 LIMIT %4)")
                .arg(ideographic, bom)
                .arg(kLongReportLines / count)
                .arg(count),
            {kSite, QDate(2024, 1, 1)});
    t.commit();
}

report::Template detailLayout(materials::DetailLayout by = materials::DetailLayout::ByDate)
{
    return report::Template::load(report::templateFile(materials::BulkReceiptReportStore::detailReport(by)));
}

// As the report window and the printing do it: the table built from its
// first days, the report laid over it, the preview shown at its first page;
// where asked, every page laid out after, as 末页, 打印 and PDF have them.
struct ReportRun {
    ReportRun(platform::Db& database, const common::Session& user,
              materials::DetailLayout by = materials::DetailLayout::ByDate)
        : db(database), session(user), layout(detailLayout(by))
        , order(platform::report::reportOrder(materials::BulkReceiptReportStore::detailReport(by)))
    {
    }

    platform::Db& db;
    const common::Session& session;
    platform::WidgetPrompter prompter;
    report::Template layout;
    common::ReportOrder order;
    bool toPageCount = false;
    int pages = 0;
    int firstPageLines = 0;
    int rows = 0;
    bool built = true;
    double firstPageMs = 0;
    double pageCountMs = 0;

    void operator()()
    {
        QElapsedTimer clock;
        clock.start();
        materials::BulkReceiptReportStore store(db, session);
        const auto table = store.buildDetailTable({}, order);
        if (table.outcome != materials::BulkReceiptReportStore::Outcome::Built) {
            built = false;
            return;
        }
        const report::Report printout(layout, report::openWorkTable(db, table.table, layout, {}, table.rest));
        report::ReportPreview preview(printout, prompter);
        firstPageMs = double(clock.nsecsElapsed()) / 1e6;
        if (toPageCount) {
            preview.waitForPageCount();
            pageCountMs = double(clock.nsecsElapsed()) / 1e6;
            rows = printout.rows().size();
            pages = preview.pageCount();
            // Every page holds as many lines but the last.
            firstPageLines = pages > 0 ? (rows + pages - 1) / pages : 0;
        }
    }
};

// A first page as a skilled hand paints it: the lines it holds, read by
// the index in the report's order as the report reads them, the title, the
// period and the captions above them, each line a row of boxes with its
// values in them, the page number below, on a sheet of the preview's size
// at its zoom.
struct BareFirstPage {
    platform::Db& db;
    const report::Template& layout;
    int lines = 0;
    QSqlQuery select;
    QPrinter printer{QPrinter::HighResolution};

    BareFirstPage(platform::Db& database, const report::Template& t, int pageLines, const QString& order = kByDate)
        : db(database)
        , layout(t)
        , lines(pageLines)
        , select(prepared(db, linesInOrder(order) + QStringLiteral(" LIMIT %1").arg(pageLines)))
    {
        printer.setPageLayout(layout.page.layout());
    }

    void operator()()
    {
        bench::run(select, {kSite});
        const QStringList names = kColumns.split(QStringLiteral(", "));
        std::vector<QStringList> texts;
        while (select.next()) {
            QStringList line;
            for (const report::Column& column : layout.columns)
                line << report::Report::cellText(select.value(int(names.indexOf(column.field))), column);
            texts.push_back(line);
        }
        select.finish();
        const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
        const double zoom = 900.0 / paper.width();
        QImage sheet((paper.size() * zoom).toSize(), QImage::Format_RGB32);
        // At the printer's resolution, as the preview draws: every face at
        // its size on paper.
        const int dotsPerMeter = qRound(printer.resolution() / 0.0254);
        sheet.setDotsPerMeterX(dotsPerMeter);
        sheet.setDotsPerMeterY(dotsPerMeter);
        sheet.fill(Qt::white);
        QPainter painter(&sheet);
        // Its boxes as sharp as the report's, its texts as smooth.
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.scale(zoom, zoom);
        QFont font(QStringLiteral("WenQuanYi Micro Hei"));
        font.setPointSizeF(layout.fontSize);
        QFont bold = font;
        bold.setBold(true);
        const double width = printer.pageRect(QPrinter::DevicePixel).width();
        const double line = QFontMetricsF(font, &printer).height() * 1.3;
        double total = 0;
        for (const report::Column& column : layout.columns)
            total += column.width;
        double y = 0;
        painter.setFont(bold);
        painter.drawText(QRectF(0, y, width, line * 1.6), Qt::AlignCenter, layout.title);
        y += line * 2;
        painter.setFont(font);
        painter.drawText(QRectF(0, y, width, line), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("统计日期：至"));
        y += line;
        const auto row = [&](const QStringList& cells, const QFont& face) {
            painter.setFont(face);
            double x = 0;
            for (int c = 0; c < layout.columns.size(); ++c) {
                const double w = width * layout.columns.at(c).width / total;
                const QRectF box(x, y, w, line);
                painter.drawRect(box);
                painter.drawText(box, layout.columns.at(c).align | Qt::AlignVCenter, cells.at(c));
                x += w;
            }
            y += line;
        };
        QStringList captions;
        for (const report::Column& column : layout.columns)
            captions << column.caption;
        row(captions, bold);
        for (const QStringList& cells : texts)
            row(cells, font);
        painter.setFont(font);
        painter.drawText(QRectF(0, y + line, width, line), Qt::AlignCenter, QStringLiteral("第 1 页"));
    }
};

// The report over the whole table, written to a PDF file or printed on a
// printer that writes one, in milliseconds.
double printedMs(platform::Db& db, const common::Session& session, bool toPrinter)
{
    materials::BulkReceiptReportStore store(db, session);
    const auto table = store.buildDetailTable({});
    const report::Template layout = detailLayout();
    const report::Report printout(layout, report::openWorkTable(db, table.table, layout, {}, table.rest));
    QTemporaryDir folder;
    QElapsedTimer clock;
    clock.start();
    if (toPrinter) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(folder.filePath(QStringLiteral("printed.pdf")));
        report::print(printout, printer);
    } else if (!report::writePdf(printout, folder.filePath(QStringLiteral("report.pdf")))) {
        return -1;
    }
    return double(clock.nsecsElapsed()) / 1e6;
}

// One SELECT of the report's lines in `order`, read into memory.
struct BareSelect {
    QSqlQuery select;

    BareSelect(platform::Db& db, const QString& order) : select(prepared(db, linesInOrder(order))) {}

    void operator()()
    {
        bench::run(select, {kSite});
        QList<QVariantList> lines;
        while (select.next()) {
            QVariantList line;
            for (int i = 0; i < 11; ++i)
                line << select.value(i);
            lines << line;
        }
        select.finish();
    }
};

// The report grouped by supplier (jcmx) over the same lines, beside the
// report by date: to its page count against the bare SELECT in its order,
// to its first page against a bare first page read by its index.
void reportBySupplier(benchmark::State& state, platform::Db& db, const common::Session& session,
                      const std::string& lines)
{
    ReportRun run(db, session, materials::DetailLayout::BySupplierAndMaterial);
    run.toPageCount = true;
    run();
    BareSelect bareSelect(db, bySupplier(db));
    const Comparison whole = interleave(kReportRounds, [&] { run(); }, [&] { bareSelect(); });
    BareFirstPage bareFirstPage(db, run.layout, run.firstPageLines, bySupplier(db));
    run.toPageCount = false;
    const Comparison first = interleave(kFirstPageRounds, [&] { run(); }, [&] { bareFirstPage(); });
    if (!run.built) {
        reportFailure(state, "report by supplier", QStringLiteral("the detail table was not built"));
        return;
    }
    bench::report(state, "report by supplier",
                  "Detail report by supplier over " + lines + " to its page count / bare SELECT in its order", whole,
                  1, kPageCountLimit);
    bench::report(state, "report by supplier first page",
                  "Detail report by supplier over " + lines + " to its first page / a bare first page of " +
                      std::to_string(run.firstPageLines) + " lines by the index in its order",
                  first, 1, kFirstPageLimit);
}

void DetailReport(benchmark::State& state)
{
    BenchDb b({kSite}, {QStringLiteral("材料入库表")});
    platform::Db& db = b.db();
    addLines(db, kReportLines);
    b.settle();
    ReportRun run(db, b.session);
    BareSelect bareSelect(db, kByDate);
    // Before the rounds: what the baseline's reads leave behind would count
    // against the report. Every page laid out: the memory of the whole
    // report, and the lines and pages it has.
    run.toPageCount = true;
    const MemoryUse use = memoryUse([&] { run(); });
    const int pages = run.pages;
    const int rows = run.rows;
    BareFirstPage bareFirstPage(db, run.layout, run.firstPageLines);
    for (auto _ : state) {
        const Comparison whole = interleave(kReportRounds, [&] { run(); }, [&] { bareSelect(); });
        run.toPageCount = false;
        const Comparison first = interleave(kFirstPageRounds, [&] { run(); }, [&] { bareFirstPage(); });
        if (!run.built) {
            reportFailure(state, "report", QStringLiteral("the detail table was not built"));
            return;
        }
        state.counters["pages"] = pages;
        state.counters["rows"] = rows;
        const std::string lines = countText(rows) + " lines";
        bench::report(state, "report", "Detail report over " + lines + " to its page count / bare SELECT", whole, 1,
               kPageCountLimit);
        bench::report(state, "report first page",
               "Detail report over " + lines + " to its first page / a bare first page of " +
                   std::to_string(run.firstPageLines) + " lines by the date index",
               first, 1, kFirstPageLimit);
        reportBySupplier(state, db, b.session, lines);
        state.counters["peak_mb"] = use.peakMb;
        state.counters["added_mb"] = use.addedMb;
        reportPeakMemory("detail report over " + lines, use.peakMb, kPeakLimitMb);
        reportFigure("detail report added memory at its peak", use.addedMb, use.addedMb <= kAddedLimitMb, " MB", 1);
        // Shown, not compared: a long printout waits on its pages.
        const double pdf = printedMs(db, b.session, false);
        reportFigure("detail report over " + lines + " (" + std::to_string(pages) + " pages) as a PDF", pdf, pdf >= 0,
                     " ms", 0);
        reportFigure("detail report over " + lines + " printed", printedMs(db, b.session, true), true, " ms", 0);
    }
}

// Ten times the lines of 2024: the report's memory stays what a page needs,
// its first page comes within a second.
void DetailReportPeakMemory(benchmark::State& state)
{
    BenchDb b({kSite}, {QStringLiteral("材料入库表")});
    platform::Db& db = b.db();
    addLines(db, kLongReportLines);
    b.settle();
    ReportRun run(db, b.session);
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
        ReportRun bySupplier(db, b.session, materials::DetailLayout::BySupplierAndMaterial);
        std::vector<double> firstPages;
        for (int round = 0; round < kBySupplierRounds; ++round) {
            bySupplier();
            firstPages.push_back(bySupplier.firstPageMs);
        }
        bySupplier.toPageCount = true;
        bySupplier();
        const std::string bySupplierLines = "detail report by supplier over " + countText(bySupplier.rows) + " lines";
        const double firstPageMs = median(firstPages);
        reportFigure(bySupplierLines + " to its first page (limit " +
                         std::to_string(int(kBySupplierFirstPageLimitMs)) + " ms)",
                     firstPageMs, bySupplier.built && firstPageMs < kBySupplierFirstPageLimitMs, " ms", 0);
        reportFigure(bySupplierLines + " to its page count", bySupplier.pageCountMs, bySupplier.built, " ms", 0);

        storeUntrimmed(db, kUntrimmedLines);
        const double broughtUpMs = 1000 * seconds([&] { bringUpToThisBuild(db); });
        const qint64 receiptLines = db.scalar(QStringLiteral("SELECT COUNT(*) FROM 材料入库表")).toLongLong();
        reportFigure("database of " + countText(receiptLines) + " receipt lines, " + countText(kUntrimmedLines) +
                         " stored untrimmed, brought up to this build",
                     broughtUpMs, true, " ms", 0);
        ReportRun untrimmed(db, b.session, materials::DetailLayout::BySupplierAndMaterial);
        firstPages.clear();
        for (int round = 0; round < kBySupplierRounds; ++round) {
            untrimmed();
            firstPages.push_back(untrimmed.firstPageMs);
        }
        const double untrimmedMs = median(firstPages);
        reportFigure(bySupplierLines + ", " + countText(kUntrimmedLines) + " stored untrimmed, to its first page (limit " +
                         std::to_string(int(kBySupplierFirstPageLimitMs)) + " ms)",
                     untrimmedMs, untrimmed.built && untrimmedMs < kBySupplierFirstPageLimitMs, " ms", 0);
    }
}

} // namespace

BENCHMARK(DetailReport)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(DetailReportPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
