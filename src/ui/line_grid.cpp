#include "ui/line_grid.h"

#include "common/outcome.h"
#include "common/read_or.h"
#include "common/rounding.h"
#include "ui/figure_boxes.h"
#include "ui/grid_helper.h"
#include "common/number_format.h"
#include "ui/widgets.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "common/text_checks.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QValidator>

#include <cmath>

namespace common {

namespace {

// Refuses what a number cell cannot hold, pasted text included; keys are
// refused earlier, with the grid's message.
class NumberValidator : public QValidator {
public:
    using QValidator::QValidator;
    bool signAllowed = false;

    State validate(QString& input, int&) const override
    {
        if (!typedNumberPrefix(input, signAllowed) || input.contains(u' '))
            return Invalid;
        return typedNumber(input, signAllowed) ? Acceptable : Intermediate;
    }
};

double productOf(const CellProduct& p, double left, double right)
{
    const double product = left * right;
    return p.money && std::isfinite(product) ? roundCents(product) : product;
}

// How hand-backs and messages name a column.
QString columnName(const LineColumn& column)
{
    return column.name.isEmpty() ? column.caption : column.name;
}

// The view's own edit requests (editItem, edit triggers) open the grid's
// editor instead of one of the view's.
class EditorRoute : public QStyledItemDelegate {
public:
    EditorRoute(LineGrid& grid, QObject* parent) : QStyledItemDelegate(parent), grid_(grid) {}

    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        grid_.placeEditor(index.row(), index.column());
        return nullptr;
    }

private:
    LineGrid& grid_;
};

// A cell holds its value in the edit role, what every read and the save
// take; a number mask such as "##0.00" changes only what the display role
// shows of it. A mask is the cell's own and goes with the next write.
constexpr int kMaskRole = Qt::UserRole + 1;

class MaskedCell : public QTableWidgetItem {
public:
    using QTableWidgetItem::QTableWidgetItem;

    QVariant data(int role) const override
    {
        if (role == Qt::DisplayRole) {
            const QString mask = QTableWidgetItem::data(kMaskRole).toString();
            const std::optional<double> value = typedNumber(QTableWidgetItem::data(Qt::EditRole).toString());
            if (!mask.isEmpty() && value)
                return formatNumber(*value, mask);
        }
        return QTableWidgetItem::data(role);
    }

    QTableWidgetItem* clone() const override { return new MaskedCell(*this); }
};

bool isEnter(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

QString defaultEditorName(CellEditor kind)
{
    switch (kind) {
    case CellEditor::List: return QStringLiteral("CmbIn");
    case CellEditor::Date: return QStringLiteral("DtpIn");
    default: return QStringLiteral("TxtIn");
    }
}

// The focus is in the editor or in a drop-down of its own (its list, its
// calendar): those are windows of their own, but the editor's children.
bool holdsFocus(const QWidget& editor, const QWidget* focused)
{
    for (const QWidget* w = focused; w; w = w->parentWidget())
        if (w == &editor)
            return true;
    return false;
}

} // namespace

LineGrid::LineGrid(platform::Prompter& prompter, LineGridSetup setup)
    : prompter_(prompter)
    , setup_(std::move(setup))
{
    QStringList headers;
    QList<int> widths;
    for (int c = 0; c < columnCount(); ++c) {
        headers << setup_.columns[size_t(c)].caption;
        widths << setup_.columns[size_t(c)].width;
        if (setup_.columns[size_t(c)].key)
            keyColumn_ = c;
    }
    table_ = makeGrid(setup_.objectName, headers, widths);
    table_->setItemPrototype(new MaskedCell);
    setParent(table_);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setItemDelegate(new EditorRoute(*this, table_));
    table_->installEventFilter(this);
    viewport_ = table_->viewport();
    viewport_->installEventFilter(this);
    connect(table_, &QTableWidget::cellClicked, this, &LineGrid::clicked);
    connect(table_, &QTableWidget::cellActivated, this, &LineGrid::placeEditor);
    connect(table_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (quiet_ == 0)
            changedOutside(item->row(), item->column());
    });
    // An editor over a cell that scrolled away would sit over another.
    connect(table_->verticalScrollBar(), &QAbstractSlider::valueChanged, this, &LineGrid::closeEditor);
    connect(table_->horizontalScrollBar(), &QAbstractSlider::valueChanged, this, &LineGrid::closeEditor);
    attachGridBehaviour(table_, GridBehaviours(GridBehaviour::WheelByRow) | GridBehaviour::Stripes);
}

