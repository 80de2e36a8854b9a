#include "ui/grid_helper.h"

#include "common/exported_cell.h"
#include "common/number_format.h"
#include "platform/db/collation.h"
#include "platform/paths.h"
#include "platform/prompter.h"
#include "platform/xlsx.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCollator>
#include <QFileInfo>
#include <QHeaderView>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTimer>
#include <QTableWidget>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <vector>

namespace common {

namespace {

const QString kAscendingMark = QStringLiteral("↓");
const QString kDescendingMark = QStringLiteral("↑");
const QString kExportSheet = QStringLiteral("结果");
// One notch of an ordinary mouse wheel.
constexpr int kWheelStep = 120;

QString shownCell(const QAbstractItemModel& model, int row, int column)
{
    return fieldText(model.data(model.index(row, column), Qt::DisplayRole));
}

// ---------------------------------------------------------------- colours

QColor buttonFace()
{
    return QApplication::palette().color(QPalette::Active, QPalette::Button);
}

// The view paints its second, fourth, ... rows in AlternateBase and the
// others in Base.
void useStripes(QTableView* grid, bool whiteRows)
{
    QPalette palette = grid->palette();
    if (whiteRows)
        palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, buttonFace());
    grid->setPalette(palette);
    grid->setAlternatingRowColors(true);
}

// A colour set on a cell paints over the stripes: take it off the rows the
// stripes are meant to colour.
template <typename RowFilter>
void clearCellColours(QTableView* grid, RowFilter rowWanted)
{
    QAbstractItemModel* model = grid->model();
    if (!model)
        return;
    for (int r = 0; r < model->rowCount(); ++r) {
        if (!rowWanted(r))
            continue;
        for (int c = 0; c < model->columnCount(); ++c) {
            const QModelIndex index = model->index(r, c);
            if (model->data(index, Qt::BackgroundRole).isValid())
                model->setData(index, QVariant(), Qt::BackgroundRole);
        }
    }
}

// ---------------------------------------------------------------- sorting

using platform::sortKeyLess;

platform::SortKey cellSortKey(const QString& cell)
{
    return platform::sortKeyOf(cell);
}

QCollator gridCollator()
{
    // The users read Chinese: names sort by their pinyin, as they did in the
    // Chinese code page, and as the database lists them.
    return platform::pinyinCollator();
}

// The rows in their new order: entry i is the old row that goes to row i.
std::vector<int> rowPermutation(const QAbstractItemModel& model, int column, Qt::SortOrder order)
{
    const int rows = model.rowCount();
    std::vector<platform::SortKey> keys;
    keys.reserve(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r)
        keys.push_back(cellSortKey(shownCell(model, r, column)));
    std::vector<int> permutation(static_cast<size_t>(rows));
    std::iota(permutation.begin(), permutation.end(), 0);
    const QCollator collator = gridCollator();
    std::stable_sort(permutation.begin(), permutation.end(), [&](int a, int b) {
        return order == Qt::AscendingOrder ? sortKeyLess(keys[a], keys[b], collator) : sortKeyLess(keys[b], keys[a], collator);
    });
    return permutation;
}

void sortTableWidget(QTableWidget* table, int column, Qt::SortOrder order)
{
    const std::vector<int> permutation = rowPermutation(*table->model(), column, order);
    // A sort is no edit: handlers of itemChanged must not see one.
    const QSignalBlocker blocker(table);
    const int rows = table->rowCount();
    const int columns = table->columnCount();
    std::vector<std::vector<QTableWidgetItem*>> items(static_cast<size_t>(rows));
    std::vector<QTableWidgetItem*> rowHeaders(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        rowHeaders[r] = table->takeVerticalHeaderItem(r);
        for (int c = 0; c < columns; ++c)
            items[r].push_back(table->takeItem(r, c));
    }
    for (int i = 0; i < rows; ++i) {
        const int from = permutation[i];
        if (rowHeaders[from])
            table->setVerticalHeaderItem(i, rowHeaders[from]);
        for (int c = 0; c < columns; ++c) {
            if (items[from][c])
                table->setItem(i, c, items[from][c]);
        }
    }
}

void sortStandardModel(QStandardItemModel* model, int column, Qt::SortOrder order)
{
    const std::vector<int> permutation = rowPermutation(*model, column, order);
    const int rows = model->rowCount();
    std::vector<QList<QStandardItem*>> items;
    std::vector<QStandardItem*> rowHeaders;
    for (int r = 0; r < rows; ++r)
        rowHeaders.push_back(model->takeVerticalHeaderItem(r));
    for (int r = 0; r < rows; ++r)
        items.push_back(model->takeRow(0));
    for (int i = 0; i < rows; ++i) {
        model->appendRow(items[permutation[i]]);
        if (rowHeaders[permutation[i]])
            model->setVerticalHeaderItem(i, rowHeaders[permutation[i]]);
    }
}

void sortRows(QTableView* grid, int column, Qt::SortOrder order)
{
    if (auto* table = qobject_cast<QTableWidget*>(grid))
        sortTableWidget(table, column, order);
    else if (auto* standard = qobject_cast<QStandardItemModel*>(grid->model()))
        sortStandardModel(standard, column, order);
    else
        grid->model()->sort(column, order);
}

QString headingOf(QTableView* grid, int column)
{
    return fieldText(grid->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole));
}

