#pragma once

#include <QDate>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QValidator;
class QWidget;

namespace platform {
class Prompter;
}

// The line grid of a document window: a table whose columns are declared
// once (editor, list, key filter, Enter, the cells a change recomputes or
// clears) and whose floating editors, Enter walk, free lines, totals and
// hand-backs are the same in every window. The window keeps its own rules as
// hooks the grid calls.
//
// The editors are made once and only hidden when they close: a message shown
// while an editor is open or being closed can never leave the grid holding a
// deleted editor.
namespace common {

enum class CellEditor { None, List, Text, Number, Date };

// The cells of a number column carry this role set: whether the entry is
// unsaved compares them by the figure they read, as a save stores it (an
// empty cell, "0" and "0.00" are one figure).
inline constexpr int kFigureCellRole = Qt::UserRole + 20;

// Where Enter in a cell's editor goes.
enum class EnterMove {
    End,        // the editor closes
    NextCell,   // the next cell of the line
    NextEmpty,  // the next empty cell of the line that has an editor; none: the editor closes
    NextLine,   // `enterColumn` (else the same column) of the next line while that line has its key;
                // from the last line, as the grid's `lastLine` says
};

// target = left × right, after the user changed the column that lists it.
struct CellProduct {
    enum class When {
        Always,
        RightFilled,   // only when the right factor's cell is not empty
        BothNonZero,   // only when both factors read non-zero
    };
    int target = 0;
    int left = 0;
    int right = 0;
    When when = When::Always;
    bool money = false;   // an amount of money: kept to the fen (300.456 is 300.46), as it is stored
};

struct LineColumn {
    QString caption;
    int width = 1000;                              // twips, as the grid helpers take them
    CellEditor editor = CellEditor::None;
    QString name = {};                             // how hand-backs name it; the caption when empty
    bool key = false;                              // a line is there while this cell is filled
    bool numbered = false;                         // shows the line's number when the line is made
    std::function<QStringList(int row)> list = {}; // entries of a list editor; else the hooks' `entries`
    bool signAllowed = false;                      // a number may start with "-"
    EnterMove enter = EnterMove::End;
    int enterColumn = -1;
    std::vector<CellProduct> recomputes = {};      // after the user changes this cell
    std::vector<int> clearsWhenEmptied = {};       // when this cell's value becomes empty
    std::optional<CellProduct> proposes = {};      // opening the editor proposes left × right while both hold text
    QString refuseEmpty = {};                      // a list left empty is refused with this message
    QString editorName = {};                       // object name of its editor; TxtIn, CmbIn, DtpIn by default
    // A proposal the editor takes shows in the cell in this number mask
    // ("##0.00") until the cell is written again; the cell's value, which
    // every read and the save take, stays the plain number. Empty: as taken.
    QString proposalMask = {};
    // Enter leaves the typed text in the cell, even where the cell's own
    // recompute showed another value while typing.
    bool enterKeepsTyped = false;
};

// The window's own rules. Each may be left empty.
struct LineGridHooks {
    // Before an editor opens over a cell; false keeps it closed. May ask the user.
    std::function<bool(int row, int column)> beforeEdit;
    // Entries of a list editor whose column has no list of its own. A
    // database failure while reading them leaves the list empty.
    std::function<QStringList(int row, int column)> entries;
    // A text the opened editor takes as if typed (a proposed value).
    std::function<std::optional<QString>(int row, int column)> proposal;
    // The user chose an entry of a list editor (the cell holds it already).
    std::function<void(int row, int column, const QString& text)> afterChoice;
    // A list or date value was committed, or a cell was written from outside
    // the grid; after the grid's own clearing.
    std::function<void(int row, int column)> committed;
    // The user leaves a text or number editor (focus elsewhere, Enter, a
    // click on another cell): a message refuses it, and the editor stays
    // open over its cell with the text refused.
    std::function<QString(int row, int column)> leaving;
    // A list value the user typed (not chose from the list) was committed;
    // after `committed`.
    std::function<void(int row, int column)> typedIn;
    // The day the date editor of an empty cell starts at, so that a day
    // typed into it falls in the document's month; today when not set.
    std::function<QDate(int row, int column)> emptyDate;
};

enum class LastLine {
    WrapToFirst,   // Enter on the last line goes on at the first
    Leave,         // Enter on the last line focuses `leaveTo`
};

struct LineGridSetup {
    QString objectName;                // of the table
    std::vector<LineColumn> columns;
    LineGridHooks hooks = {};
    QString keyRefusal = {};           // told after the column's name when a number cell refuses a key;
                                       // empty: refused silently
    LastLine lastLine = LastLine::WrapToFirst;
    QWidget* leaveTo = nullptr;
    bool typingEdits = false;          // a key typed on a cell opens its editor with that key
    bool renumbersOnDelete = false;    // 删除行 numbers the lines below anew; else they keep their numbers
};

// A column edited through a drop-down list; its entries come from the
// setup's `hooks.entries` unless `list` is set.
LineColumn listColumn(const char* caption, int width);
// A column of numbers: Enter moves as `enter` says, a change recomputes
// the products listed.
LineColumn numberColumn(const char* caption, int width, EnterMove enter = EnterMove::NextCell,
                        std::vector<CellProduct> recomputes = {});

// One line handed back by a picker or an import: values by column name.
using LineValues = std::vector<std::pair<QString, QString>>;

// Where pickers and imports write their lines.
class LineSink {
public:
    virtual ~LineSink() = default;
    // Each line goes into the first free line (its key and every cell it
    // names empty); a grid without one grows a line for it. Returns the
    // lines written.
    virtual int writeLines(const std::vector<LineValues>& lines) = 0;
};

class LineGrid : public QObject, public LineSink {
    Q_OBJECT
public:
    // The grid lives as long as its table (its QObject parent).
    LineGrid(platform::Prompter& prompter, LineGridSetup setup);

