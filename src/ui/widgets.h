#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QEvent;
class QKeyEvent;
class QToolBar;
class QWidget;

// The parts every entry and list window is built from, made one way.
namespace common {

// A command button of an entry window: named for the window's code and tests,
// and never taking Enter by itself (Enter walks on through the fields; the
// window's one default button, if any, is set where it is made).
QPushButton* makeButton(const QString& objectName, const QString& text);

// An editable drop-down field that only offers its items (typing adds none),
// starting empty.
QComboBox* makeComboBox(const QString& objectName, const QStringList& items = {});
// Replaces a drop-down field's items and empties its text.
void replaceItems(QComboBox* combo, const QStringList& items);
QLineEdit* makeTextBox(const QString& objectName);

// A window toolbar: one action per caption, each named by its caption (the
// windows' code and tests find them so) and reporting its caption when
// triggered.
QToolBar* makeToolbar(const QString& objectName, const QStringList& captions,
                      const std::function<void(const QString&)>& onTriggered);

// Enables and disables toolbar buttons by their 1-based position.
void enableActions(QToolBar* bar, const QList<int>& on, const QList<int>& off);

// A grid with its headers and column widths given in twips (15 to a pixel),
// no row numbers.
QTableWidget* makeGrid(const QString& objectName, const QStringList& headers, const QList<int>& twipWidths);
// The same for a list of records: read-only, a click selects the whole row.
QTableWidget* makeListGrid(const QString& objectName, const QStringList& headers, const QList<int>& twipWidths);

// The drop-down calendar beside a date field, showing yyyy-MM-dd. Given the
// box it serves, it always shows the box's date: it follows the box whenever
// its text becomes a date (today at load, a shown document, a clicked site,
// a typed date), enabled or not, and shows nothing while the box is empty.
// A day chosen in its calendar goes into the box; what a step or a set date
// writes there stays with the window, which knows when a date counts. A
// blank picker starts at today when the user opens its calendar or steps it.
QDateEdit* makeDatePicker(const QString& objectName, QLineEdit* box = nullptr);
// Whether a picker shows no date.
bool isBlankDate(const QDateEdit& picker);
// Keeps a date box at least as wide as a whole "yyyy-MM-dd" date, so a
// squeezed row never cuts the year or the month off.
void fitWholeDate(QLineEdit& box);

// Every text a user enters on a panel: its boxes, its multi-line boxes and
// its grids' cells (floating cell editors and calendars only mirror those).
// Two equal snapshots mean nothing was entered between them.
QString entrySnapshot(const QWidget& panel);

// Moves a top-level window to the middle of the primary screen.
void centreOnScreen(QWidget& window);
// Keeps a top-level window in the middle of the screen: when it is shown and
// after every resize.
void keepCentredOnScreen(QWidget& window);

// The field with the focus shows light grey, the others white.
void shadeForFocus(QWidget* field, bool focused);

// A typed character a number box refuses: printable, neither a digit nor
// the point (Backspace, Enter and the arrows pass).
bool isNonNumberKey(const QKeyEvent& key);

// A focus change the user made himself. The focus coming back from a message
// box or a drop-down is no new entry into a field: refilling a list then
// would drop the item just chosen, and a check would ask twice. Any other
// event is no focus move.
bool isUsersFocusMove(const QEvent& event);

// Starts the desktop's calculator; false when none is installed.
bool openCalculator();
inline const QString kNoCalculator = QStringLiteral("没有找到计算器程序！");

} // namespace common
