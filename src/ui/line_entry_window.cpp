#include "ui/line_entry_window.h"

#include "common/document_numbers.h"
#include "ui/figure_boxes.h"
#include "ui/grid_helper.h"
#include "ui/widgets.h"
#include "common/text_checks.h"
#include "platform/db/db.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTableWidget>

namespace common {

namespace {

// Where a found line's version rides: its row's first cell.
constexpr int kLineVersionRole = Qt::UserRole + 1;

} // namespace

std::optional<LineEntryWindow::RequiredField> LineEntryWindow::firstEmpty(std::initializer_list<RequiredField> fields)
{
    for (const RequiredField& required : fields) {
        auto* box = qobject_cast<QLineEdit*>(required.field);
        const QString text = box ? box->text() : static_cast<QComboBox*>(required.field)->currentText();
        if (common::isBlank(text))
            return required;
    }
    return std::nullopt;
}

QTableWidget* LineEntryWindow::makeLinesGrid(const QStringList& headers, const QList<int>& widths)
{
    grid_ = makeListGrid(QStringLiteral("MSH"), headers, widths);
    attachGridBehaviour(grid_);
    connect(grid_, &QTableWidget::cellClicked, this, [this](int row, int) { showLine(row); });
    // A press that moves the current row is followed by its click, which
    // loads the row: loading it here too would say any refusal twice.
    connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        if (row >= 0 && row != previous && QApplication::mouseButtons() == Qt::NoButton)
            showLine(row);
    });
    return grid_;
}

// The fields then show a line of the grid: no change of the user's, and
// the lines stay as unsaved as they were. Its figures are offered to be
// typed over, as a proposal is.
void LineEntryWindow::showLine(int row)
{
    loadRow(row);
    for (QWidget* field : entryPanel()->findChildren<QWidget*>())
        if (field != grid_ && !grid_->isAncestorOf(field) && (qobject_cast<QLineEdit*>(field) || qobject_cast<QPlainTextEdit*>(field))) {
            markEntryUnchanged(*field);
            if (auto* box = qobject_cast<QLineEdit*>(field); box && declaredFigure(*box))
                markProposed(*box);
        }
}

std::optional<ShownDocument> LineEntryWindow::loadDocument(const QString&)
{
    return std::nullopt;   // found lines come into the grid itself
}

std::optional<Refusal> LineEntryWindow::checkEntry()
{
    if (grid_->rowCount() == 0)
        return Refusal{kNoLines, QStringLiteral("lines")};
    return std::nullopt;
}

// The stored lines come in as found, the first one into the fields as a
// click brings it: its number and figures shown, to be changed.
bool LineEntryWindow::showStoredEntry(const QString& number)
{
    if (!showStoredLines(number.split(u',', Qt::SkipEmptyParts)) || grid_->rowCount() == 0)
        return false;
    {
        const QSignalBlocker quiet(grid_);
        grid_->setCurrentCell(0, 0);
    }
    showLine(0);
    return true;
}

// What was typed since the save went out is the grid's lines and the line
// in the fields: kept, the lines go back over the stored ones (each keeping
// its stored number and version), and the fields, where they showed one of
// those lines, go back into it as 确认 takes them, so that 保存 stores them
// as its change. A line being added in the fields is no line of the stored
// document: it is not put over one.
UnsettledWrite::TypedEntry LineEntryWindow::typedEntry()
{
    UnsettledWrite::TypedEntry typed = DocumentWindow::typedEntry();
    typed.take = [this, takeFields = typed.take]() -> std::function<void()> {
        const std::vector<QStringList> lines = shownRows(*grid_);
        const int fieldsLine = lineShownInFields(lines);
        const std::function<void()> fields = takeFields();
        return [this, lines, fieldsLine, fields] {
            if (int(lines.size()) != grid_->rowCount())
                return;
            putBackLines(lines);
            if (fieldsLine < 0)
                return;
            {
                const QSignalBlocker quiet(grid_);
                grid_->setCurrentCell(fieldsLine, 0);
            }
            showLine(fieldsLine);
            const QString shown = entryPrint(*this);
            fields();
            if (entryPrint(*this) == shown)
                return;
            const QStringList stored = shownRows(*grid_).at(size_t(fieldsLine));
            confirmLine();
            // Taken in, the line stays shown in the fields as stored lines
            // are, to be changed further; refused, the fields keep what
            // was typed.
            if (shownRows(*grid_).at(size_t(fieldsLine)) != stored)
                showLine(fieldsLine);
        };
    };
    return typed;
}

// The line of `lines` whose number a box of the fields shows; -1 for none.
int LineEntryWindow::lineShownInFields(const std::vector<QStringList>& lines) const
{
    for (const QLineEdit* box : entryPanel()->findChildren<QLineEdit*>()) {
        if (grid_->isAncestorOf(box))
            continue;
        // A number the save not known drew is withheld from its box, which
        // still showed that line.
        const QString shown = common::isBlank(box->text())
                                  ? platform::trimmedText(box->property(common::kWithheldNumber).toString())
                                  : platform::trimmedText(box->text());
        if (shown.isEmpty())
            continue;
        for (size_t r = 0; r < lines.size(); ++r)
            if (platform::trimmedText(lines[r].value(kLineNumberColumn)) == shown)
                return int(r);
    }
    return -1;
}