int LineGrid::column(const QString& name) const
{
    for (int c = 0; c < columnCount(); ++c) {
        const LineColumn& col = setup_.columns[size_t(c)];
        if (columnName(col) == name)
            return c;
    }
    return -1;
}

// ------------------------------------------------------------ lines

void LineGrid::makeCells(int row)
{
    ++quiet_;
    for (int c = 0; c < columnCount(); ++c) {
        const QString text = setup_.columns[size_t(c)].numbered ? QString::number(row + 1) : QString();
        writeCell(row, c, text);
    }
    --quiet_;
}

void LineGrid::reset(int lines)
{
    closeEditor();
    ++quiet_;
    table_->setRowCount(0);
    table_->setRowCount(lines);
    for (int r = 0; r < lines; ++r)
        makeCells(r);
    --quiet_;
    StripeGridRows(table_);
}

void LineGrid::clear()
{
    closeEditor();
    for (int r = 0; r < lineCount(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            if (!setup_.columns[size_t(c)].numbered)
                writeQuietly(r, c, QString());
    StripeGridRows(table_);
}

void LineGrid::addLine()
{
    const int row = lineCount();
    ++quiet_;
    table_->insertRow(row);
    --quiet_;
    makeCells(row);
    StripeGridRows(table_);
}

void LineGrid::deleteCurrentLine()
{
    closeEditor();
    const int row = table_->currentRow();
    if (row < 0 || row >= lineCount())
        return;
    if (lineCount() == 1) {
        makeCells(0);   // a grid keeps one line to type into
    } else {
        ++quiet_;
        table_->removeRow(row);
        --quiet_;
        if (setup_.renumbersOnDelete)
            renumberFrom(row);
    }
    StripeGridRows(table_);
    Q_EMIT edited();
}

// The lines below a deleted one move up: their numbers follow, without a gap.
void LineGrid::renumberFrom(int row)
{
    for (int c = 0; c < columnCount(); ++c)
        if (setup_.columns[size_t(c)].numbered)
            for (int r = row; r < lineCount(); ++r)
                writeQuietly(r, c, QString::number(r + 1));
}

int LineGrid::lineCount() const
{
    return table_->rowCount();
}

bool LineGrid::hasKey(int row) const
{
    return keyColumn_ >= 0 && !common::isBlank(text(row, keyColumn_));
}

int LineGrid::filledLines() const
{
    int row = 0;
    while (row < lineCount() && hasKey(row))
        ++row;
    return row;
}

bool LineGrid::isFree(int row, const std::vector<int>& columns) const
{
    if (row < 0 || row >= lineCount() || hasKey(row))
        return false;
    for (int c : columns)
        if (!common::isBlank(text(row, c)))
            return false;
    return true;
}

double LineGrid::total(int column) const
{
    double sum = 0;
    for (int r = 0; r < lineCount(); ++r)
        sum += number(r, column);
    return sum;
}

int LineGrid::writeLines(const std::vector<LineValues>& lines)
{
    closeEditor();
    int written = 0;
    for (const LineValues& values : lines) {
        std::vector<std::pair<int, QString>> cells;
        std::vector<int> columns;
        for (const auto& [name, value] : values) {
            const int c = column(name);
            if (c < 0)
                continue;
            cells.emplace_back(c, value);
            columns.push_back(c);
        }
        int row = 0;
        while (row < lineCount() && !isFree(row, columns))
            ++row;
        // A full grid grows: a picked material is never dropped for want of a line.
        if (row == lineCount())
            addLine();
        for (const auto& [c, value] : cells)
            writeQuietly(row, c, value);
        ++written;
    }
    if (written > 0)
        Q_EMIT edited();
    return written;
}

// ------------------------------------------------------------ cells

QString LineGrid::text(int row, int column) const
{
    const QTableWidgetItem* item = table_->item(row, column);
    return item ? item->data(Qt::EditRole).toString() : QString();
}

double LineGrid::number(int row, int column) const
{
    return typedNumber(text(row, column)).value_or(0.0);
}

void LineGrid::setText(int row, int column, const QString& text)
{
    writeQuietly(row, column, text);
}

void LineGrid::writeQuietly(int row, int column, const QString& text)
{
    if (row < 0 || row >= lineCount() || column < 0 || column >= columnCount())
        return;
    ++quiet_;
    writeCell(row, column, text);
    --quiet_;
}

void LineGrid::writeCell(int row, int column, const QString& text, const QString& mask)
{
    QTableWidgetItem* item = table_->item(row, column);
    if (!item) {
        item = new MaskedCell;
        if (setup_.columns[size_t(column)].editor == CellEditor::Number)
            item->setData(kFigureCellRole, true);
        table_->setItem(row, column, item);
    }
    // A cell holds its text as the save will store it: a paste of nothing but
    // blanks and characters that show nothing leaves it empty, and every
    // check of the line reads it so.
    item->setData(Qt::EditRole, platform::trimmedText(text));
    if (item->data(kMaskRole).toString() != mask)
        item->setData(kMaskRole, mask.isEmpty() ? QVariant() : QVariant(mask));
}

// ------------------------------------------------------------ rules

std::optional<QString> LineGrid::proposedProduct(int row, int column) const
{
    const std::optional<CellProduct>& p = setup_.columns[size_t(column)].proposes;
    if (!p || common::isBlank(text(row, p->left)) || common::isBlank(text(row, p->right)))
        return std::nullopt;
    const double product = productOf(*p, number(row, p->left), number(row, p->right));
    return std::isfinite(product) ? std::optional<QString>(plainNumber(product)) : std::nullopt;
}

void LineGrid::recompute(int row, int column)
{
    using When = CellProduct::When;
    for (const CellProduct& p : setup_.columns[size_t(column)].recomputes) {
        const double left = number(row, p.left);
        const double right = number(row, p.right);
        const bool apply = p.when == When::Always
            || (p.when == When::RightFilled && !common::isBlank(text(row, p.right)))
            || (p.when == When::BothNonZero && left != 0 && right != 0);
        if (!apply)
            continue;
        const double product = productOf(p, left, right);
        writeQuietly(row, p.target, std::isfinite(product) ? plainNumber(product) : QString());
    }
}

void LineGrid::committedValue(int row, int column)
{
    if (common::isBlank(text(row, column)))
        for (int c : setup_.columns[size_t(column)].clearsWhenEmptied)
            writeQuietly(row, c, QString());
    if (setup_.hooks.committed)
        setup_.hooks.committed(row, column);
}

void LineGrid::changedOutside(int row, int column)
{
    committedValue(row, column);
    Q_EMIT edited();
}

// ------------------------------------------------------------ editors

QWidget* LineGrid::editorFor(CellEditor kind)
{
    QWidget* viewport = table_->viewport();
    switch (kind) {
    case CellEditor::List:
        if (!listEditor_) {
            listEditor_ = makeComboBox(defaultEditorName(kind));
            listEditor_->setParent(viewport);
            listEditor_->hide();
            listEditor_->installEventFilter(this);
            listText_ = listEditor_->lineEdit();
            listText_->installEventFilter(this);
            connect(listEditor_, &QComboBox::textActivated, this, &LineGrid::chosen);
        }
        return listEditor_;
    case CellEditor::Date:
        if (!dateEditor_) {
            dateEditor_ = makeDatePicker(defaultEditorName(kind));
            dateEditor_->setParent(viewport);
            dateEditor_->hide();
            dateEditor_->installEventFilter(this);
        }
        return dateEditor_;
    default:
        if (!lineEditor_) {
            lineEditor_ = new QLineEdit(viewport);
            lineEditor_->hide();
            numbers_ = new NumberValidator(lineEditor_);
            lineEditor_->installEventFilter(this);
            connect(lineEditor_, &QLineEdit::textEdited, this, &LineGrid::typed);
        }
        return lineEditor_;
    }
}

void LineGrid::fillEditor(QWidget* editor, int row, int column)
{
    const LineColumn& col = setup_.columns[size_t(column)];
    const QString current = text(row, column);
    if (editor == listEditor_) {
        // A list that cannot be read is an empty list.
        const auto read = [&] {
            if (col.list)
                return col.list(row);
            return setup_.hooks.entries ? setup_.hooks.entries(row, column) : QStringList();
        };
        const QStringList entries = readOr(read, QStringList());
        replaceItems(listEditor_, entries);
        listEditor_->setEditText(current);
    } else if (editor == dateEditor_) {
        const QDate day = QDate::fromString(platform::trimmedText(current), Qt::ISODate);
        if (day.isValid())
            dateEditor_->setDate(day);
        else
            dateEditor_->setDate(setup_.hooks.emptyDate ? setup_.hooks.emptyDate(row, column) : QDate::currentDate());
    } else {
        static_cast<NumberValidator*>(numbers_)->signAllowed = col.signAllowed;
        lineEditor_->setValidator(col.editor == CellEditor::Number ? numbers_ : nullptr);
        lineEditor_->setText(current);
    }
}

// A click on the arrow side of a list cell opens the list at once, as a
// click on the arrow of the list it becomes.
void LineGrid::clicked(int row, int column)
{
    placeEditor(row, column);
    if (!open_ || open_ != listEditor_ || !pressedAt_)
        return;
    QStyleOptionComboBox option;
    option.initFrom(listEditor_);
    option.editable = true;
    option.frame = listEditor_->hasFrame();
    option.subControls = QStyle::SC_All;
    const QRect arrow =
        listEditor_->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, listEditor_);
    if (arrow.contains(listEditor_->mapFrom(viewport_, *pressedAt_)))
        listEditor_->showPopup();
}

void LineGrid::placeEditor(int row, int column)
{
    if (row < 0 || row >= lineCount() || column < 0 || column >= columnCount())
        return;
    // Leaving the open editor was refused (and said) as the focus left it.
    if (leavingRefused(false))
        return;
    closeEditor();
    const LineColumn& col = setup_.columns[size_t(column)];
    if (col.editor == CellEditor::None)
        return;
    if (setup_.hooks.beforeEdit && !setup_.hooks.beforeEdit(row, column))
        return;
    // The user may have been asked: the lines may have changed meanwhile.
    if (row >= lineCount())
        return;
    closeEditor();
    QWidget* editor = editorFor(col.editor);
    editor->setObjectName(col.editorName.isEmpty() ? defaultEditorName(col.editor) : col.editorName);
    const QModelIndex index = table_->model()->index(row, column);
    table_->setCurrentCell(row, column);
    table_->scrollTo(index);
    fillEditor(editor, row, column);
    openRow_ = row;
    openColumn_ = column;
    open_ = editor;
    editor->setGeometry(table_->visualRect(index));
    editor->show();
    editor->raise();
    editor->setFocus(Qt::OtherFocusReason);
    if (editor != lineEditor_)
        return;
    std::optional<QString> proposed = proposedProduct(row, column);
    if (setup_.hooks.proposal)
        if (std::optional<QString> own = setup_.hooks.proposal(row, column))
            proposed = own;
    if (proposed && open_ == editor) {
        lineEditor_->setText(*proposed);
        typed(*proposed);
        if (!col.proposalMask.isEmpty() && open_ == editor) {
            ++quiet_;
            writeCell(row, column, text(row, column), col.proposalMask);
            --quiet_;
        }
    }
    lineEditor_->selectAll();
}

QWidget* LineGrid::takeEditor()
{
    QWidget* editor = open_;
    if (!editor)
        return nullptr;
    open_ = nullptr;
    // Focus goes back to the grid first, so hiding moves it nowhere else.
    const QWidget* focused = QApplication::focusWidget();
    if (holdsFocus(*editor, focused))
        table_->setFocus(Qt::OtherFocusReason);
    // A drop-down left open over a closed editor would take the user's next
    // click for itself.
    if (editor == listEditor_)
        listEditor_->hidePopup();
    editor->hide();
    return editor;
}

void LineGrid::closeEditor()
{
    const int row = openRow_;
    const int column = openColumn_;
    if (QWidget* editor = takeEditor())
        commit(editor, row, column);
}

bool LineGrid::commitEditor()
{
    if (leavingRefused(true))
        return false;
    if (open_ && open_ == lineEditor_ && setup_.columns[size_t(openColumn_)].enterKeepsTyped) {
        writeQuietly(openRow_, openColumn_, platform::trimmedText(lineEditor_->text()));
        Q_EMIT edited();
    }
    closeEditor();
    return true;
}

void LineGrid::commit(QWidget* editor, int row, int column)
{
    QString value;
    if (editor == listEditor_)
        value = listEditor_->currentText();
    else if (editor == dateEditor_)
        value = dateEditor_->date().toString(Qt::ISODate);
    else
        return;   // typed text is in its cell already
    value = platform::trimmedText(value);
    const LineColumn& col = setup_.columns[size_t(column)];
    if (value.isEmpty() && !col.refuseEmpty.isEmpty()) {
        prompter_.tell(col.refuseEmpty);   // the cell keeps what it held
        return;
    }
    if (row >= lineCount() || value == text(row, column))
        return;
    writeQuietly(row, column, value);
    recompute(row, column);
    committedValue(row, column);
    if (editor == listEditor_ && setup_.hooks.typedIn)
        setup_.hooks.typedIn(row, column);
    Q_EMIT edited();
}

// A figure follows only a change of what it is computed from: a cell
// typed over with what it held, or with the same figure written another way
// ("" for "0"), leaves the cells computed from it as they are.
void LineGrid::typed(const QString& typedText)
{
    if (!open_ || open_ != lineEditor_)
        return;
    const QString value = platform::trimmedText(typedText);
    const QString held = text(openRow_, openColumn_);
    if (value == held)
        return;
    const bool sameFigure = setup_.columns[size_t(openColumn_)].editor == CellEditor::Number
        && typedNumber(value).value_or(0.0) == typedNumber(held).value_or(0.0);
    writeQuietly(openRow_, openColumn_, value);
    if (!sameFigure)
        recompute(openRow_, openColumn_);
    Q_EMIT edited();
}

void LineGrid::chosen(const QString& entry)
{
    if (!open_ || open_ != listEditor_)
        return;
    const QString text = platform::trimmedText(entry);
    const int row = openRow_;
    const int column = openColumn_;
    takeEditor();
    writeQuietly(row, column, text);
    if (setup_.hooks.afterChoice)
        setup_.hooks.afterChoice(row, column, text);
    recompute(row, column);
    committedValue(row, column);
    Q_EMIT edited();
}

void LineGrid::walk(int row, int column)
{
    const LineColumn& col = setup_.columns[size_t(column)];
    switch (col.enter) {
    case EnterMove::End:
        return;
    case EnterMove::NextCell:
        placeEditor(row, column + 1);
        return;
    case EnterMove::NextEmpty:
        for (int c = column + 1; c < columnCount(); ++c) {
            if (setup_.columns[size_t(c)].editor != CellEditor::None && common::isBlank(text(row, c))) {
                placeEditor(row, c);
                return;
            }
        }
        return;
    case EnterMove::NextLine: {
        const int target = col.enterColumn >= 0 ? col.enterColumn : column;
        if (row >= lineCount() - 1) {
            if (setup_.lastLine == LastLine::WrapToFirst)
                placeEditor(0, target);
            else if (setup_.leaveTo)
                setup_.leaveTo->setFocus(Qt::TabFocusReason);
            return;
        }
        if (hasKey(row + 1))
            placeEditor(row + 1, target);
        return;
    }
    }
}

// Tab and Shift+Tab go to the next (previous) editable cell, over the end
// of a line into the next (previous) one, and out of the grid past the last.
void LineGrid::tabTo(int row, int column, bool backwards)
{
    const int step = backwards ? -1 : 1;
    const int last = columnCount() - 1;
    for (int r = row, c = column + step; r >= 0 && r < lineCount(); r += step, c = backwards ? last : 0)
        for (; c >= 0 && c <= last; c += step)
            if (setup_.columns[size_t(c)].editor != CellEditor::None) {
                placeEditor(r, c);
                return;
            }
    if (!backwards && setup_.leaveTo)
        setup_.leaveTo->setFocus(Qt::TabFocusReason);
}

// ------------------------------------------------------------ keys and focus

QString LineGrid::notANumber(int column) const
{
    const QString message = setup_.keyRefusal.isEmpty() ? QStringLiteral("必须为数字") : setup_.keyRefusal;
    return columnName(setup_.columns[size_t(column)]) + message;
}

bool LineGrid::keyRefused(QLineEdit* edit, const QString& key)
{
    if (!keyBreaksNumber(*edit, key, setup_.columns[size_t(openColumn_)].signAllowed))
        return false;
    if (setup_.keyRefusal.isEmpty())
        return true;
    tellRefusedKey(prompter_, *edit, key, notANumber(openColumn_));
    // What was typed on behind the message came in with the refused key at
    // its place: the cell holds what its editor shows, never what it held.
    if (open_ == edit && platform::trimmedText(edit->text()) != text(openRow_, openColumn_))
        typed(edit->text());
    return true;
}

// A number editor left holding what no number starts with (what was typed
// on behind a refused key's message) stays open over its cell, told.
bool LineGrid::holdsNoNumber() const
{
    if (!open_ || open_ != lineEditor_)
        return false;
    const LineColumn& col = setup_.columns[size_t(openColumn_)];
    return col.editor == CellEditor::Number && !typedNumberPrefix(lineEditor_->text(), col.signAllowed);
}

bool LineGrid::editorKey(QWidget* editor, QEvent* event)
{
    auto* key = static_cast<QKeyEvent*>(event);
    if (editor == listEditor_ && listEditor_->view()->isVisible())
        return false;   // an open drop-down takes its keys
    if (isEnter(key)) {
        const int row = openRow_;
        const int column = openColumn_;
        if (commitEditor() && row < lineCount())
            walk(row, column);
        return true;
    }
    // Tab leaves the cell with what it holds; the keys typed next belong to
    // the next cell, never appended to this one.
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
        if (leavingRefused(true))
            return true;
        const int row = openRow_;
        const int column = openColumn_;
        closeEditor();
        if (row < lineCount())
            tabTo(row, column, key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier));
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        takeEditor();   // left without committing a list's text
        return true;
    }
    // Shortcuts (copy, paste, select all) pass; the validator guards a paste.
    const bool shortcut = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!shortcut && editor == lineEditor_ && setup_.columns[size_t(openColumn_)].editor == CellEditor::Number)
        return keyRefused(lineEditor_, key->text());
    return false;
}

