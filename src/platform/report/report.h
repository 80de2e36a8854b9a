#pragma once

#include "platform/db/db.h"
#include "platform/report/report_template.h"

#include <functional>
#include <memory>

class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QWidget;

namespace platform {
class Prompter;
}

namespace platform::report {

// The folder of our report templates, beside the program.
QString reportFolder();
// The template file of a report as the printing windows name it: "rkdBig",
// "rkdBig.rpt" or the dot-matrix twin "针式打印机单据模板\rkdBig(zs).rpt",
// relative to the report folder. Refuses a name that climbs out of it.
QString templateFile(const QString& reportFile);

// The rows of the user's work table in the template's order: group field,
// sort keys, then 行ID where the table has one. Read through the caller's own
// connection, because the work table is a TEMP table of that connection.
// Throws ReportError when the table lacks a field the template reads.
Rows readWorkTable(Db& db, const QString& workTable, const Template& layout);

// A template laid over its rows.
class Report {
public:
    // Throws ReportError when the rows lack a field the template reads.
    Report(Template layout, Rows rows, Formulas formulas = {});

    const Template& layout() const { return layout_; }
    const Rows& rows() const { return rows_; }
    const Formulas& formulas() const { return formulas_; }
    QString title() const;
    // The name a PDF of the report is proposed under: the document's number
    // (the template's numberField) or else the title, made a file name.
    QString fileName() const;

    // Paints every page on a device set up with layout().page; returns the
    // number of pages.
    int paint(QPagedPaintDevice& device) const;

    // The text a cell shows: numbers with the column's decimals, dates as
    // yyyy-MM-dd.
    static QString cellText(const QVariant& value, const Column& column);

private:
    Template layout_;
    Rows rows_;
    Formulas formulas_;
};

// A report laid out once for one device, painted a page at a time (the
// preview paints only the page it shows). The report and the device must
// outlive it.
class PagedReport {
public:
    PagedReport(const Report& report, QPagedPaintDevice& device);
    ~PagedReport();
    PagedReport(const PagedReport&) = delete;
    PagedReport& operator=(const PagedReport&) = delete;

    int pageCount() const;
    // Paints page `page` (0-based) in the device's coordinates; the painter
    // may be scaled onto another device of the same resolution.
    void paintPage(QPainter& painter, int page) const;

private:
    struct Layout;
    std::unique_ptr<Layout> layout_;
};

// Writes the report as a PDF file; no printer needed. False with a reason
// when the file cannot be written.
bool writePdf(const Report& report, const QString& path, QString* error = nullptr);
// Prints on the given printer with the template's page.
void print(const Report& report, QPrinter& printer);
// Tells whether the machine has a printer, asked when the user prints from
// the preview. Empty: it has.
using PrinterCheck = std::function<bool()>;

// Shows the report in a maximised preview (through the prompter, modally),
// from which the user prints or saves a PDF. The preview itself needs no
// printer; without one, 打印 offers the PDF.
void showPreview(const Report& report, Prompter& prompter, QWidget* parent = nullptr, PrinterCheck hasPrinter = {});

inline const QString kPreviewName = QStringLiteral("打印预览");
inline const QString kSavePdf = QStringLiteral("保存为PDF");
inline const QString kNoPrinterSavePdf = QStringLiteral("您没有安装打印机，不能打印。是否将报表保存为PDF文件？");

} // namespace platform::report
