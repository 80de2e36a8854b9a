#pragma once

#include <functional>
#include <QFlags>
#include <QSortFilterProxyModel>
#include <QString>

class QAbstractButton;
class QAbstractItemModel;
class QTableView;

namespace platform {
class Prompter;
}

// What every list grid does: striped rows, sorting by a click on a column
// header, scrolling one row per wheel step, export to Excel. The routines
// take any QTableView: a QTableWidget, or a view over any model. Rows are
// the model's rows; the header is not a row.
namespace common {

enum class GridBehaviour {
    SortOnHeaderClick = 0x1,
    WheelByRow = 0x2,
    Stripes = 0x4,
};
Q_DECLARE_FLAGS(GridBehaviours, GridBehaviour)

constexpr GridBehaviours kAllGridBehaviours =
    GridBehaviours(GridBehaviour::SortOnHeaderClick) | GridBehaviour::WheelByRow | GridBehaviour::Stripes;

// The one call a list window makes for its grid; a second call adds nothing
// twice. Windows whose lists are not sorted or not striped leave those out.
void attachGridBehaviour(QTableView* grid, GridBehaviours behaviours = kAllGridBehaviours);

// Row colours. Stripes stay with the row positions, so a list stays striped
// after a sort or a refill.
// First row white, second in the button-face colour, and so on; cell colours
// set earlier (a highlighted row) are cleared.
void StripeGridRows(QTableView* grid);
// The second, fourth, ... rows in the button-face colour; the others keep
// what they have.
void ShadeEvenGridRows(QTableView* grid);
// Paints every cell of the row red (a row just appended). False when the row
// does not exist or the model refuses a colour.
bool HighlightGridRow(int row, QTableView* grid);

// Sorts on the column whose header was clicked. A first click sorts
// ascending and puts "↓" before the header text, the next one descending
// with "↑", then ascending again; only the column sorted last carries a mark,
// and the mark alone decides the next direction. Texts that are numbers sort
// by value (2 before 10), dates by date, other texts in Chinese (pinyin)
// order; empty cells come first, then numbers, dates and texts. Rows with
// equal keys keep their order. A QTableWidget and a QStandardItemModel are
// reordered here; any other model sorts itself through sort() (wrap it in a
// GridSortProxy to get this order). Nothing happens while a cell is being
// edited and its editor will not close.
void SortGridByHeaderClick(QTableView* grid, int column);

// The header-click order for a view over a model that cannot sort itself.
class GridSortProxy : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};

// Writes every cell, the header row first when the grid shows one (without
// a sort mark), into a new workbook at path with one sheet "结果" (grid row
// r, column c in sheet row r + 1, column c + 1; a lazily filled list is
// fetched whole first). Numbers are number cells and dates date cells; a
// code with a leading zero or a number of more than 15 digits stays the
// text shown, as does every other cell. False on any failure, never a
// message: the caller tells the user.
bool ExportGridToExcel(QTableView* grid, const QString& path);

// The same workbook from a model shown in no grid (the header row first
// when withHeader), its rows read one at a time as they are written, so
// that the export holds about a row whatever the model's length. `failed`,
// asked after every row, ends the export unwritten when it says true (a
// row that could not be read).
bool ExportModelToExcel(const QAbstractItemModel& model, const QString& path, bool withHeader,
                        const std::function<bool()>& failed = {});

// Opens the workbook with the desktop's program for it. False when the file
// is not there or cannot be opened, without a message.
bool OpenWorkbookInExcel(const QString& path, platform::Prompter& prompter);

// Asks where an export goes, starting in the user's documents folder; empty
// when the user cancels. A name without ".xlsx" gets it, and when a file of
// that name is there the user is asked before it is replaced.
QString ChooseExportFile(platform::Prompter& prompter, const QString& caption);
inline const QString kReplaceExportQuestion = QStringLiteral("%1 已存在，要替换它吗？");

inline const QString kExportFileCaption = QStringLiteral("保存文件的路径及文件名...");
inline const QString kExportingGrid = QStringLiteral("系统正在导出数据，请稍后。。。。。。。。");
inline const QString kGridExported = QStringLiteral("数据导出成功！");
inline const QString kGridExportFailed = QStringLiteral("由于某种原因，导出数据失败，请梢后在试！");
inline constexpr int kBannerOutcomeMs = 3000;
inline constexpr int kBannerCancelledMs = 300;

// 导出 of an entry window: the user names the workbook, and the banner over
// the grid says how the export went, long enough to be read (a click puts it
// away sooner); a cancelled choice shows it only for a moment.
void ExportGridShowingBanner(platform::Prompter& prompter, QTableView* grid, QAbstractButton* banner);
// The same banner around any writer of the chosen file (true: written).
void ExportShowingBanner(platform::Prompter& prompter, QAbstractButton* banner,
                         const std::function<bool(const QString&)>& write);

} // namespace common

Q_DECLARE_OPERATORS_FOR_FLAGS(common::GridBehaviours)
