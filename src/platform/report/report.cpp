/*
 * Joins a report template to its rows and puts the result out as pages, a PDF file or a print job.
 * A Report holds template, rows and formulas, and refuses rows that lack a needed field when it is
 * made. Painting a whole report goes through paintEvery, which finishes the layout before it
 * starts the painter; PagedReport keeps one layout so that single pages can be painted from it.
 * When the output is a file, ReportFile turns failures into a false result with a reason, and the
 * file is committed only after painting has succeeded.
 */
#include "platform/report/report.h"

#include "platform/report/cell_texts.h"
#include "platform/report/page_layout.h"
#include "platform/paths.h"
#include "platform/user_files.h"

#include <QFile>
#include <QScopeGuard>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace platform::report {

namespace {

const QString kTwinFolder = QStringLiteral("针式打印机单据模板");

// Every page of the report on `device`, laid out and then painted, told to
// `progress` as Report::paint says; `abandon` runs, before the painter
// ends, when the user stops it.
int paintEvery(const Report& report, QPagedPaintDevice& device, const Progress& progress,
               const std::function<void()>& abandon)
{
    const std::unique_ptr<PageLayout> layout = layOutFor(report, report.formulas(), device);
    // The total is passed as 0 because the page count is not known until this loop ends. A
    // Cancelled thrown here leaves without `abandon`: the painter has not begun.
    while (layout->layOutMore())
        stepDone(progress, layout->pageCount(), 0);
    QPainter painter;
    if (!painter.begin(&device))
        throw ReportError(QStringLiteral("报表 %1 不能输出").arg(report.layout().name));
    try {
        layout->paint(painter, progress);
    } catch (const Cancelled&) {
        // Must run before the rethrow: unwinding destroys the painter, which ends the job on the
        // device. Report::paint passes no function, hence the test.
        if (abandon)
            abandon();
        throw;
    }
    painter.end();
    return layout->pageCount();
}

// A file the report is written to: what went wrong said in the program's
// words, naming the file.
class ReportFile {
public:
    ReportFile(const QString& path, QString* error) : file_(path), error_(error) {}

    UserFile& file() { return file_; }
    bool fail(const QString& reason)
    {
        // `error` may be null; the false result then stands alone.
        if (error_)
            *error_ = reason;
        return false;
    }
    // The writer could not finish it.
    bool cannotWrite()
    {
        file_.writerFailed();
        return fail(file_.problem());
    }
    // A painter that does not start could not open the file; rows that
    // cannot be read say so. Whatever else goes up.
    template <typename Paint>
    bool painted(const Report& report, Paint paint)
    {
        try {
            paint();
            return true;
        } catch (const ReportError&) {
            // The exception's own text is dropped for the file's account of the problem. Cancelled
            // is not caught here, so it passes the callers' commit() by.
            return cannotWrite();
        } catch (const DbError& e) {
            qWarning("%s: %s", qPrintable(report.layout().name), qPrintable(e.logText()));
            return fail(rowsUnreadText(report.rows()));
        }
    }
    bool commit() { return file_.commit() || fail(file_.problem()); }

private:
    UserFile file_;
    QString* error_;
};

} // namespace

QString rowsUnreadText(const ReportRows& rows)
{
    return rows.tableGone() ? kReportRowsGone : kReportRowsUnread;
}

QString reportFolder()
{
    return AppPaths::shareFile(QStringLiteral("report"));
}

QString templateFile(const QString& reportFile)
{
    QString relative = reportFile.trimmed();
    relative.replace(u'\\', u'/');
    if (relative.endsWith(QStringLiteral(".rpt"), Qt::CaseInsensitive))
        relative.chop(4);
    if (!relative.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive))
        relative += QStringLiteral(".json");
    // For example, "针式打印机单据模板\rkdBig(zs).rpt" has become "针式打印机单据模板/rkdBig(zs).json" by here and
    // splits into two parts. A leading or doubled slash gives an empty part, which the loop
    // refuses.
    const QStringList parts = relative.split(u'/');
    for (const QString& part : parts)
        if (part.isEmpty() || part == QLatin1String("..") || part == QLatin1String("."))
            throw ReportError(QStringLiteral("报表模板名不正确：%1").arg(reportFile));
    // One bare name, or one folder that matches kTwinFolder exactly; "other/rkdBig" is refused.
    if (parts.size() > 2 || (parts.size() == 2 && parts.first() != kTwinFolder))
        throw ReportError(QStringLiteral("报表模板名不正确：%1").arg(reportFile));
    return reportFolder() + u'/' + relative;
}

ReportOrder reportOrder(const QString& reportFile)
{
    try {
        ReportOrder order;
        for (const SortField& key : Template::load(templateFile(reportFile)).order())
            order << ReportOrderKey{key.field, key.descending};
        return order;
    } catch (const ReportError&) {
        // A name templateFile refuses ends here too, not only a template that fails to load.
        return {};
    }
}

Report::Report(Template layout, Rows rows, Formulas formulas)
    : Report(std::move(layout), std::make_shared<HeldRows>(std::move(rows)), std::move(formulas))
{
}

