/*
 * Turns column lists and selects into the statements that build and fill one temp table, whose
 * name is checked once at construction. The three create methods go through prepare(), which
 * refuses an open transaction, readies the connection and drops the old table. createAsSelect also
 * fills what it creates, while appendSelect and insertRows need a table that already exists. The
 * object remembers only the name, so the table's state is always the server's.
 */
#include "common/work_table.h"

#include "common/session.h"
#include "platform/db/db.h"
#include "platform/db/sql_dialect.h"


#include <algorithm>
#include <optional>

using platform::Db;
using platform::DbError;

namespace common {

namespace {

// The select with every '?' outside quotes and comments replaced by NULL:
// it gives the columns of the result without any value.
QString withoutParameters(const QString& select)
{
    QString result;
    result.reserve(select.size());
    QChar quote;
    for (qsizetype i = 0; i < select.size(); ++i) {
        const QChar c = select.at(i);
        if (!quote.isNull()) {
            // A doubled quote closes the literal and reopens it at once, so the '?' in 'it''s ?'
            // still counts as quoted.
            if (c == quote)
                quote = QChar();
            result += c;
        } else if (c == u'\'' || c == u'"') {
            quote = c;
            result += c;
        } else if (c == u'-' && i + 1 < select.size() && select.at(i + 1) == u'-') {
            // Stops on the line break, which the loop's own step then passes; the one appended
            // below keeps the next line out of the comment.
            while (i < select.size() && select.at(i) != u'\n')
                ++i;
            result += u'\n';
        } else if (c == u'?') {
            result += QStringLiteral("NULL");
        } else {
            result += c;
        }
    }
    return result;
}

} // namespace

QString workColumnType(WorkColumnType type, int length)
{
    switch (type) {
    case WorkColumnType::Text:
        // A length of 0 or less becomes VARCHAR(1).
        return QStringLiteral("VARCHAR(%1)").arg(qMax(1, length));
    case WorkColumnType::Integer:
        return QStringLiteral("INTEGER");
    case WorkColumnType::Double:
        return QStringLiteral("DOUBLE PRECISION");
    case WorkColumnType::Date:
        return QStringLiteral("DATE");
    case WorkColumnType::Timestamp:
        return QStringLiteral("TIMESTAMP");
    }
    return QStringLiteral("VARCHAR(50)");
}

WorkTable::WorkTable(Db& db, const QString& name)
    : db_(db), name_(Db::checkedIdentifier(name))
{
}

WorkTable::WorkTable(Db& db, const Session& session)
    : WorkTable(db, session.userTempTable())
{
}

bool WorkTable::exists()
{
    return db_.dialect().tempTableExists(db_, name_);
}

void WorkTable::drop()
{
    // Qualified by the temp schema: a plain "drop table" could reach a real
    // table of the same name once no temp table hides it.
    db_.exec(QStringLiteral("DROP TABLE IF EXISTS %1.%2").arg(db_.dialect().tempSchema(), name_));
}

namespace {

void refuseInsideATransaction(platform::Db& db)
{
    if (db.inTransaction())
        throw DbError(QStringLiteral("打印工作表不能在保存的事务中建立"));
}

} // namespace

void WorkTable::prepare()
{
    // Checked before anything is dropped, so a refused call leaves the earlier table as it was.
    refuseInsideATransaction(db_);
    db_.ensureConnection();
    drop();
}

QString WorkTable::emptyCopyStatement(const QString& sourceTable, const QList<WorkColumn>& extra) const
{
    QString columns = QStringLiteral("s.*");
    for (const WorkColumn& column : extra)
        columns += QStringLiteral(", CAST(NULL AS %1) AS %2")
                       .arg(workColumnType(column.type, column.length), Db::checkedIdentifier(column.name));
    // The condition is never true: the columns and their types are taken over, but no row.
    return QStringLiteral("CREATE TEMP TABLE %1 AS SELECT %2 FROM %3 s WHERE 1 = 0")
        .arg(name_, columns, Db::checkedIdentifier(sourceTable));
}

void WorkTable::createEmptyCopy(const QString& sourceTable, const QList<WorkColumn>& extra)
{
    // Built before prepare(), so a name that fails its check throws while the old table still
    // stands.
    const QString create = emptyCopyStatement(sourceTable, extra);
    prepare();
    db_.exec(create);
}

void WorkTable::createWithColumns(const QList<WorkColumn>& columns, const QString& identity)
{
    QStringList definitions;
    if (!identity.isEmpty())
        definitions << Db::checkedIdentifier(identity) + QStringLiteral(" @IDENTITY@");
    for (const WorkColumn& column : columns)
        definitions << Db::checkedIdentifier(column.name) + u' ' + workColumnType(column.type, column.length);
    // Reached only when both the identity name and the column list are empty.
    if (definitions.isEmpty())
        throw DbError(QStringLiteral("打印工作表没有列"));
    const QString create = QStringLiteral("CREATE TEMP TABLE %1 (%2)").arg(name_, definitions.join(QStringLiteral(", ")));
    prepare();
    db_.execScript(create);
}

void WorkTable::createAsSelect(const QString& select, const QVariantList& params)
{
    prepare();
    if (db_.dialect().bindsValuesInCreateAsSelect()) {
        db_.exec(QStringLiteral("CREATE TEMP TABLE %1 AS %2").arg(name_, select), params);
        return;
    }
    // Where CREATE TABLE AS cannot be prepared its values could not be bound:
    // the columns come from the select without values, then the rows from
    // the select with them.
    db_.exec(QStringLiteral("CREATE TEMP TABLE %1 AS SELECT * FROM (%2) q WHERE 1 = 0").arg(name_, withoutParameters(select)));
    // Repeats the select with its real values; the columns match by position because both
    // statements use the same select.
    appendSelect(select, params);
}

void WorkTable::appendSelect(const QString& select, const QVariantList& params)
{
    // Asked here too, since callers can append without going through prepare().
    refuseInsideATransaction(db_);
    db_.exec(QStringLiteral("INSERT INTO %1 %2").arg(name_, select), params);
}

namespace {

// Rows per JSON text: well within what a server takes in one statement.
constexpr size_t kJsonRowsPerInsert = 5000;

} // namespace

void WorkTable::insertRows(const QList<WorkColumn>& columns, const std::vector<QVariantList>& rows)
{
    // Names and types are gathered in the same order, which the values in each row must follow.
    QStringList names;
    QStringList types;
    for (const WorkColumn& column : columns) {
        names << Db::checkedIdentifier(column.name);
        types << workColumnType(column.type, column.length);
    }
    const QString head = QStringLiteral("INSERT INTO %1 (%2) ").arg(name_, names.join(QStringLiteral(", ")));
    const QString fromJson = db_.dialect().jsonRowsSelect(types);
    // All rows or none; one statement is that by itself.
    std::optional<platform::Transaction> transaction;
    // Exactly 5000 rows still go in one statement without a transaction; 5001 need two and open
    // one.
    if (rows.size() > kJsonRowsPerInsert)
        transaction.emplace(db_);
    // 12000 rows go as 5000, 5000 and 2000; with no rows the loop sends nothing.
    for (size_t first = 0; first < rows.size(); first += kJsonRowsPerInsert) {
        const size_t end = std::min(rows.size(), first + kJsonRowsPerInsert);
        const std::vector<QVariantList> batch(rows.begin() + qsizetype(first), rows.begin() + qsizetype(end));
        db_.exec(head + fromJson, {platform::jsonRows(batch)});
    }
    // Reached only when every batch went through; an exception from one skips the commit.
    if (transaction)
        transaction->commit();
}

int WorkTable::rowCount()
{
    return db_.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(name_)).toInt();
}

} // namespace common
