/*
 * Supports importing material lines from two sources: an xlsx sheet or the budgets and plans
 * already in the database. For a sheet, readImportSheet loads it and checks its text lengths, and
 * the importCell functions turn single cells into text, figures or dates. For the database,
 * sourceNumbers lists the documents of a site, sourceLines reads the lines of one, and importCells
 * assigns a line's values to grid columns. The ImportMode must stay the same through these steps,
 * since it selects the table, the filters and the column layout.
 */
#include "common/import_store.h"

#include "common/number_format.h"
#include "platform/db/db.h"
#include "common/text_checks.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QVariant>

namespace common {

namespace {

bool fromBudget(ImportMode mode)
{
    return mode != ImportMode::PlanToContract;
}

// Counts from 0: column 0 is A, 25 is Z and 26 is AA. The letters have no zero digit, hence the n
// - 1 in both the remainder and the division: 26 starts as n = 27, gives A, leaves n = 1 and gives
// A again.
QString columnLetters(int column)
{
    QString name;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

} // namespace

std::optional<QString> importTextProblem(const platform::xlsx::Sheet& sheet, const ImportBound& bound)
{
    for (size_t r = 0; r < sheet.rows.size(); ++r) {
        const QVariantList& cells = sheet.rows[r];
        // A row may hold fewer cells than the import uses, and cells beyond bound.columns are not
        // checked.
        for (int c = 0; c < std::min<qsizetype>(cells.size(), bound.columns); ++c) {
            const QVariant& cell = cells.at(c);
            // Only text cells are measured, at their full length with surrounding blanks. The
            // message counts rows from 1, so index 4 is reported as row 5.
            if (cell.typeId() == QMetaType::QString && cell.toString().size() > bound.longestText)
                return kImportTextTooLong.arg(r + 1).arg(columnLetters(c)).arg(bound.longestText);
        }
    }
    return std::nullopt;
}

// Returns the sheet only if it was read and all checked texts fit. Otherwise the result is empty
// and the message goes to problem, which may be null.
std::optional<platform::xlsx::Sheet> readImportSheet(const QString& path, const QString& sheetName,
                                                     const ImportBound& bound, QString* problem,
                                                     const Progress& progress)
{
    using platform::xlsx::ReadFailure;
    QString reason;
    ReadFailure failure = ReadFailure::None;
    std::optional<platform::xlsx::Sheet> sheet =
        platform::xlsx::readSheet(path, sheetName, &reason, &failure, progress);
    if (sheet) {
        const std::optional<QString> tooLong = importTextProblem(*sheet, bound);
        if (!tooLong)
            return sheet;
        if (problem)
            *problem = *tooLong;
        return std::nullopt;
    }
    // A cancelled read leaves as an exception and sets no message, so callers don't report it as a
    // bad file.
    if (failure == ReadFailure::Cancelled)
        throw Cancelled();
    // The reader's own reason goes to the log only; the user gets one of the fixed messages below.
    // A missing sheet is not logged, as its message already names the sheet.
    if (failure != ReadFailure::NoSuchSheet)
        qWarning("import: %s", qPrintable(reason));
    if (problem) {
        if (failure == ReadFailure::NoSuchSheet)
            *problem = kImportSheetMissing.arg(sheetName);
        else if (failure == ReadFailure::TooLarge)
            *problem = kImportFileTooLarge.arg(QFileInfo(path).fileName());
        else
            *problem = kImportFileUnreadable;
    }
    return std::nullopt;
}

QString importCellText(const QVariant& cell)
{
    if (!cell.isValid() || cell.isNull())
        return {};
    // A cell with date and time keeps the date only.
    if (cell.typeId() == QMetaType::QDate || cell.typeId() == QMetaType::QDateTime)
        return cell.toDate().toString(Qt::ISODate);
    // Numbers bypass QVariant's own conversion, which can write large values with an exponent.
    if (cell.typeId() == QMetaType::Double)
        return plainNumber(cell.toDouble());
    return platform::trimmedText(cell.toString());
}

// A blank cell counts as "0", whereas text that is not a number gives nothing, so the caller can
// tell an empty figure from a wrong one.
std::optional<QString> importCellFigure(const QVariant& cell)
{
    const QString text = importCellText(cell);
    if (common::isBlank(text))
        return QStringLiteral("0");
    const std::optional<double> value = typedNumber(text);
    return value ? std::optional<QString>(plainNumber(*value)) : std::nullopt;
}

QString importCellDate(const QVariant& cell, bool date1904)
{
    // A numeric cell is taken as a date serial, whose starting day depends on date1904. One that
    // gives no valid date is kept as its plain number. Text is passed on as it stands, without
    // being parsed as a date.
    if (cell.typeId() == QMetaType::Double) {
        const QDate date = platform::xlsx::dateFromSerial(cell.toDouble(), date1904);
        return date.isValid() ? date.toString(Qt::ISODate) : plainNumber(cell.toDouble());
    }
    return importCellText(cell);
}

QString importCaption(ImportMode mode)
{
    return fromBudget(mode) ? QStringLiteral("预算导入") : QStringLiteral("计划导入");
}

// Returns an empty string when the choices suffice. The category matters only to
// BudgetCategoryToPlan, the one mode whose queries filter by it.
QString importSourceProblem(ImportMode mode, const QString& site, const QString& category)
{
    if (site.isEmpty())
        return QStringLiteral("请选择工地名称！");
    if (mode == ImportMode::BudgetCategoryToPlan && category.isEmpty())
        return QStringLiteral("请选择材料类别！");
    return {};
}

QList<ImportCell> importCells(ImportMode mode, const ImportLine& line)
{
    if (mode == ImportMode::BudgetCategoryToPlan) {
        // The plan grid: 品名, 规格, 单位, quantity, price, amount, 二级类别;
        // the plan's category is chosen in the plan window itself.
        return {{1, line.name}, {2, line.spec}, {3, line.unit}, {4, line.quantity},
                {5, line.unitPrice}, {6, line.amount}, {7, line.subCategory}};
    }
    // This layout leads with both category levels, so the name moves to column 3 and the quantity
    // to 6, against 1 and 4 in the plan grid.
    return {{1, line.category}, {2, line.subCategory}, {3, line.name}, {4, line.spec},
            {5, line.unit}, {6, line.quantity}, {7, line.unitPrice}, {8, line.amount}};
}

QStringList ImportStore::sourceNumbers(ImportMode mode, const QString& site, const QString& category) const
{
    QString sql;
    // Values must follow the order of the marks: the site comes first in each query, and the
    // category is appended only where the SQL has a second mark.
    QVariantList params{site};
    switch (mode) {
    case ImportMode::BudgetCategoryToPlan:
        // A plan draws only on budgets in force.
        sql = QStringLiteral("SELECT DISTINCT 编号 FROM 材料预算表 WHERE 工地名称 = ? AND 类别 = ? "
                             "AND 编号 IN (SELECT 计划编号 FROM 采购计划审核表 WHERE 状态 = 1) ORDER BY 编号");
        params << category;
        break;
    case ImportMode::BudgetToContract:
        // Neither this list nor the plan list below tests a status, and both ignore the category.
        sql = QStringLiteral("SELECT DISTINCT 编号 FROM 材料预算表 WHERE 工地名称 = ? ORDER BY 编号");
        break;
    case ImportMode::PlanToContract:
        sql = QStringLiteral("SELECT DISTINCT 编号 FROM 采购计划表 WHERE 工地名称 = ? ORDER BY 编号");
        break;
    }
    const platform::Rows rows = db_.query(sql, params);
    QStringList numbers;
    for (int r = 0; r < rows.size(); ++r)
        numbers << fieldText(rows.at(r, 0));
    return numbers;
}

// The status condition stands in sourceNumbers alone, so for BudgetCategoryToPlan the number
// should come from that list.
std::vector<ImportLine> ImportStore::sourceLines(ImportMode mode, const QString& site, const QString& number,
                                                 const QString& category) const
{
    QString sql;
    QVariantList params{site, number};
    switch (mode) {
    case ImportMode::BudgetCategoryToPlan:
        sql = QStringLiteral("SELECT 类别, 类别2, 品名, 规格, 单位, 预算数量, 预算单价, 预算金额 FROM 材料预算表 "
                             "WHERE 工地名称 = ? AND 编号 = ? AND 类别 = ? ORDER BY 行ID");
        params << category;
        break;
    case ImportMode::BudgetToContract:
        sql = QStringLiteral("SELECT 类别, 类别2, 品名, 规格, 单位, 预算数量, 预算单价, 预算金额 FROM 材料预算表 "
                             "WHERE 工地名称 = ? AND 编号 = ? ORDER BY 行ID");
        break;
    case ImportMode::PlanToContract:
        // The plan table names its columns differently, but the order is that of the budget
        // queries, because ImportLine is filled by position.
        sql = QStringLiteral("SELECT 物资类别, 类别2, 品名, 规格, 单位, 数量, 计划单价, 计划金额 FROM 采购计划表 "
                             "WHERE 工地名称 = ? AND 编号 = ? ORDER BY 行ID");
        break;
    }
    const platform::Rows rows = db_.query(sql, params);
    std::vector<ImportLine> lines;
    lines.reserve(size_t(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        // Quantities, prices and amounts are carried as text like the rest; no arithmetic is done
        // on them here.
        lines.push_back({fieldText(rows.at(r, 0)), fieldText(rows.at(r, 1)), fieldText(rows.at(r, 2)),
                         fieldText(rows.at(r, 3)), fieldText(rows.at(r, 4)), fieldText(rows.at(r, 5)),
                         fieldText(rows.at(r, 6)), fieldText(rows.at(r, 7))});
    }
    return lines;
}

} // namespace common