bool LineGrid::tableKey(QEvent* event)
{
    const int row = table_->currentRow();
    const int column = table_->currentColumn();
    if (!setup_.typingEdits || open_ || row < 0 || column < 0)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_F2) {
        placeEditor(row, column);
        return true;
    }
    const QString typedText = key->text();
    if (typedText.size() != 1 || !typedText.at(0).isPrint() || typedText.at(0).isSpace())
        return false;
    placeEditor(row, column);
    QWidget* target = open_ == listEditor_ ? static_cast<QWidget*>(listText_) : open_.data();
    if (!target || open_ == dateEditor_)
        return open_ != nullptr;
    QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers(), typedText);
    QApplication::sendEvent(target, &copy);
    return true;
}

bool LineGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == table_)
        return event->type() == QEvent::KeyPress && tableKey(event);
    if (watched == viewport_) {
        if (event->type() == QEvent::MouseButtonPress)
            pressedAt_ = static_cast<QMouseEvent*>(event)->position().toPoint();
        return false;
    }
    QWidget* editor = nullptr;
    if (listEditor_ && (watched == listEditor_ || watched == listText_))
        editor = listEditor_;
    else if (watched == lineEditor_ || watched == dateEditor_)
        editor = static_cast<QWidget*>(watched);
    if (!editor || editor != open_)
        return false;
    if (event->type() == QEvent::KeyPress)
        return editorKey(editor, event);
    if (event->type() == QEvent::FocusOut && watched == editor) {
        // A message box or a drop-down takes the focus for a moment; the
        // editor stays. Anything else in the window closes it.
        if (!common::isUsersFocusMove(*event))
            return false;
        const QWidget* focused = QApplication::focusWidget();
        if (holdsFocus(*editor, focused))
            return false;
        if (!leavingRefused(true))
            closeEditor();
    }
    return false;
}

