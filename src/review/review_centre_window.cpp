/*
 * Lists the documents waiting for the user and sends a clicked row to the window that deals with
 * it. The label in the row decides the path: a label with a reopen spec leads to a correction
 * window that is filled with the document and run here, after which just that row is removed;
 * another known label goes to the opener by window name, after which the whole list is read again.
 * The grid is the only store of the rows, so number, label and remark are read back from its cells
 * by column.
 */
#include "review/review_centre_window.h"

#include "ui/widgets.h"
#include "dialogs/caller_window.h"
#include "platform/prompter.h"
#include "review/reopen_handlers.h"
#include "review/review_queues.h"
#include "platform/db/text_ends.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <memory>

namespace review {

namespace {

// Twips of the original grid at 15 per pixel.
constexpr int kColumnWidths[] = {800 / 15, 2000 / 15, 3600 / 15};

// Rejected queues are passed over because they are handled by the reopen specs; a rejected label
// without a spec thus finds nothing here and its click has no effect.
const ReviewQueue* reviewOrArchiveQueue(const QString& label)
{
    for (const ReviewQueue& queue : reviewQueues())
        if (queue.type != QueueType::Rejected && queue.label == label)
            return &queue;
    return nullptr;
}

} // namespace

ReviewCentreWindow::ReviewCentreWindow(app::WindowContext& context, WindowOpener open, WindowBuilder build)
    : QDialog(context.parent), context_(context), open_(std::move(open)), build_(std::move(build))
{
    setObjectName(kName);
    setWindowTitle(QStringLiteral("我的工作单"));
    // The constructor parameter build hides the method of the same name, so this-> is needed to
    // reach the method.
    this->build();
    common::centreOnScreen(*this);
    loadQueues();
}

void ReviewCentreWindow::build()
{
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("待处理的单据:"));
    title->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(title);
    grid_ = new QTableWidget(0, 4);
    grid_->setObjectName(QStringLiteral("MSF"));
    grid_->setHorizontalHeaderLabels(
        {QStringLiteral("序号"), QStringLiteral("单据编号"), QStringLiteral("审核名称"), QStringLiteral("备注")});
    grid_->verticalHeader()->setVisible(false);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The integer divisions give 53, 133 and 240 pixels; the fourth column has no width of its own
    // and takes the remaining space as the stretched last section.
    for (int c = 0; c < 3; ++c)
        grid_->setColumnWidth(c, kColumnWidths[c]);
    grid_->horizontalHeader()->setStretchLastSection(true);
    connect(grid_, &QTableWidget::cellClicked, this, [this](int row, int) { dispatchRow(row); });
    layout->addWidget(grid_);
    auto* note = new QLabel(QStringLiteral("注意：用鼠标单击想要查看操作的单据，系统将自动显示单据功能操作窗口"));
    note->setObjectName(QStringLiteral("Label4"));
    layout->addWidget(note);
    auto* close = new QPushButton(QStringLiteral("退出"));
    close->setObjectName(QStringLiteral("Cmd"));
    // In a dialog a push button is an auto-default by default, and Enter could then close the
    // window.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(close, 0, Qt::AlignRight);
    resize(760, 420);
}

void ReviewCentreWindow::loadQueues()
{
    grid_->setRowCount(0);
    for (const QueueRow& row : collectReviewQueues(context_.db, context_.session)) {
        const int r = grid_->rowCount();
        grid_->insertRow(r);
        // 序号 is the row's place when added; later removals leave gaps.
        const QStringList cells = {QString::number(r + 1), row.number, row.label, row.remark};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells.at(c));
            item->setTextAlignment(c == 0 || c == 3 ? Qt::AlignCenter : (Qt::AlignRight | Qt::AlignVCenter));
            grid_->setItem(r, c, item);
        }
    }
}

void ReviewCentreWindow::dispatchRow(int row)
{
    // The method is public, so a row outside the list is ignored here instead of relying on the
    // grid's signal.
    if (row < 0 || row >= grid_->rowCount())
        return;
    const QTableWidgetItem* labelItem = grid_->item(row, 2);
    const QString label = labelItem ? labelItem->text() : QString();
    if (findReopen(label)) {
        reopen(row, label);
        return;
    }
    const ReviewQueue* queue = reviewOrArchiveQueue(label);
    if (!queue)
        return;
    // Without an opener no window is shown, but the list is still read again.
    if (open_)
        open_(queue->window);
    QCoreApplication::processEvents();
    // Read again: what the window decided has left its queue, and a pass
    // may have put it into the next level's, which is the user's too.
    loadQueues();
}

void ReviewCentreWindow::reopen(int row, const QString& label)
{
    // A missing item reads as an empty text. The cells are read while the row is still in the
    // grid, as removeRow comes last.
    auto cell = [this, row](int column) {
        const QTableWidgetItem* item = grid_->item(row, column);
        return item ? platform::trimmedText(item->text()) : QString();
    };
    const ReopenSpec& spec = *findReopen(label, context_.db, cell(1));
    // The caller owns the built window. It stays null when there is no builder, when the builder
    // returns null, or when the spec leaves the filling to the window itself.
    std::unique_ptr<QDialog> window(spec.windowFillsList || !build_ ? nullptr : build_(spec.window, spec.callerCode));
    if (!window) {
        context_.prompter.tell(app::WindowRegistry::notAvailable(spec.window));
    } else {
        dialogs::WidgetCallerWindow target(*window);
        // The list is filled before the dialog runs, because runDialog holds this method until the
        // user is done.
        prepareReopen(spec, cell(1), cell(3), context_.db, context_.prompter, target);
        context_.prompter.runDialog(*window);
        window.reset();
    }
    QCoreApplication::processEvents();
    // Only the row in the grid goes, whichever branch ran; the next loadQueues lists the document
    // again if its queue still holds it.
    removeRow(row, spec.keepFirstCentreRow);
}

void ReviewCentreWindow::removeRow(int row, bool keepFirst)
{
    // With keepFirst set, row 0 stays and any other row is removed as usual.
    if (keepFirst && row == 0)
        return;
    grid_->removeRow(row);
}

void ReviewCentreWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    common::centreOnScreen(*this);
}


} // namespace review
