/*
 * Holds what both backends share: the choice of dialect, the grouping of catalogue rows into
 * tables, and the packing of rows into one JSON text to be bound as a single value. What differs
 * between backends comes from the virtual methods.
 */
#include "platform/db/sql_dialect.h"

#include "platform/db/db.h"
#include "platform/db/postgres_dialect.h"
#include "platform/db/sqlite_dialect.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace platform {

const SqlDialect& dialectFor(Backend backend)
{
    static const SqliteDialect sqlite;
    static const PostgresDialect postgres;
    if (backend == Backend::SQLite)
        return sqlite;
    return postgres;
}

namespace {

// A value as the JSON rows carry it: a null text is NULL and a text is
// trimmed (trimmedText), as when bound.
QJsonValue jsonOf(const QVariant& value)
{
    if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isNull()))
        return QJsonValue(QJsonValue::Null);
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // Whole numbers are kept apart from doubles, which could not hold each one beyond 2^53
        // exactly.
        return value.toLongLong();
    default:
        return trimmedText(value.toString());
    }
}

} // namespace

std::vector<SqlDialect::TextColumns> SqlDialect::textColumns(Db& db) const
{
    const Rows rows = db.query(textColumnsQuery());
    std::vector<TextColumns> tables;
    for (int r = 0; r < rows.size(); ++r) {
        const QString table = rows.at(r, 0).toString();
        // Only the last table is compared, so the query must return a table's rows together. Rows
        // (a, x, 1), (a, y, 1), (b, z, 0) give a with x and y, then b with z.
        if (tables.empty() || tables.back().table != table)
            tables.push_back({table, {}, rows.at(r, 2).toInt() != 0});
        tables.back().columns << rows.at(r, 1).toString();
    }
    return tables;
}

QString statementHead(const QString& sql)
{
    qsizetype start = 0;
    while (start < sql.size() && sql.at(start).isSpace())
        ++start;
    qsizetype end = start;
    while (end < sql.size() && !sql.at(end).isSpace())
        ++end;
    // Cut at blanks alone: "(select 1" gives "(SELECT", and a blank text gives an empty word.
    return sql.mid(start, end - start).toUpper();
}

QString jsonRows(const std::vector<QVariantList>& rows)
{
    QJsonArray json;
    for (const QVariantList& values : rows) {
        QJsonArray row;
        for (const QVariant& value : values)
            row.append(jsonOf(value));
        json.append(row);
    }
    return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
}

} // namespace platform