    QTableWidget* table() const { return table_; }
    int columnCount() const { return int(setup_.columns.size()); }
    // The column a hand-back names; -1 when none.
    int column(const QString& name) const;
    // A column as declared.
    const LineColumn& columnSpec(int column) const { return setup_.columns[size_t(column)]; }

    // Lines.
    void reset(int lines);             // that many empty lines
    void clear();                      // every cell emptied, the line numbers kept
    void addLine();                    // 增加行
    void deleteCurrentLine();          // 删除行; the only line is emptied instead
    int lineCount() const;
    int filledLines() const;           // the lines up to the first one without its key
    bool isFree(int row, const std::vector<int>& columns) const;
    double total(int column) const;    // over every line

    // Cells. A window's own writes run no rules.
    QString text(int row, int column) const;
    double number(int row, int column) const;
    void setText(int row, int column, const QString& text);

    // The floating editor.
    void placeEditor(int row, int column);
    void closeEditor();                // a list's text is committed
    // Takes what the open editor holds as Enter would, without moving on;
    // false when leaving it is refused: told, and the editor stays open.
    // What a save runs first, so that it never stores past a refusal.
    bool commitEditor();
    QWidget* editor() const { return open_; }
    int editorRow() const { return openRow_; }
    int editorColumn() const { return openColumn_; }

    int writeLines(const std::vector<LineValues>& lines) override;

Q_SIGNALS:
    // The user changed the lines (typing, a choice, a hand-back, 删除行).
    void edited();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clicked(int row, int column);
    QWidget* editorFor(CellEditor kind);
    void fillEditor(QWidget* editor, int row, int column);
    QWidget* takeEditor();
    void typed(const QString& text);
    void chosen(const QString& text);
    void commit(QWidget* editor, int row, int column);
    void changedByUser(int row, int column);
    void committedValue(int row, int column);
    void changedOutside(int row, int column);
    void recompute(int row, int column);
    std::optional<QString> proposedProduct(int row, int column) const;
    void walk(int row, int column);
    void tabTo(int row, int column, bool backwards);
    QString notANumber(int column) const;
    bool keyRefused(QLineEdit* edit, const QString& key);
    bool holdsNoNumber() const;
    bool leavingRefused(bool tell);
    bool editorKey(QWidget* editor, QEvent* event);
    bool tableKey(QEvent* event);
    bool hasKey(int row) const;
    void makeCells(int row);
    void renumberFrom(int row);
    void writeQuietly(int row, int column, const QString& text);
    void writeCell(int row, int column, const QString& text, const QString& mask = {});

    platform::Prompter& prompter_;
    LineGridSetup setup_;
    QTableWidget* table_ = nullptr;
    QWidget* viewport_ = nullptr;   // the table's; a press there is where a click began
    QLineEdit* lineEditor_ = nullptr;
    QComboBox* listEditor_ = nullptr;
    // The list editor's own text box, kept apart: while the list editor is
    // being destroyed its text box still reports events here, and the
    // half-destroyed list editor must not be asked for it.
    QLineEdit* listText_ = nullptr;
    QDateEdit* dateEditor_ = nullptr;
    QValidator* numbers_ = nullptr;   // the number cells' validator
    QPointer<QWidget> open_;
    int openRow_ = -1;
    int openColumn_ = -1;
    int keyColumn_ = -1;
    int quiet_ = 0;
    std::optional<QPoint> pressedAt_;   // in the viewport, of the last press on a cell
};

// 批量选取 over a line grid; each window wires it to its own picker.
QPushButton* makeBatchButton();

// The button row over a line grid: 批量选取, the window's other line buttons,
// then 删除行, which deletes the line under the cursor. The stretch in front
// keeps them at the right; a window's own controls go before it.
QHBoxLayout* makeLineButtonRow(LineGrid& grid, QPushButton* batch, std::initializer_list<QPushButton*> others = {});

struct Refusal;

// A refusal of the document's lines ("lines") takes the user to the grid, at
// the refused line's `column` when it names one; false for any other field.
bool focusRefusedLine(QTableWidget& grid, const Refusal& refusal, int column);

// Why a cell of a line not yet begun stays shut, naming the line (`row`
// counted from 0) and that it is empty: "第3行是空行：请选择品名或二级类别！".
// A clerk who clicked a row below his lines by mistake sees which one.
QString onEmptyLine(int row, const QString& message);

} // namespace common