void setHeading(QTableView* grid, int column, const QString& text)
{
    // A QTableWidget without header items shows numbers and has nowhere to
    // keep a text until it gets an item.
    if (auto* table = qobject_cast<QTableWidget*>(grid); table && !table->horizontalHeaderItem(column)) {
        table->setHorizontalHeaderItem(column, new QTableWidgetItem(text));
        return;
    }
    grid->model()->setHeaderData(column, Qt::Horizontal, text, Qt::DisplayRole);
}

// An open editor would write its text into whatever row lands under it:
// let it commit and close first (it does so when it loses the focus).
// An editor is a child of the viewport holding the focus.
bool editorHasFocus(const QTableView* grid)
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && focus != grid->viewport() && grid->viewport()->isAncestorOf(focus);
}

bool closeOpenEditor(QTableView* grid)
{
    if (!editorHasFocus(grid))
        return true;
    grid->setFocus();
    return !editorHasFocus(grid);
}

// ---------------------------------------------------------------- wheel

bool hasFocusWithin(const QTableView* grid)
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == grid || grid->isAncestorOf(focus));
}

void scrollByRows(QTableView* grid, int rows)
{
    QScrollBar* bar = grid->verticalScrollBar();
    if (grid->verticalScrollMode() == QAbstractItemView::ScrollPerItem) {
        bar->setValue(bar->value() + rows);
        return;
    }
    const int top = std::max(grid->rowAt(0), 0);
    bar->setValue(bar->value() + rows * grid->rowHeight(top));
}

// Scrolls the grid one row per wheel notch, and only while the grid (or its
// editor) has the focus: the grid the user works in is the one that moves.
class WheelByRowFilter : public QObject {
public:
    explicit WheelByRowFilter(QTableView* grid) : QObject(grid), grid_(grid) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Wheel)
            return false;
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        if (delta == 0)
            return false;  // sideways: the view's own horizontal scrolling
        if (!hasFocusWithin(grid_))
            return true;
        // Fine-grained wheels send parts of a notch; a row moves per whole one.
        pending_ += delta;
        const int notches = pending_ / kWheelStep;
        pending_ %= kWheelStep;
        if (notches != 0)
            scrollByRows(grid_, -notches);  // toward the user (negative) moves down
        return true;
    }

private:
    QTableView* grid_;
    int pending_ = 0;
};

// Marks a behaviour as attached, so a second attach does not add it twice.
bool markAttached(QTableView* grid, const QString& name)
{
    if (grid->findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
        return false;
    auto* marker = new QObject(grid);
    marker->setObjectName(name);
    return true;
}

void attachHeaderSort(QTableView* grid)
{
    if (!markAttached(grid, QStringLiteral("gridHeaderSort")))
        return;
    // The view's own sorting would sort a second time, by its own order.
    grid->setSortingEnabled(false);
    QHeaderView* header = grid->horizontalHeader();
    header->setSortIndicatorShown(false);
    header->setSectionsClickable(true);
    QObject::connect(header, &QHeaderView::sectionClicked, grid,
                     [grid](int column) { SortGridByHeaderClick(grid, column); });
}

void attachWheel(QTableView* grid)
{
    static const QString kName = QStringLiteral("gridWheelByRow");
    if (grid->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly))
        return;
    auto* filter = new WheelByRowFilter(grid);
    filter->setObjectName(kName);
    grid->viewport()->installEventFilter(filter);
}

} // namespace

void attachGridBehaviour(QTableView* grid, GridBehaviours behaviours)
{
    if (!grid)
        return;
    if (behaviours.testFlag(GridBehaviour::SortOnHeaderClick))
        attachHeaderSort(grid);
    if (behaviours.testFlag(GridBehaviour::WheelByRow))
        attachWheel(grid);
    if (behaviours.testFlag(GridBehaviour::Stripes))
        StripeGridRows(grid);
}

void StripeGridRows(QTableView* grid)
{
    if (!grid)
        return;
    useStripes(grid, true);
    clearCellColours(grid, [](int) { return true; });
}

void ShadeEvenGridRows(QTableView* grid)
{
    if (!grid)
        return;
    useStripes(grid, false);
    clearCellColours(grid, [](int row) { return row % 2 == 1; });
}

bool HighlightGridRow(int row, QTableView* grid)
{
    QAbstractItemModel* model = grid ? grid->model() : nullptr;
    if (!model || row < 0 || row >= model->rowCount())
        return false;
    const QBrush red(QColor(255, 0, 0));
    bool coloured = true;
    // A QTableWidget makes the items of empty cells as it goes.
    for (int c = 0; c < model->columnCount(); ++c)
        coloured = model->setData(model->index(row, c), red, Qt::BackgroundRole) && coloured;
    return coloured;
}