bool LineGrid::leavingRefused(bool tell)
{
    if (!open_ || open_ != lineEditor_ || (!setup_.hooks.leaving && !holdsNoNumber()))
        return false;
    const QString refusal = holdsNoNumber() ? notANumber(openColumn_) : setup_.hooks.leaving(openRow_, openColumn_);
    if (refusal.isEmpty())
        return false;
    if (tell)
        prompter_.tell(refusal);
    if (open_ == lineEditor_)
        lineEditor_->setFocus(Qt::OtherFocusReason);
    return true;
}

LineColumn listColumn(const char* caption, int width)
{
    return {.caption = QString::fromUtf8(caption), .width = width, .editor = CellEditor::List};
}

LineColumn numberColumn(const char* caption, int width, EnterMove enter, std::vector<CellProduct> recomputes)
{
    return {.caption = QString::fromUtf8(caption), .width = width, .editor = CellEditor::Number, .enter = enter,
            .recomputes = std::move(recomputes)};
}

QPushButton* makeBatchButton()
{
    return makeButton(QStringLiteral("CmdPl"), QStringLiteral("批量选取"));
}

QHBoxLayout* makeLineButtonRow(LineGrid& grid, QPushButton* batch, std::initializer_list<QPushButton*> others)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(batch);
    for (QPushButton* button : others)
        row->addWidget(button);
    QPushButton* deleteRow = makeButton(QStringLiteral("CmbDeleteRow"), QStringLiteral("删除行"));
    QObject::connect(deleteRow, &QPushButton::clicked, &grid, &LineGrid::deleteCurrentLine);
    row->addWidget(deleteRow);
    return row;
}

bool focusRefusedLine(QTableWidget& grid, const Refusal& refusal, int column)
{
    if (refusal.field != QStringLiteral("lines"))
        return false;
    if (refusal.line > 0 && refusal.line <= grid.rowCount())
        grid.setCurrentCell(refusal.line - 1, column);
    grid.setFocus(Qt::OtherFocusReason);
    return true;
}

QString onEmptyLine(int row, const QString& message)
{
    return QStringLiteral("第%1行是空行：").arg(row + 1) + message;
}

} // namespace common
