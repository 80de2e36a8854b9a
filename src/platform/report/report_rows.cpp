#include "platform/report/report_rows.h"

#include "platform/report/grouped_rows.h"
#include "platform/report/ordering.h"
#include "platform/report/sorted_rows.h"
#include "platform/report/table_rows.h"

#include <algorithm>

namespace platform::report {

namespace {

QStringList workTableColumns(Db& db, const QString& table, const Template& layout)
{
    const QStringList columns = db.query(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table)).columns();
    requireFields(columns, layout);
    return columns;
}

} // namespace

void requireFields(const QStringList& columns, const Template& layout)
{
    for (const QString& field : layout.fields()) {
        bool found = false;
        for (const QString& column : columns)
            found = found || column.compare(field, Qt::CaseInsensitive) == 0;
        if (!found)
            throw ReportError(QStringLiteral("报表模板 %1 的字段 \"%2\" 在打印数据中不存在").arg(layout.name, field));
    }
}

int ReportRows::columnIndex(const QString& name) const
{
    const QStringList& names = columns();
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void HeldRows::visit(const Visit& each, const std::function<void()>&) const
{
    for (int r = 0; r < rows_.size(); ++r)
        each(r, rows_.row(r));
}

std::vector<QVariantList> HeldRows::read(int first, int count) const
{
    std::vector<QVariantList> lines;
    for (int r = std::max(first, 0); r < std::min(first + count, rows_.size()); ++r)
        lines.push_back(rows_.row(r));
    return lines;
}

QVariantList HeldRows::first() const
{
    return rows_.isEmpty() ? QVariantList() : rows_.row(0);
}

void ReportRows::visitInOrder(const Visit& each) const
{
    int visited = 0;
    for (int first = 0; first < size(); first += kHeldReportRows)
        for (const QVariantList& values : read(first, kHeldReportRows))
            each(visited++, values);
}

Rows readWorkTable(Db& db, const QString& workTable, const Template& layout)
{
    const QString table = Db::checkedIdentifier(workTable);
    workTableColumns(db, table, layout);
    // Read in the order the table was filled, then put in the template's
    // order here: pinyin as the grids sort, which a server's ORDER BY would
    // give at the cost of a collation call per comparison.
    return sortedRows(db.query(QStringLiteral("SELECT * FROM %1").arg(table)), layout);
}

std::shared_ptr<const ReportRows> openWorkTable(Db& db, const QString& workTable, const Template& layout,
                                                const LongReportLimits& limits, std::shared_ptr<TableRest> rest)
{
    const QString table = Db::checkedIdentifier(workTable);
    if (rest && rest->whole())
        rest.reset();
    // A table not written yet has the columns of its first part.
    const Rows* held = rest ? rest->heldFirstPart() : nullptr;
    const QStringList columns = held ? held->columns() : workTableColumns(db, table, layout);
    if (held)
        requireFields(columns, layout);
    // A table still being written is long: its first part holds its first
    // pages, and its rows are counted as its pass reads them.
    if (!rest) {
        Rows head = db.query(QStringLiteral("SELECT * FROM %1 LIMIT %2").arg(table).arg(kHeldReportRows + 1));
        if (head.size() <= kHeldReportRows)
            return std::make_shared<HeldRows>(sortedRows(std::move(head), layout));
    }
    const int size = rest ? 0 : db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    return groupedRows(
        db, table, readColumns(columns, layout), orderColumns(columns, layout), layout, size,
        limits.groupedOnThePassUpTo, limits.passedInPartsOf,
        [&db, table, columns, layout, limits](int rows) { return orderedElse(db, table, columns, layout, rows, limits); },
        std::move(rest));
}

} // namespace platform::report
