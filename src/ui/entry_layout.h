#pragma once

// The small pieces an entry panel and its query panel are laid out with:
// fields beside their "..." buttons, captions left of their fields, combo
// lists refilled under what the user typed, the capitals of an amount.

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

class QComboBox;
class QDate;
class QDateEdit;
class QGridLayout;
class QHBoxLayout;
class QLayout;
class QLineEdit;
class QObject;
class QTableWidget;
class QWidget;

namespace platform {
class Prompter;
}

namespace common {

// A drop-down field the user may also type into.
QComboBox* makeEditableCombo(const QString& objectName, const QStringList& items = {});

// A field with its button on the right, the field taking the width.
QHBoxLayout* besideButton(QWidget* field, QWidget* button);

// A register's fields take typing only while an entry is open (added, or a
// stored one shown for a change): what is typed with none open the next
// 添加 would drop unasked. The fields laid out by `fields` go on a panel of
// their own, closed: a register opens with no entry.
QWidget* makeEntryFields(QLayout* fields);
// Opens the panel as an entry starts, closes it once the entry ended. A
// field the window keeps closed itself (a number it gives) stays closed.
void openEntryFields(QWidget& panel, bool open);

// An entry grid of caption/field pairs: slot `column` takes grid columns
// 2*column (caption) and 2*column + 1 (the field, or a field with its button).
void putField(QGridLayout* grid, int row, int column, const char* caption, QWidget* field);
void putField(QGridLayout* grid, int row, int column, const char* caption, QLayout* fieldRow);

// A query grid of caption/condition/extra triples: slot `column` takes grid
// columns 3*column to 3*column + 2 (the extra a "..." button or a calendar).
void putCondition(QGridLayout* grid, int row, int column, const char* caption, QWidget* field,
                  QWidget* extra = nullptr);

// A query's date condition: the box Txtfind<index> starts empty (no
// condition) and its calendar DTP<index> on `today`; a day chosen there
// goes into the box.
struct DateCondition {
    QLineEdit* box = nullptr;
    QDateEdit* picker = nullptr;
};
DateCondition makeDateCondition(int index, const QDate& today);

// A document window's query panel: 工地名称 Cmbfind0 with its "..." CmdLoad2,
// the text conditions Cmbfind1.. in slots of `perRow` to a row, then the
// period Txtfind0/Txtfind1 with DTP0/DTP1 on the next row and 查询 Button1
// at grid column `runColumn`.
struct QueryPanelSetup {
    QString objectName;
    std::vector<std::pair<QString, QStringList>> conditions;   // after the site: caption, drop-down items
    int perRow = 3;
    int runColumn = 7;
    QDate today;
    QObject* filter = nullptr;   // watches every text condition
    std::function<void()> pickSite;
    std::function<void()> run;
};
struct QueryPanel {
    QWidget* panel = nullptr;
    std::vector<QComboBox*> conditions;   // the site first
    QLineEdit* from = nullptr;
    QLineEdit* to = nullptr;
};
QueryPanel buildQueryPanel(const QueryPanelSetup& setup);

// Replaces a combo's items and keeps what the user had typed in it.
void refillKeepingText(QComboBox* combo, const QStringList& items);

// Reads a combo's list each time the user enters the field and again when
// he opens the list of a field that already had the focus (it came back
// from a dialog or a message box), keeping what he had typed: the list
// never drops down empty or stale.
void refillOnEntry(QComboBox* combo, std::function<QStringList()> items);

// For a box whose value only its picker gives (a site from the user's
// sites, a contract party with its details): its arrow, F4 and Alt+Down run
// `pick`, as the "..." beside it does, instead of dropping down a list that
// holds nothing. Typing into an editable box stays as it was.
void openPickerFromArrow(QComboBox* combo, std::function<void()> pick);

// The trimmed text of a grid cell, empty where there is none.
QString cellText(const QTableWidget* grid, int row, int column);

// Keeps `capitals` showing the amount typed in `amount` in Chinese capitals
// with "元整"; the prompter says when the amount is beyond what capitals hold.
void showCapitalsOf(QLineEdit* amount, QLineEdit* capitals, platform::Prompter& prompter);

} // namespace common