Report::Report(Template layout, std::shared_ptr<const ReportRows> rows, Formulas formulas)
    : layout_(std::move(layout)), rows_(std::move(rows)), formulas_(std::move(formulas))
{
    // Reads the member, since the parameter `rows` has been moved from by now.
    requireFields(rows_->columns(), layout_);
}

QVariant Report::firstValue(const QString& field) const
{
    QVariantList first;
    try {
        first = rows_->first();
    } catch (const DbError& e) {
        // The pages that cannot be read say so; a heading goes without.
        qWarning("%s: %s", qPrintable(layout_.name), qPrintable(e.logText()));
    }
    const int index = rows_->columnIndex(field);
    // The size test covers a known column with no row behind it: after a failed read `first` is
    // still empty.
    return index >= 0 && index < first.size() ? first.at(index) : QVariant();
}

QString Report::title() const
{
    return expandFormulas(layout_.title, formulas_);
}

QString Report::pdfFileName() const
{
    QString name;
    // The number field wins; if it is blank after trimming, the title is used, then a fixed word.
    // A number "RK/01:2" comes out as "RK_01_2.pdf".
    if (!layout_.numberField.isEmpty())
        name = cellText(firstValue(layout_.numberField), Column{}).trimmed();
    if (name.isEmpty())
        name = title().trimmed();
    if (name.isEmpty())
        name = QStringLiteral("报表");
    // A number or title from the data names a file in the chosen folder,
    // never a path.
    for (QChar& c : name)
        if (c.category() == QChar::Other_Control || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = u'_';
    if (name.startsWith(u'.'))
        name.prepend(u'_');
    return name + QStringLiteral(".pdf");
}

QString Report::cellText(const QVariant& value, const Column& column)
{
    // The qualified name is needed: a plain cellText would find this member first and call itself
    // without end.
    return platform::report::cellText(value, column);
}

int Report::paint(QPagedPaintDevice& device, const Progress& progress) const
{
    return paintEvery(*this, device, progress, {});
}

PagedReport::PagedReport(const Report& report, QPagedPaintDevice& device)
    : layout_(layOutFor(report, report.formulas(), device))
{
    // Makes page 0 ready for paintPage as soon as the object exists.
    layout_->layOutPages(1);
}

// Defined here because the header only declares PageLayout, and unique_ptr needs the whole type to
// delete it.
PagedReport::~PagedReport() = default;

bool PagedReport::complete() const
{
    return layout_->complete();
}

int PagedReport::pageCount() const
{
    return layout_->pageCount();
}

bool PagedReport::layOutMore()
{
    return layout_->layOutMore();
}

void PagedReport::layOutPages(int count)
{
    layout_->layOutPages(count);
}

void PagedReport::paintPage(QPainter& painter, int page) const
{
    layout_->paintPage(painter, page);
}

bool writePdf(const Report& report, const QString& path, QString* error, const Progress& progress)
{
    ReportFile out(path, error);
    if (!out.file().isOpen())
        return out.fail(out.file().problem());
    QFile device;
    // The descriptor belongs to `out`; with DontCloseHandle this QFile only borrows it, so closing
    // the device leaves it open for commit().
    if (!device.open(out.file().descriptor(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        return out.cannotWrite();
    {
        // The writer lives only in this block, so it is gone before the device under it is flushed
        // and closed.
        QPdfWriter writer(&device);
        writer.setResolution(600);
        writer.setTitle(report.title());
        writer.setCreator(QStringLiteral("Quarrow"));
        writer.setPageLayout(report.layout().page.layout());
        if (!out.painted(report, [&] { report.paint(writer, progress); }))
            return false;
    }
    // Painting does not report a failed write, such as on a full disk, so buffered bytes are
    // pushed out and the device asked before the commit.
    if (!device.flush() || device.error() != QFileDevice::NoError)
        return out.cannotWrite();
    device.close();
    return out.commit();
}

bool print(const Report& report, QPrinter& printer, QString* error, const Progress& progress)
{
    printer.setPageLayout(report.layout().page.layout());
    printer.setDocName(report.title());
    const auto abandon = [&printer] { printer.abort(); };
    const QString chosen = printer.outputFileName();
    // No output file name means a real print job: there is nothing to commit, and a DbError goes
    // up to the caller instead of becoming a reason in `error`.
    if (chosen.isEmpty()) {
        paintEvery(report, printer, progress, abandon);
        return true;
    }
    // The printer writes the file through its own name for this process;
    // the name the user chose gets it once whole.
    ReportFile out(chosen, error);
    if (!out.file().isOpen())
        return out.fail(out.file().problem());
    printer.setOutputFileName(out.file().openName());
    // Restores the chosen name on every way out, Cancelled included. The preview keeps its printer
    // between prints and reads this name again, so the working name must not stay in it.
    const auto chosenAgain = qScopeGuard([&] { printer.setOutputFileName(chosen); });
    if (!out.painted(report, [&] { paintEvery(report, printer, progress, abandon); }))
        return false;
    // A printer can fail without throwing, so its state is checked before the file gets the chosen
    // name.
    if (printer.printerState() == QPrinter::Error)
        return out.cannotWrite();
    return out.commit();
}

} // namespace platform::report
