#pragma once

#include "platform/report/report.h"

#include <QBuffer>
#include <QDialog>
#include <QPdfWriter>
#include <QPrinter>
#include <memory>

class QLabel;
class QScrollArea;
class QTimer;
class QToolBar;

namespace platform {
class Prompter;
}

namespace platform::report {

// The print preview: the report laid out once for the printer, and only
// the page on screen painted, so a report of thousands of pages opens at
// its first page at once. The pages after it are laid out while the
// preview is shown, a part of the rows at a time, the page count shown as
// it grows and then as it is; a page asked for before it is laid out is
// laid out then. Making it throws DbError when rows left in the work table
// cannot be read. 打印 prints every page through the print dialog; without
// a printer it offers the PDF instead. 保存为PDF writes the report to a
// file the user chooses, in his documents folder at first, named after the
// document. Both wait for the page count first, then paint every page, the
// progress strip over the preview showing the pages laid out and then
// painted of all ("第 12 / 3637 页"), the preview repainting meanwhile and
// its tools off, 取消 being the one way out. 取消 stops either, saying so,
// and a file stopped while it was written is not left where the user
// chose. A finished print says where it went and how many pages.
class ReportPreview : public QDialog {
    Q_OBJECT
public:
    ReportPreview(const Report& report, Prompter& prompter, QWidget* parent = nullptr, PrinterCheck hasPrinter = {});
    ~ReportPreview() override;

    // The pages laid out so far: the page count once it is known.
    int pageCount() const;
    bool pageCountKnown() const;
    // Lays out every page left now.
    void waitForPageCount();
    int currentPage() const { return page_; }   // 0-based
    void showPage(int page);
    // Screen pixels per printer pixel; the page fits the window's width at first.
    double zoom() const { return zoom_; }
    void setZoom(double zoom);

private:
    // Throws DbError when the page's rows cannot be read (the first page,
    // while the preview is made, goes to whoever makes it).
    void render();
    bool renderOrTell();
    // Every page laid out; false, having said so, when the rows cannot be read.
    bool completeOrTell();
    void layOutNextPart();
    // Which page shows, and how many there are or are so far.
    void showPageLabel();
    bool completeWithProgress(const QString& cancelled);
    // Runs `work` with the progress strip; false when it did not finish
    // (`cancelled` told when the user stopped it, the rows' failure when
    // they could not be read).
    bool withProgress(const std::function<void(const Progress&)>& work, const QString& cancelled);
    QRectF paper() const;
    void printAll();
    void saveAsPdf();

    const Report& report_;
    Prompter& prompter_;
    PrinterCheck hasPrinter_;
    // The preview's pages are laid out on a PDF writer of the printer's
    // resolution that never writes (a printer is looked for only as the
    // user prints), and printed on a printer made then.
    QBuffer unwritten_;
    QPdfWriter sheets_;
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<PagedReport> pages_;
    QTimer* following_ = nullptr;   // lays out the pages after the first
    bool layingOut_ = false;
    QToolBar* tools_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QLabel* sheet_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    int page_ = 0;
    double zoom_ = 0;
};

} // namespace platform::report