// Each line's cells after its number, over the line stored in its place.
void LineEntryWindow::putBackLines(const std::vector<QStringList>& lines)
{
    for (int r = 0; r < grid_->rowCount() && r < int(lines.size()); ++r)
        for (int c = kLineNumberColumn + 1; c < grid_->columnCount(); ++c)
            if (QTableWidgetItem* item = grid_->item(r, c))
                item->setText(lines[size_t(r)].value(c));
}

void LineEntryWindow::appendLine(const std::function<void(int row)>& write)
{
    const int row = grid_->rowCount();
    grid_->insertRow(row);
    write(row);
    grid_->item(row, 0)->setText(QString::number(row + 1));
}

void LineEntryWindow::removeLine(int row)
{
    grid_->removeRow(row);
}

void LineEntryWindow::removeCurrentLine()
{
    const int row = grid_->rowCount() == 1 ? 0 : grid_->currentRow();
    if (row < 0 || row >= grid_->rowCount())
        return;
    removeLine(row);
}

void LineEntryWindow::emptyGrid()
{
    grid_->setRowCount(0);
}

QString LineEntryWindow::versionOf(int row) const
{
    const QTableWidgetItem* item = grid_->item(row, 0);
    return item ? item->data(kLineVersionRole).toString() : QString();
}

void LineEntryWindow::setVersion(int row, const QString& version)
{
    if (!grid_->item(row, 0))
        grid_->setItem(row, 0, new QTableWidgetItem);
    grid_->item(row, 0)->setData(kLineVersionRole, version);
}

std::optional<QString> LineEntryWindow::firstSavedNumber(int numberColumn) const
{
    for (int r = 0; r < grid_->rowCount(); ++r)
        if (!versionOf(r).isEmpty()) {
            const QTableWidgetItem* item = grid_->item(r, numberColumn);
            return item ? platform::trimmedText(item->text()) : QString();
        }
    return std::nullopt;
}

QStringList LineEntryWindow::savedNumbers(int numberColumn) const
{
    QStringList numbers;
    for (int r = 0; r < grid_->rowCount(); ++r)
        if (!versionOf(r).isEmpty())
            if (const QTableWidgetItem* item = grid_->item(r, numberColumn))
                numbers << platform::trimmedText(item->text());
    return numbers;
}

QString LineEntryWindow::nextLineNumber(const std::function<QString()>& read)
{
    const int rows = grid_->rowCount();
    if (rows == 0)
        return previewNumber(read);
    const QTableWidgetItem* bottom = grid_->item(rows - 1, kLineNumberColumn);
    const QString number = bottom ? platform::trimmedText(bottom->text()) : QString();
    return number.isEmpty() ? QString() : NextSequenceNumber(number);
}

void LineEntryWindow::previewLineNumbers()
{
    QStringList shown;
    for (int r = 0; r < grid_->rowCount(); ++r)
        if (const QTableWidgetItem* item = grid_->item(r, kLineNumberColumn))
            shown << platform::trimmedText(item->text());
    setPreviewedNumbers(shown);
}

void LineEntryWindow::showFoundGrid()
{
    StripeGridRows(grid_);
    if (grid_->rowCount() == 0)
        return;
    showDocument(QString(), changeable());
    markUnchanged();
}

void LineEntryWindow::showFoundCells(const std::vector<QStringList>& rows, const std::vector<QString>& versions)
{
    emptyGrid();
    const int columns = grid_->columnCount();
    for (size_t i = 0; i < rows.size(); ++i) {
        const int row = grid_->rowCount();
        grid_->insertRow(row);
        for (int c = 0; c < columns; ++c)
            grid_->setItem(row, c, new QTableWidgetItem(rows[i].value(c)));
        // Each line is saved or deleted as it was read with its values.
        setVersion(row, i < versions.size() ? versions[i] : QString());
    }
    showFoundGrid();
}

QStringList LineEntryWindow::numbersToPrint(const QString& number, const QStringList& lastSaved, int numberColumn) const
{
    QStringList numbers;
    if (!number.isEmpty())
        numbers = number == lastSaved.join(u',') ? lastSaved : QStringList{number};
    else
        numbers = savedNumbers(numberColumn);
    numbers.removeDuplicates();
    return numbers;
}

DocumentState LineEntryWindow::showLinesLeft()
{
    if (grid_->rowCount() == 0) {
        clearDocument();
        return DocumentState::Opened;
    }
    showDocument(QString(), changeable());
    return DocumentState::Shown;
}

ShownDocument LineEntryWindow::changeable(const QVariant& version)
{
    ShownDocument shown;
    shown.rights = {true, true, QString()};
    shown.version = version;
    return shown;
}

} // namespace common
