#pragma once

#include "ui/document_frame.h"

#include <QStringList>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

class QTableWidget;

namespace common {

// A document window whose lines are typed one at a time in its fields and
// gathered in the grid MSH until 保存. Found lines come into the grid with
// the version each was read at; each is then saved or deleted by its own
// number and that version, so the frame never loads a whole document.
class LineEntryWindow : public DocumentWindow {
    Q_OBJECT
public:
    static inline const QString kNoLines = QStringLiteral("列表中没有您要保存的记录！");
    // 确认 with a field it requires left empty, naming the field.
    static inline const QString kFieldRequired = QStringLiteral("填写项不能为空，请检查！（%1）");

protected:
    using DocumentWindow::DocumentWindow;

    // MSH over the window's columns; a row clicked, or made current by the
    // keys, comes into the fields.
    QTableWidget* makeLinesGrid(const QStringList& headers, const QList<int>& widths);
    virtual void loadRow(int row) = 0;
    // 确认: the line in the fields into the grid (over the line it shows).
    virtual void confirmLine() = 0;
    // A field 确认 requires, with the caption its message names it by.
    struct RequiredField {
        QWidget* field = nullptr;
        const char* caption = "";
    };
    // The first of `fields` whose text (a box's, or a list's) is empty.
    static std::optional<RequiredField> firstEmpty(std::initializer_list<RequiredField> fields);
    // The emptied grid filled with the lines stored under `numbers`, each
    // with its version, as a search fills it (throws DbError); false when
    // none is found.
    virtual bool showStoredLines(const QStringList& numbers) = 0;

    std::optional<ShownDocument> loadDocument(const QString& number) override;
    std::optional<Refusal> checkEntry() override;
    bool showStoredEntry(const QString& number) override;
    UnsettledWrite::TypedEntry typedEntry() override;

    // A new bottom row: write fills its cells, then it takes its running
    // number; it has no version until saved.
    void appendLine(const std::function<void(int row)>& write);
    void removeLine(int row);
    // 清除: the line the grid's current row holds (with one line, that one)
    // leaves the grid; no line current, nothing.
    void removeCurrentLine();
    void emptyGrid();
    // Kept on the row itself (its first cell), so it stays with its line
    // when the grid is sorted by a header. Empty for a line not saved yet.
    QString versionOf(int row) const;
    void setVersion(int row, const QString& version);
    // The number of the topmost saved line; none while no line is saved.
    std::optional<QString> firstSavedNumber(int numberColumn) const;
    // The numbers of every saved line, top to bottom.
    QStringList savedNumbers(int numberColumn) const;

    // The number a new line shows: the first line's previewed through the
    // frame (a failed read told, the box left empty), the next one's
    // following the bottom line's (none after none).
    QString nextLineNumber(const std::function<QString()>& read);
    // Before a save of a new entry whose save names every line it stores:
    // the numbers its lines show, the first previewed and the next ones
    // following it.
    void previewLineNumbers();

    // After the grid was filled with found lines: shown as one changeable
    // document when there are any, taken as unchanged.
    void showFoundGrid();
    // A search's hand-back: the grid becomes these rows of cells (cell 0
    // the row number), each with the version it was read at, then shown as
    // found.
    void showFoundCells(const std::vector<QStringList>& rows, const std::vector<QString>& versions);
    // What 打印 prints, always as stored: right after a save the lines it
    // stored (`lastSaved`), else the line shown (`number`) or, with none,
    // every saved line of the grid.
    QStringList numbersToPrint(const QString& number, const QStringList& lastSaved, int numberColumn) const;
    // After a delete: the lines left stay shown; none left empties the window.
    DocumentState showLinesLeft();
    static ShownDocument changeable(const QVariant& version = {});

    QTableWidget* grid_ = nullptr;

    // Every line grid holds its line's number next to the row number.
    static constexpr int kLineNumberColumn = 1;

private:
    void showLine(int row);
    int lineShownInFields(const std::vector<QStringList>& lines) const;
    void putBackLines(const std::vector<QStringList>& lines);
};

} // namespace common