void SortGridByHeaderClick(QTableView* grid, int column)
{
    if (!grid || !grid->model() || column < 0 || column >= grid->model()->columnCount())
        return;
    if (!closeOpenEditor(grid))
        return;
    const bool wasAscending = headingOf(grid, column).startsWith(kAscendingMark);
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        const QString text = headingOf(grid, c);
        if (text.startsWith(kAscendingMark) || text.startsWith(kDescendingMark))
            setHeading(grid, c, text.mid(1));
    }
    const Qt::SortOrder order = wasAscending ? Qt::DescendingOrder : Qt::AscendingOrder;
    sortRows(grid, column, order);
    const QString mark = order == Qt::DescendingOrder ? kDescendingMark : kAscendingMark;
    setHeading(grid, column, mark + headingOf(grid, column));
}

bool GridSortProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    static const QCollator collator = gridCollator();
    return sortKeyLess(cellSortKey(fieldText(left.data(Qt::DisplayRole))), cellSortKey(fieldText(right.data(Qt::DisplayRole))),
                   collator);
}

namespace {

// The header as its text, without the sort mark a click put before it.
QString exportedHeader(const QAbstractItemModel& model, int column)
{
    const QString text = fieldText(model.headerData(column, Qt::Horizontal, Qt::DisplayRole));
    return text.startsWith(kAscendingMark) || text.startsWith(kDescendingMark) ? text.mid(1) : text;
}

} // namespace

bool ExportGridToExcel(QTableView* grid, const QString& path)
{
    QAbstractItemModel* model = grid ? grid->model() : nullptr;
    if (!model || path.isEmpty())
        return false;
    while (model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
    return ExportModelToExcel(*model, path, !grid->horizontalHeader()->isHidden());
}

bool ExportModelToExcel(const QAbstractItemModel& model, const QString& path, bool withHeader,
                        const std::function<bool()>& failed)
{
    if (path.isEmpty())
        return false;
    const int columns = model.columnCount();
    QVariantList header;
    for (int c = 0; withHeader && c < columns; ++c)
        header.append(exportedHeader(model, c));
    int next = 0;
    const auto nextRow = [&](QVariantList& cells, QString& problem) {
        if (failed && failed()) {
            problem = QStringLiteral("第%1行无法读取").arg(next);
            return false;
        }
        if (next >= model.rowCount())
            return false;
        cells.clear();
        for (int c = 0; c < columns; ++c)
            cells.append(exportedCell(model.data(model.index(next, c), Qt::DisplayRole)));
        ++next;
        return true;
    };
    return platform::xlsx::writeStreamedWorkbook(path, kExportSheet, header, nextRow);
}

bool OpenWorkbookInExcel(const QString& path, platform::Prompter& prompter)
{
    const QFileInfo file(path);
    if (!file.isFile() || !file.isReadable())
        return false;
    return prompter.openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
}

QString ChooseExportFile(platform::Prompter& prompter, const QString& caption)
{
    const QString path = prompter.chooseSaveFile(caption, platform::AppPaths::documentsFolder(),
                                                 QStringLiteral("Excel文件 (*.xlsx);;所有文件 (*.*)"));
    // A name typed without its ending still becomes a workbook Excel opens.
    if (path.isEmpty() || path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        return path;
    const QString workbook = path + QStringLiteral(".xlsx");
    // The dialog asked about the name typed, not about this one.
    if (QFileInfo::exists(workbook) && !prompter.confirm(kReplaceExportQuestion.arg(QFileInfo(workbook).fileName())))
        return {};
    return workbook;
}

namespace {

// The banner goes again after `ms`, or at once when it is clicked; a later
// export restarts the wait.
void hideBannerAfter(QAbstractButton* banner, int ms)
{
    static const QString kTimerName = QStringLiteral("bannerTimer");
    auto* timer = banner->findChild<QTimer*>(kTimerName, Qt::FindDirectChildrenOnly);
    if (!timer) {
        timer = new QTimer(banner);
        timer->setObjectName(kTimerName);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, banner, &QWidget::hide);
        QObject::connect(banner, &QAbstractButton::clicked, banner, &QWidget::hide);
    }
    timer->start(ms);
}

} // namespace

void ExportShowingBanner(platform::Prompter& prompter, QAbstractButton* banner,
                         const std::function<bool(const QString&)>& write)
{
    const QString path = ChooseExportFile(prompter, kExportFileCaption);
    banner->show();
    banner->raise();
    if (path.isEmpty()) {
        hideBannerAfter(banner, kBannerCancelledMs);
        return;
    }
    banner->setText(kExportingGrid);
    // The workbook is written on this thread: the banner is painted now,
    // or the user would see nothing until the export had ended.
    banner->repaint();
    banner->setText(write(path) ? kGridExported : kGridExportFailed);
    hideBannerAfter(banner, kBannerOutcomeMs);
}

void ExportGridShowingBanner(platform::Prompter& prompter, QTableView* grid, QAbstractButton* banner)
{
    ExportShowingBanner(prompter, banner, [grid](const QString& path) { return ExportGridToExcel(grid, path); });
}

} // namespace common
