#pragma once

#include "common/progress.h"
#include "platform/xlsx.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace platform {
class Db;
}

namespace common {

// What the import dialog copies, and into which grid.
enum class ImportMode {
    BudgetCategoryToPlan = 1,   // lines of one category of a material budget into a purchase plan
    BudgetToContract = 2,       // all lines of a material budget into a purchase contract
    PlanToContract = 3,         // all lines of a purchase plan into a purchase contract
};

// One source line, every field in its text form (a NULL as empty text).
struct ImportLine {
    QString category;       // 类别 of a budget, 物资类别 of a plan
    QString subCategory;    // 类别2
    QString name;           // 品名
    QString spec;  // 规格
    QString unit;           // 单位
    QString quantity;       // 预算数量 / 数量
    QString unitPrice;      // 预算单价 / 计划单价
    QString amount;         // 预算金额 / 计划金额
    bool operator==(const ImportLine&) const = default;
};

// One cell of the destination grid: its column (0 is the line number, which
// is never written) and its text.
struct ImportCell {
    int column;
    QString text;
    bool operator==(const ImportCell&) const = default;
};

// The opening window's entry grid. It decides which line row is free (the
// first one whose 品名/类别 column is empty) and writes the cells there.
class ImportDestination {
public:
    virtual ~ImportDestination() = default;
    // Writes the line into the first free line row; false when the grid has
    // none left (the line is then dropped without a word).
    virtual bool appendLine(const ImportLine& line) = 0;
};

// The caption the opening window gives the dialog.
QString importCaption(ImportMode mode);
// The opening window's own check before it opens the dialog: the message to
// show, or empty when the site (and, for a plan, the category) are given.
QString importSourceProblem(ImportMode mode, const QString& site, const QString& category);
// The copy map: where each field of a line goes in the mode's destination
// grid (the plan grid has no category column; the contract grid has all).
QList<ImportCell> importCells(ImportMode mode, const ImportLine& line);

// What an import reads of each sheet row: its first `columns` cells, none
// of them a text longer than `longestText`, the most characters any field
// the import fills can hold. The cells after them it never looks at.
struct ImportBound {
    int columns;
    int longestText;
};

// The sheet of that name in a workbook the user chose to import from, no
// other sheet read; nothing, with `problem` in the system's own words, when
// the file is no readable workbook, is past the reader's bounds (the message
// names the file), has no such sheet (the reader's text goes to the log) or
// holds a text past the import's bound (importTextProblem): no later step
// copies or trims a text no field can take. The read tells `progress` how
// far it got; when that says stop it throws Cancelled, before anything was
// written.
std::optional<platform::xlsx::Sheet> readImportSheet(const QString& path, const QString& sheetName,
                                                     const ImportBound& bound, QString* problem,
                                                     const Progress& progress = {});
// The first text cell among the columns the import reads that is longer
// than its bound, named by sheet row and column (kImportTextTooLong);
// nothing when there is none. It looks at each text's length only.
std::optional<QString> importTextProblem(const platform::xlsx::Sheet& sheet, const ImportBound& bound);
inline const QString kImportTextTooLong = QStringLiteral("导入文件第%1行第%2列的文字超过%3个字符，请检查！");
// A cell of such a sheet as text, as it will be stored (platform::trimmedText:
// a cell of nothing but blanks and characters that show nothing is empty):
// empty for an empty cell, a date as yyyy-MM-dd, a number as plain text.
QString importCellText(const QVariant& cell);
// A cell meant to hold a stored figure (a quantity, a price, an amount), as
// a grid takes it: its plain number, "0" for an empty cell; nothing for a
// cell that is no number as a whole ("12吨"), never its first digits: the
// import is refused naming it (kImportNotAFigure, by sheet row and caption).
std::optional<QString> importCellFigure(const QVariant& cell);
inline const QString kImportNotAFigure = QStringLiteral("导入文件第%1行的%2不是有效的数字，请检查！");
// A cell meant to hold a date: a number is the workbook's date serial.
QString importCellDate(const QVariant& cell, bool date1904);
inline const QString kImportFileUnreadable = QStringLiteral("无法读取所选文件，请选择Excel工作簿（.xlsx）文件！");
inline const QString kImportSheetMissing = QStringLiteral("所选Excel文件中没有名为“%1”的工作表，请检查！");
inline const QString kImportFileTooLarge =
    QStringLiteral("所选文件“%1”过大（单元格过多或解压后过大），可能已损坏，不能导入！");

// Reads the source documents of the import dialog; it never writes.
// Failures throw platform::DbError.
class ImportStore {
public:
    explicit ImportStore(platform::Db& db) : db_(db) {}

    // The numbers of the source documents of a site (and, in mode 1, of a
    // category): in mode 1 the effective budgets only, else whatever their
    // review state.
    QStringList sourceNumbers(ImportMode mode, const QString& site, const QString& category) const;
    // The lines of one source document, in line order. Values are matched as
    // every bound text is (platform::trimmedText), not trimmed beyond that;
    // in mode 1 only the lines of the category.
    std::vector<ImportLine> sourceLines(ImportMode mode, const QString& site, const QString& number,
                                        const QString& category) const;

private:
    platform::Db& db_;
};

} // namespace common
