#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <vector>

// The rows of a pick dialog's list, as texts. One model for the short lists
// and for lists of tens of thousands of rows: rows are set in one reset, not
// appended one by one, and row numbers are plain ints.
namespace dialogs {

class ListRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // A column title with its alignment.
    struct Column {
        QString title;
        Qt::Alignment alignment = Qt::AlignLeft;
    };

    // "^编号|<名称": titles separated by "|", each led by "^" (centred), "<"
    // (left) or ">" (right).
    static QList<Column> columnsFromFormat(const QString& format);

    void setColumns(const QList<Column>& columns);
    void setRows(std::vector<QStringList> rows);
    void clear();

    // A tick box before every row, in the first column.
    void setCheckable(bool checkable) { checkable_ = checkable; }
    bool isChecked(int row) const { return row >= 0 && row < int(checks_.size()) && checks_[size_t(row)]; }
    void setChecked(int row, bool checked);
    const QStringList& rowCells(int row) const { return rows_.at(size_t(row)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;

private:
    QList<Column> columns_;
    std::vector<QStringList> rows_;
    std::vector<char> checks_;
    bool checkable_ = false;
};

// Column widths of the lists are given in twips, as the lists were laid out.
int twipsToPixels(int twips);

} // namespace dialogs
