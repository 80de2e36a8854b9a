/*
 * Works out which columns a long report reads from its work table, and fetches chosen rows again
 * by locator. The column list from readColumns takes in what orderColumns names, so keysAmong can
 * turn the order's keys into positions within a row as read. readAtLocators returns rows in the
 * places the caller gave them, whatever order the database answers in.
 */
#include "platform/report/table_rows.h"

#include "platform/report/ordering.h"
#include "platform/db/sql_dialect.h"

#include <algorithm>

namespace platform::report {

bool TableRows::tableGone() const
{
    try {
        return !tableDb_.dialect().tempTableExists(tableDb_, table_);
    } catch (const DbError&) {
        // A check that fails counts as "not gone": only a definite answer reports the table
        // missing.
        return false;
    }
}


namespace {

// The table's own names of the fields the template reads.
QStringList tableNames(const QStringList& columns, const QStringList& fields)
{
    QStringList names;
    for (const QString& field : fields)
        for (const QString& column : columns)
            if (column.compare(field, Qt::CaseInsensitive) == 0) {
                // The table's spelling is kept, so later exact lookups by name succeed; a field
                // with no column is skipped.
                names << column;
                break;
            }
    return names;
}

} // namespace

QStringList orderColumns(const QStringList& columns, const Template& layout)
{
    QStringList fields;
    if (!layout.groupField.isEmpty())
        fields << layout.groupField;
    for (const SortField& key : layout.sort)
        fields << key.field;
    fields << QStringLiteral("行ID");
    QStringList names = tableNames(columns, fields);
    // 行ID may already be the group field or a sort key; the first, stronger place stays.
    names.removeDuplicates();
    return names.isEmpty() ? columns : names;
}

QStringList readColumns(const QStringList& tableColumns, const Template& layout)
{
    QStringList names = tableNames(tableColumns, layout.fields());
    for (const QString& name : orderColumns(tableColumns, layout))
        if (!names.contains(name))
            names << name;
    return names;
}

std::vector<std::pair<int, bool>> keysAmong(const QStringList& columns, const QStringList& orderNames,
                                            const Template& layout)
{
    std::vector<std::pair<int, bool>> keys;
    // With columns A, B, 行ID and order names B, 行ID, a key at 0 becomes 1.
    for (const auto& [at, descending] : orderKeys(orderNames, layout))
        keys.emplace_back(int(columns.indexOf(orderNames.at(at))), descending);
    return keys;
}

std::vector<QVariantList> readAtLocators(Db& db, const QString& select, std::vector<std::pair<qint64, int>> wanted,
                                         int count, bool together,
                                         const std::function<qint64(const QVariant&)>& locatorOf)
{
    std::vector<QVariantList> lines(static_cast<size_t>(count));
    if (wanted.empty())
        return lines;
    // Both the range's ends and the binary search below rely on ascending locators.
    std::sort(wanted.begin(), wanted.end());
    const SqlDialect& dialect = db.dialect();
    Rows rows;
    if (together) {
        rows = db.query(select + QStringLiteral(" WHERE ") + dialect.rowLocatorRangeCondition(),
                        {dialect.rowLocatorValue(wanted.front().first), dialect.rowLocatorValue(wanted.back().first)});
    } else {
        std::vector<qint64> locators;
        locators.reserve(wanted.size());
        for (const auto& [locator, place] : wanted)
            locators.push_back(locator);
        rows = db.query(select + QStringLiteral(" WHERE ") + dialect.rowLocatorCondition(),
                        {dialect.rowLocatorList(locators)});
    }
    const int width = int(rows.columns().size()) - 1;
    for (int r = 0; r < rows.size(); ++r) {
        const qint64 locator = locatorOf(rows.at(r, width));
        const auto found = std::lower_bound(wanted.begin(), wanted.end(), std::make_pair(locator, 0));
        if (found == wanted.end() || found->first != locator)
            continue;
        QVariantList values = rows.row(r);
        values.removeLast();
        lines[size_t(found->second)] = std::move(values);
    }
    return lines;
}

} // namespace platform::report
