#include "platform/report/report_preview.h"

#include "platform/paths.h"
#include "platform/prompter.h"
#include "platform/walk_progress.h"

#include <QDir>
#include <QAction>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QScrollArea>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <limits>

namespace platform::report {

namespace {

// The resolution a printer prints a report at (QPrinter::HighResolution):
// the preview lays its pages out as they will print.
constexpr int kPrinterResolution = 1200;
constexpr double kZoomStep = 1.25;
constexpr double kMinZoom = 0.02;
// 300 dpi of a 1200 dpi printer: sharp enough, and a sheet stays a few
// tens of megabytes.
constexpr double kMaxZoom = 0.25;

// The tools of a toolbar shown as off for as long as it lives (a click on
// one would go nowhere meanwhile), and on again after.
class ToolsOff {
public:
    explicit ToolsOff(QToolBar& bar)
    {
        for (QAction* tool : bar.actions())
            if (tool->isEnabled() && !tool->isSeparator() && !qobject_cast<QWidgetAction*>(tool)) {
                tool->setEnabled(false);
                off_ << tool;
            }
    }
    ~ToolsOff()
    {
        for (QAction* tool : off_)
            tool->setEnabled(true);
    }
    ToolsOff(const ToolsOff&) = delete;
    ToolsOff& operator=(const ToolsOff&) = delete;

private:
    QList<QAction*> off_;
};

} // namespace

ReportPreview::ReportPreview(const Report& report, Prompter& prompter, QWidget* parent, PrinterCheck hasPrinter)
    : QDialog(parent)
    , report_(report)
    , prompter_(prompter)
    , hasPrinter_(std::move(hasPrinter))
    , sheets_(&unwritten_)
{
    setObjectName(kPreviewName);
    setWindowTitle(report.title().isEmpty() ? kPreviewName : report.title());
    sheets_.setResolution(kPrinterResolution);
    sheets_.setPageLayout(report.layout().page.layout());
    pages_ = std::make_unique<PagedReport>(report, sheets_);

    auto* bar = tools_ = new QToolBar;
    bar->setObjectName(QStringLiteral("Toolbar1"));
    auto add = [&](const QString& caption, auto slot) {
        QAction* action = bar->addAction(caption);
        action->setObjectName(caption);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    add(QStringLiteral("打印"), [this] { printAll(); });
    add(kSavePdf, [this] { saveAsPdf(); });
    add(QStringLiteral("首页"), [this] { showPage(0); });
    add(QStringLiteral("上一页"), [this] { showPage(page_ - 1); });
    add(QStringLiteral("下一页"), [this] { showPage(page_ + 1); });
    add(QStringLiteral("末页"), [this] {
        if (completeOrTell())
            showPage(pageCount() - 1);
    });
    add(QStringLiteral("放大"), [this] { setZoom(zoom_ * kZoomStep); });
    add(QStringLiteral("缩小"), [this] { setZoom(zoom_ / kZoomStep); });
    add(QStringLiteral("关闭"), [this] { reject(); });
    pageLabel_ = new QLabel;
    pageLabel_->setObjectName(QStringLiteral("PageLabel"));
    bar->addSeparator();
    bar->addWidget(pageLabel_);

    sheet_ = new QLabel;
    sheet_->setAlignment(Qt::AlignCenter);
    scroll_ = new QScrollArea;
    scroll_->setAlignment(Qt::AlignHCenter);
    scroll_->setBackgroundRole(QPalette::Dark);
    scroll_->setWidget(sheet_);
    scroll_->setWidgetResizable(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(scroll_, 1);

    setWindowState(windowState() | Qt::WindowMaximized);
    // The whole page width on a usual screen; the user zooms from there.
    const double paperWidth = paper().width();
    zoom_ = paperWidth > 0 ? qBound(kMinZoom, 900.0 / paperWidth, kMaxZoom) : 0.1;
    render();
    if (!pages_->complete()) {
        following_ = new QTimer(this);
        connect(following_, &QTimer::timeout, this, [this] { layOutNextPart(); });
        following_->start(0);
    }
}

ReportPreview::~ReportPreview() = default;

int ReportPreview::pageCount() const
{
    return pages_->pageCount();
}

bool ReportPreview::pageCountKnown() const
{
    return pages_->complete();
}

void ReportPreview::waitForPageCount()
{
    if (pages_->complete())
        return;
    if (following_)
        following_->stop();
    pages_->layOutPages(std::numeric_limits<int>::max());
    render();
}

void ReportPreview::showPage(int page)
{
    if (page >= pageCount() && !pages_->complete()) {
        try {
            pages_->layOutPages(page + 1);
        } catch (const DbError& e) {
            qWarning("%s: %s", qPrintable(report_.layout().name), qPrintable(e.logText()));
            prompter_.tell(rowsUnreadText(report_.rows()), MessageIcon::Warning);
            return;
        }
    }
    const int bounded = qBound(0, page, pageCount() - 1);
    if (bounded == page_)
        return;
    page_ = bounded;
    renderOrTell();
}

// One part while the preview waits for its user; the page on screen is
// painted again once the count its footer shows is known. A call that
// waits on the server lets the timer fire again meanwhile: it passes.
void ReportPreview::layOutNextPart()
{
    if (layingOut_)
        return;
    layingOut_ = true;
    bool more = false;
    try {
        more = pages_->layOutMore();
    } catch (const DbError& e) {
        layingOut_ = false;
        following_->stop();
        qWarning("%s: %s", qPrintable(report_.layout().name), qPrintable(e.logText()));
        prompter_.tell(rowsUnreadText(report_.rows()), MessageIcon::Warning);
        return;
    }
    layingOut_ = false;
    if (more) {
        showPageLabel();
        return;
    }
    following_->stop();
    renderOrTell();
}

bool ReportPreview::completeOrTell()
{
    if (layingOut_)
        return false;
    try {
        waitForPageCount();
        return true;
    } catch (const DbError& e) {
        qWarning("%s: %s", qPrintable(report_.layout().name), qPrintable(e.logText()));
        prompter_.tell(rowsUnreadText(report_.rows()), MessageIcon::Warning);
        return false;
    }
}

void ReportPreview::showPageLabel()
{
    pageLabel_->setText(pages_->complete() ? QStringLiteral("第 %1 页 共 %2 页").arg(page_ + 1).arg(pageCount())
                                           : QStringLiteral("第 %1 页 已排 %2 页…").arg(page_ + 1).arg(pageCount()));
}

void ReportPreview::setZoom(double zoom)
{
    zoom_ = qBound(kMinZoom, zoom, kMaxZoom);
    renderOrTell();
}

// A page whose rows cannot be read is said and shows empty: false.
bool ReportPreview::renderOrTell()
{
    try {
        render();
        return true;
    } catch (const DbError& e) {
        qWarning("%s: %s", qPrintable(report_.layout().name), qPrintable(e.logText()));
        sheet_->clear();
        prompter_.tell(rowsUnreadText(report_.rows()), MessageIcon::Warning);
        return false;
    }
}

QRectF ReportPreview::paper() const
{
    return sheets_.pageLayout().fullRectPixels(kPrinterResolution);
}

// One sheet of paper at the zoom: the page drawn at the printer's resolution
// (so every font and line measures as it will print) and scaled down.
void ReportPreview::render()
{
    const QRectF paper = this->paper();
    const QRectF printable = sheets_.pageLayout().paintRectPixels(kPrinterResolution);
    QImage sheet((paper.size() * zoom_).toSize(), QImage::Format_RGB32);
    const int dotsPerMeter = qRound(kPrinterResolution / 0.0254);
    sheet.setDotsPerMeterX(dotsPerMeter);
    sheet.setDotsPerMeterY(dotsPerMeter);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(zoom_, zoom_);
    painter.translate(printable.topLeft() - paper.topLeft());
    pages_->paintPage(painter, page_);
    painter.end();
    sheet_->setPixmap(QPixmap::fromImage(sheet));
    showPageLabel();
}

// The pages laid out to their count while the strip shows how many so
// far, the window repainting and 取消 stopping it; false, having said why
// where the rows cannot be read, when they are not all laid out.
bool ReportPreview::completeWithProgress(const QString& cancelled)
{
    if (layingOut_)
        return false;
    if (following_)
        following_->stop();
    const bool complete = withProgress(
        [this](const Progress& progress) {
            while (pages_->layOutMore())
                stepDone(progress, pageCount(), 0);
        },
        cancelled);
    // Rows the page shown cannot read, the rest cannot be printed either:
    // said once, and no printer or file is asked for.
    const bool shown = renderOrTell();
    return complete && shown && pages_->complete();
}

// Long work over the report with the progress strip over the preview,
// which takes no other input meanwhile: its tools show as off.
bool ReportPreview::withProgress(const std::function<void(const Progress&)>& work, const QString& cancelled)
{
    try {
        const ToolsOff off(*tools_);
        WalkProgress walk(this);
        walk.sayStepsAs([](int done, int total) {
            return total > 0 ? kPagesDone.arg(done).arg(total) : kPagesLaidOut.arg(done);
        });
        work(walk.progress());
        return true;
    } catch (const Cancelled&) {
        prompter_.tell(cancelled);
        return false;
    } catch (const DbError& e) {
        qWarning("%s: %s", qPrintable(report_.layout().name), qPrintable(e.logText()));
    }
    prompter_.tell(rowsUnreadText(report_.rows()), MessageIcon::Warning);
    return false;
}

void ReportPreview::printAll()
{
    if (!completeWithProgress(kPrintCancelled))
        return;
    if (hasPrinter_ && !hasPrinter_()) {
        if (prompter_.confirm(kNoPrinterSavePdf))
            saveAsPdf();
        return;
    }
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer_->setPageLayout(report_.layout().page.layout());
        printer_->setDocName(report_.title());
    }
    QPrintDialog dialog(printer_.get(), this);
    dialog.setObjectName(QStringLiteral("打印"));
    if (prompter_.runDialog(dialog) != QDialog::Accepted)
        return;
    // A printer that writes a file leaves none when stopped.
    const QString toFile = printer_->outputFileName();
    QString error;
    bool printed = true;
    if (!withProgress([&](const Progress& progress) { printed = print(report_, *printer_, &error, progress); },
                      toFile.isEmpty() ? kPrintCancelled : kPrintToFileCancelled))
        return;
    if (!printed)
        prompter_.tell(error, MessageIcon::Warning);
    else if (toFile.isEmpty())
        prompter_.tell(kPrintSent.arg(printer_->printerName()).arg(pageCount()));
    else
        prompter_.tell(kPrintedToFile.arg(QDir::toNativeSeparators(toFile)).arg(pageCount()));
}

void ReportPreview::saveAsPdf()
{
    if (!completeWithProgress(kPdfCancelled))
        return;
    QString path = prompter_.chooseSaveFile(kSavePdf, AppPaths::documentsFolder() + u'/' + report_.pdfFileName(),
                                            QStringLiteral("PDF文件 (*.pdf)"));
    if (path.isEmpty())
        return;
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    QString error;
    bool written = false;
    if (!withProgress([&](const Progress& progress) { written = writePdf(report_, path, &error, progress); },
                      kPdfCancelled))
        return;
    if (!written) {
        prompter_.tell(error, MessageIcon::Warning);
        return;
    }
    prompter_.tell(kPdfSaved.arg(QDir::toNativeSeparators(path)));
}

} // namespace platform::report
