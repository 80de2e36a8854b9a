/*
 * Keeps a grid of entry lines and, next to it, a list of versions in which entry r belongs to grid
 * row r. appendLine, removeLine and emptyGrid change the two together, since a shift in one alone
 * would give a line its neighbour's version. versionOf and firstSavedNumber read that list, where
 * an empty version marks a line not yet saved.
 */
#include "materials/line_entry_window.h"

#include "ui/grid_helper.h"
#include "ui/widgets.h"

#include <QTableWidget>

namespace materials {

QTableWidget* LineEntryWindow::makeLinesGrid(const QStringList& headers, const QList<int>& widths)
{
    grid_ = common::makeListGrid(QStringLiteral("MSH"), headers, widths);
    common::attachGridBehaviour(grid_);
    connect(grid_, &QTableWidget::cellClicked, this, [this](int row, int) { loadRow(row); });
    connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        // The row is -1 once the grid has no current cell, and a move within the same row needs no
        // second load.
        if (row >= 0 && row != previous)
            loadRow(row);
    });
    return grid_;
}

std::optional<common::ShownDocument> LineEntryWindow::loadDocument(const QString&)
{
    return std::nullopt;   // found lines come into the grid itself
}

std::optional<common::Refusal> LineEntryWindow::checkEntry()
{
    if (grid_->rowCount() == 0)
        return common::Refusal{kNoLines, QStringLiteral("lines")};
    return std::nullopt;
}

void LineEntryWindow::appendLine(const std::function<void(int row)>& write)
{
    // The callback must put an item into column 0, because the line number is set on it
    // afterwards: with 2 rows present the new row is 2 and shows 3.
    const int row = grid_->rowCount();
    grid_->insertRow(row);
    write(row);
    grid_->item(row, 0)->setText(QString::number(row + 1));
    versions_.resize(size_t(grid_->rowCount()));
}

void LineEntryWindow::removeLine(int row)
{
    grid_->removeRow(row);
    if (size_t(row) < versions_.size())
        versions_.erase(versions_.begin() + row);
}

void LineEntryWindow::emptyGrid()
{
    grid_->setRowCount(0);
    versions_.clear();
}

QString LineEntryWindow::versionOf(int row) const
{
    // A negative row becomes a huge size_t here and so reads as having no version.
    return size_t(row) < versions_.size() ? versions_[size_t(row)] : QString();
}

std::optional<QString> LineEntryWindow::firstSavedNumber(int numberColumn) const
{
    for (int r = 0; r < grid_->rowCount(); ++r)
        if (!versionOf(r).isEmpty()) {
            // An empty text means a saved line whose number cell is missing or blank; nullopt
            // means no saved line at all.
            const QTableWidgetItem* item = grid_->item(r, numberColumn);
            return item ? item->text().trimmed() : QString();
        }
    return std::nullopt;
}

void LineEntryWindow::showFoundGrid()
{
    common::StripeGridRows(grid_);
    if (grid_->rowCount() == 0)
        return;
    showDocument(QString(), changeable());
    markUnchanged();
}

common::DocumentState LineEntryWindow::showLinesLeft()
{
    if (grid_->rowCount() == 0) {
        clearDocument();
        return common::DocumentState::Opened;
    }
    showDocument(QString(), changeable());
    return common::DocumentState::Shown;
}

common::ShownDocument LineEntryWindow::changeable(const QVariant& version)
{
    common::ShownDocument shown;
    shown.rights = {true, true, QString()};
    shown.version = version;
    return shown;
}

} // namespace materials
