/*
 * Holds the texts of a list and serves them to a Qt view, which reads them through data and
 * headerData. Rows and ticks sit in two vectors of equal length: setRows replaces both in one
 * reset, and setChecked changes a single tick, called directly or through setData. Columns are set
 * apart from the rows, so neither call has to come first.
 */
#include "dialogs/list_rows_model.h"

#include "common/header_format.h"

namespace dialogs {

QList<ListRowsModel::Column> ListRowsModel::columnsFromFormat(const QString& format)
{
    QList<Column> columns;
    for (const common::HeaderColumn& parsed : common::parseHeaderFormat(format))
        columns << Column{parsed.title, parsed.alignment};
    return columns;
}

void ListRowsModel::setColumns(const QList<Column>& columns)
{
    beginResetModel();
    columns_ = columns;
    endResetModel();
}

void ListRowsModel::setRows(std::vector<QStringList> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    // The old ticks go with the old rows; checks_ must match rows_ in length, because isChecked
    // and setChecked take their bounds from it.
    checks_.assign(rows_.size(), 0);
    endResetModel();
}

void ListRowsModel::clear()
{
    setRows({});
}

void ListRowsModel::setChecked(int row, bool checked)
{
    // An unchanged tick returns here too, so it sends no signal to the views.
    if (row < 0 || row >= int(checks_.size()) || bool(checks_[size_t(row)]) == checked)
        return;
    checks_[size_t(row)] = checked;
    const QModelIndex cell = index(row, 0);
    Q_EMIT dataChanged(cell, cell, {Qt::CheckStateRole});
}

int ListRowsModel::rowCount(const QModelIndex& parent) const
{
    // The rows have no children, and Qt expects a table model to report 0 beneath a valid parent.
    return parent.isValid() ? 0 : int(rows_.size());
}

int ListRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant ListRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        // value() gives an empty text past the row's end, so a row may have fewer cells than there
        // are columns.
        return rows_[size_t(index.row())].value(index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(columns_.value(index.column()).alignment | Qt::AlignVCenter);
    case Qt::CheckStateRole:
        if (checkable_ && index.column() == 0)
            return isChecked(index.row()) ? Qt::Checked : Qt::Unchecked;
        return {};
    default:
        return {};
    }
}

bool ListRowsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!checkable_ || role != Qt::CheckStateRole || !index.isValid() || index.column() != 0)
        return false;
    // Any state but Qt::Checked, a partial tick included, clears the tick.
    setChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags ListRowsModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (checkable_ && index.column() == 0)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant ListRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section >= 0 && section < columns_.size()) {
        if (role == Qt::DisplayRole)
            return columns_.at(section).title;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(columns_.at(section).alignment | Qt::AlignVCenter);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

// The declared default role is EditRole, which is refused here, so a caller has to pass
// DisplayRole.
bool ListRowsModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    // The header-click sort writes its arrow into the title.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columns_.size())
        return false;
    columns_[section].title = value.toString();
    Q_EMIT headerDataChanged(orientation, section, section);
    return true;
}

// An inch is 1440 twips, so 15 twips make a pixel at 96 dpi. The division drops the remainder:
// 1000 twips give 66 pixels, 14 give 0.
int twipsToPixels(int twips)
{
    return twips / 15;
}

} // namespace dialogs
