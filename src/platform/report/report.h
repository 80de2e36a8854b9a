#pragma once

#include "platform/progress.h"
#include "platform/report_order.h"
#include "platform/report/report_rows.h"
#include "platform/report/report_template.h"

#include <functional>
#include <memory>

class QPagedPaintDevice;
class QPainter;
class QPrinter;

namespace platform::report {

class PageLayout;

// The folder of our report templates, beside the program.
QString reportFolder();
// The template file of a report as the printing windows name it: "rkdBig",
// "rkdBig.rpt" or the dot-matrix twin "针式打印机单据模板\rkdBig(zs).rpt",
// relative to the report folder. Refuses a name that climbs out of it.
QString templateFile(const QString& reportFile);
// The order a report's template lays its lines out in (its group field,
// then its sort keys): what the report tables write a long table by.
// Empty where the template cannot be read (the printing says so).
ReportOrder reportOrder(const QString& reportFile);

// A template laid over its rows.
class Report {
public:
    // Throws ReportError when the rows lack a field the template reads.
    Report(Template layout, Rows rows, Formulas formulas = {});
    // Throws ReportError as above.
    Report(Template layout, std::shared_ptr<const ReportRows> rows, Formulas formulas = {});

    const Template& layout() const { return layout_; }
    const ReportRows& rows() const { return *rows_; }
    // The first row's value of a field (header items, the file name);
    // invalid without rows, or when rows left in the table cannot be read.
    QVariant firstValue(const QString& field) const;
    const Formulas& formulas() const { return formulas_; }
    QString title() const;
    // The name a PDF of the report is proposed under: the document's number
    // (the template's numberField) or else the title, made a file name.
    QString pdfFileName() const;

    // Paints every page on a device set up with layout().page; returns the
    // number of pages. Tells `progress` how far it got: while the pages are
    // laid out, the pages so far of none known yet; then each page painted
    // of all. Throws DbError when rows left in the table cannot be read,
    // and Cancelled when `progress` says stop.
    int paint(QPagedPaintDevice& device, const Progress& progress = {}) const;

    // The text a cell shows: numbers with the column's decimals, dates as
    // yyyy-MM-dd.
    static QString cellText(const QVariant& value, const Column& column);

private:
    Template layout_;
    std::shared_ptr<const ReportRows> rows_;
    Formulas formulas_;
};

// A report laid out once for one device, painted a page at a time (the
// preview paints only the page it shows). Made, it is laid out as far as
// its first page, or whole where its rows were read in one go; the pages
// after follow, at once where the rows are counted by runs, else a part of
// the rows at a time, with the totals and the page count at the end. The
// report and the device must outlive it.
class PagedReport {
public:
    // Throws DbError when the rows cannot be read.
    PagedReport(const Report& report, QPagedPaintDevice& device);
    ~PagedReport();
    PagedReport(const PagedReport&) = delete;
    PagedReport& operator=(const PagedReport&) = delete;

    // Whether every page is laid out: the page count and the totals known.
    bool complete() const;
    // The pages laid out so far; the page count once complete().
    int pageCount() const;
    // Lays out the next part of the rows; false once complete(). Throws
    // DbError when the rows cannot be read.
    bool layOutMore();
    // Lays out until `count` pages are, or every page. Throws DbError.
    void layOutPages(int count);
    // Paints page `page` (0-based, laid out) in the device's coordinates;
    // the painter may be scaled onto another device of the same
    // resolution. Its footer counts the pages once they are known. Throws
    // DbError when the page's rows cannot be read.
    void paintPage(QPainter& painter, int page) const;

private:
    std::unique_ptr<PageLayout> layout_;
};

// Writes the report as a PDF file; no printer needed. False with a reason
// when the file cannot be written. Tells `progress` as Report::paint does;
// stopped there (Cancelled), it leaves no file at `path`.
bool writePdf(const Report& report, const QString& path, QString* error = nullptr, const Progress& progress = {});
// Prints on the given printer with the template's page, telling `progress`
// as Report::paint does. A printer that writes a file (its output file
// name) puts it where the user chose only once it is whole; false with a
// reason when it cannot be written there. Stopped (Cancelled), the job is
// abandoned and no file is left.
bool print(const Report& report, QPrinter& printer, QString* error = nullptr, const Progress& progress = {});
// Tells whether the machine has a printer, asked when the user prints from
// the preview. Empty: it has.
using PrinterCheck = std::function<bool()>;


inline const QString kPreviewName = QStringLiteral("打印预览");
// A page whose rows could not be read again from the work table.
inline const QString kReportRowsUnread = QStringLiteral("报表数据读取失败，请稍后再试！");
// The same, the work table being gone with the server session it was made in.
inline const QString kReportRowsGone =
    QStringLiteral("报表数据已随与数据库服务器的连接一同失去（服务器重新启动，或连接中断后又重新连接），"
                   "再打印也读不出来：请关闭本预览，重新运行报表。");
// Which of the two tells why the rows of `rows` could not be read.
QString rowsUnreadText(const ReportRows& rows);
inline const QString kSavePdf = QStringLiteral("保存为PDF");
// Told once the PDF file is written, with its path.
inline const QString kPdfSaved = QStringLiteral("报表已保存为PDF文件：%1");
inline const QString kNoPrinterSavePdf = QStringLiteral("您没有安装打印机，不能打印。是否将报表保存为PDF文件？");
// The progress strip of a print or PDF: pages painted of all, or, while
// their number is not known yet, the pages laid out so far.
inline const QString kPagesDone = QStringLiteral("第 %1 / %2 页");
inline const QString kPagesLaidOut = QStringLiteral("已排 %1 页…");
// Told when 取消 stopped a print or a PDF: nothing of it left anywhere.
inline const QString kPrintCancelled = QStringLiteral("打印已取消，报表没有送往打印机。");
inline const QString kPrintToFileCancelled = QStringLiteral("打印已取消，没有留下文件。");
inline const QString kPdfCancelled = QStringLiteral("保存为PDF已取消，没有留下文件。");
// Told once a print is handed to the printer (its name, the pages), or
// written whole by a printer that writes a file (its path, the pages).
inline const QString kPrintSent = QStringLiteral("报表已送往打印机“%1”，共 %2 页。");
inline const QString kPrintedToFile = QStringLiteral("报表已打印到文件：%1，共 %2 页。");

} // namespace platform::report
