#include "platform/db/sqlite_dialect.h"

#include "platform/db/collation.h"
#include "platform/db/db.h"
#include "platform/private_files.h"

#include <QSqlDatabase>

namespace platform {

QSqlDatabase SqliteDialect::addConnection(const QString& name, const DbTarget& target) const
{
    QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    // SQLite would make a missing file readable by every account; its
    // journal files take the mode of the file.
    createPrivateFile(target.sqlitePath);
    connection.setDatabaseName(target.sqlitePath);
    // Several programs may share one file: wait for the writer instead of
    // failing. A `file:` name (a backup's) may choose how it is opened.
    connection.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=15000;QSQLITE_OPEN_URI"));
    return connection;
}

// Work tables are TEMP tables in a temporary file: past SQLite's page cache
// they spill to the system's file cache, not the program's heap, so a report
// of a million lines holds no more memory than one of a thousand.
QStringList SqliteDialect::sessionSetup() const
{
    return {QStringLiteral("PRAGMA journal_mode=WAL"), QStringLiteral("PRAGMA foreign_keys=ON"),
            QStringLiteral("PRAGMA temp_store=FILE")};
}

// SQLite gathers no statistics by itself: as its documentation recommends,
// a connection that is being closed lets PRAGMA optimize analyze the tables
// its queries would have planned better with them (new or grown ones),
// within a bounded effort. Without them a table of a million rows is
// planned as if it had none.
QStringList SqliteDialect::sessionClosing() const
{
    return {QStringLiteral("PRAGMA analysis_limit=400"), QStringLiteral("PRAGMA optimize")};
}

// A statement here is no round trip: the probe goes alone.
QVariant SqliteDialect::installPinyinCollation(Db& db, const QString& probe) const
{
    installPinyinOnSqlite(db);
    return probe.isEmpty() ? QVariant() : db.scalar(QStringLiteral("SELECT ") + probe);
}

QString SqliteDialect::versionProbe() const
{
    return QStringLiteral("SELECT sqlite_version()");
}

// The file is read and written by this program on this machine: its clock
// is the local one.
std::optional<qint64> SqliteDialect::serverClockOffsetMs(Db&) const
{
    return 0;
}

// The one writer is fixed at the start, so no later statement of the
// transaction waits on a lock or deadlocks.
QString SqliteDialect::beginStatement() const
{
    return QStringLiteral("BEGIN IMMEDIATE");
}

bool SqliteDialect::writeLockTakenAtBegin() const
{
    return true;
}

bool SqliteDialect::readsForwardOnly() const
{
    return true;
}

bool SqliteDialect::sortsInProcessMemory() const
{
    return true;
}

bool SqliteDialect::sortsNullsFirst() const
{
    return true;
}

QString SqliteDialect::nullsFirst() const
{
    return {};
}

bool SqliteDialect::readsEitherRangeAlongAnIndex() const
{
    return false;
}

QString SqliteDialect::sortedAfterReading(const QString& column) const
{
    // A unary plus makes the term an expression no index gives the order of.
    return QStringLiteral("+") + column;
}

bool SqliteDialect::writesInWith() const
{
    return false;
}

QString SqliteDialect::insertOfManyRows() const
{
    return QStringLiteral("INSERT OR FAIL INTO");
}

// No casts: SQLite's CAST to a date or number type keeps the leading digits
// of a text ('2026-01-05' becomes 2026), where the column's own affinity
// keeps a text that is no number as it stands, exactly as a bound text.
QString SqliteDialect::jsonRowsSelect(const QStringList& types) const
{
    QStringList values;
    for (int i = 0; i < types.size(); ++i)
        values << QStringLiteral("json_extract(r.value, '$[%1]')").arg(i);
    return QStringLiteral("SELECT %1 FROM json_each(?) AS r ORDER BY r.key").arg(values.join(QStringLiteral(", ")));
}

// SQLite has no row locks (nor the syntax); the write lock already covers
// every row.
QString SqliteDialect::forUpdateClause() const
{
    return {};
}

// No lock to take: see writeLockTakenAtBegin().
QString SqliteDialect::namedLockQuery() const
{
    return {};
}

QString SqliteDialect::namedLocksQuery(int) const
{
    return {};
}

// SQLite would give CAST(? AS DATE) numeric affinity and turn a date into
// its year.
QString SqliteDialect::typedParameter(const QString&) const
{
    return QStringLiteral("?");
}

QString SqliteDialect::numberedLockQuery(int) const
{
    return {};
}

// An INTEGER PRIMARY KEY is the rowid; AUTOINCREMENT never hands out the
// number of a deleted row again.
QString SqliteDialect::identityColumn() const
{
    return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
}

QString SqliteDialect::tempSchema() const
{
    return QStringLiteral("temp");
}

bool SqliteDialect::tableExists(Db& db, const QString& table) const
{
    return !db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? "
                                    "UNION ALL SELECT name FROM sqlite_temp_master WHERE type = 'table' AND name = ?"),
                     {table, table})
                .isEmpty();
}

bool SqliteDialect::tempTableExists(Db& db, const QString& table) const
{
    return !db.query(QStringLiteral("SELECT name FROM sqlite_temp_master WHERE type = 'table' AND name = ?"), {table})
                .isEmpty();
}

// A column of texts as SQLite gives a declared type its affinity: a type
// that names INT is of integers whatever else it says.
QString SqliteDialect::textColumnsQuery() const
{
    return QStringLiteral(
        "SELECT m.name, c.name, CASE WHEN EXISTS (SELECT 1 FROM pragma_index_list(m.name) i WHERE i.\"unique\" = 1) "
        "THEN 1 ELSE 0 END FROM sqlite_master m, pragma_table_info(m.name) c "
        "WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite!_%' ESCAPE '!' AND c.type NOT LIKE '%INT%' "
        "AND (c.type LIKE '%CHAR%' OR c.type LIKE '%CLOB%' OR c.type LIKE '%TEXT%') ORDER BY m.name, c.cid");
}

QString SqliteDialect::untrimmedText(const QString& column) const
{
    return QStringLiteral("%1 <> %2").arg(column, trimmedColumn(column));
}

QString SqliteDialect::updateOfEachRowItCan(const QString& table, const QString& set, const QString& where) const
{
    return QStringLiteral("UPDATE OR IGNORE %1 SET %2 WHERE %3").arg(table, set, where);
}

bool SqliteDialect::bindsValuesInCreateAsSelect() const
{
    return true;
}

// The default BINARY collation compares UTF-8 bytes, which is code point order.
QString SqliteDialect::codePointCollation() const
{
    return {};
}

QString SqliteDialect::rowLocator() const
{
    return QStringLiteral("rowid");
}

QString SqliteDialect::rowLocatorColumn() const
{
    return QStringLiteral("rowid");
}

qint64 SqliteDialect::rowLocatorOf(const QVariant& column) const
{
    return column.toLongLong();
}

QString SqliteDialect::rowLocatorCondition() const
{
    return QStringLiteral("rowid IN (SELECT value FROM json_each(?))");
}

QVariant SqliteDialect::rowLocatorList(const std::vector<qint64>& locators) const
{
    QStringList numbers;
    for (const qint64 locator : locators)
        numbers << QString::number(locator);
    return QStringLiteral("[%1]").arg(numbers.join(u','));
}

QString SqliteDialect::rowLocatorRangeCondition() const
{
    return QStringLiteral("rowid >= ? AND rowid <= ?");
}

// One process reads every part in turn anyway.
QString SqliteDialect::plannedApart(const QString& select) const
{
    return select;
}

QVariant SqliteDialect::rowLocatorValue(qint64 locator) const
{
    return locator;
}

// GLOB stands in for the patterns SortKey reads: plain decimals, and dates
// written as the program writes them.
SqlDialect::SortKeyTerms SqliteDialect::sortKeyTerms(const QString& value) const
{
    const QString c = value;
    const QString t = QStringLiteral("trim(%1)").arg(c);
    const QString isNumber = QStringLiteral("typeof(%1) IN ('integer', 'real')").arg(c);
    const QString isText = QStringLiteral("typeof(%1) = 'text'").arg(c);
    const QString numberText = QStringLiteral("(%1 NOT GLOB '*[^0-9.+-]*' AND %1 GLOB '*[0-9]*' AND %1 NOT GLOB '?*[+-]*' "
                                              "AND %1 NOT GLOB '*.*.*')")
                                   .arg(t);
    const QString day = QStringLiteral("[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]");
    const QString dateText = QStringLiteral("(%1 GLOB '%2' OR %1 GLOB '%2 [0-9][0-9]:[0-9][0-9]' "
                                            "OR %1 GLOB '%2 [0-9][0-9]:[0-9][0-9]:[0-9][0-9]')")
                                 .arg(t, day);
    SortKeyTerms terms;
    terms.kind = QStringLiteral("(CASE WHEN %1 IS NULL THEN 0 WHEN %2 THEN 1 WHEN %3 = '' THEN 0 WHEN %4 THEN 1 "
                                "WHEN %5 THEN 2 ELSE 3 END)")
                     .arg(c, isNumber, t, numberText, dateText);
    terms.number = QStringLiteral("(CASE WHEN %1 THEN %2 WHEN %3 AND %4 THEN CAST(%5 AS REAL) END)")
                       .arg(isNumber, c, isText, numberText, t);
    terms.date = QStringLiteral("(CASE WHEN %1 AND %2 THEN %3 END)").arg(isText, dateText, t);
    terms.text = QStringLiteral("(CASE WHEN %1 AND %2 <> '' AND NOT %3 AND NOT %4 THEN %2 END)")
                     .arg(isText, t, numberText, dateText);
    return terms;
}

// By each value's own type, whatever the column declares: SQLite keeps a
// text in a number column as it came. Texts go to the key table, without
// the column's affinity (which would turn '12' into 12 there).
SqlDialect::SortKeyPlan SqliteDialect::sortKeyPlan(const QString& column, int) const
{
    const QString isNumber = QStringLiteral("typeof(%1) IN ('integer', 'real')").arg(column);
    SortKeyPlan plan;
    plan.value = QStringLiteral("(CASE WHEN typeof(%1) = 'text' THEN %1 || '' END)").arg(column);
    plan.kind = QStringLiteral("(CASE WHEN %1 IS NULL THEN 0 WHEN %2 THEN 1 ELSE %3.类 END)")
                    .arg(column, isNumber, QStringLiteral("%1"));
    plan.number = QStringLiteral("(CASE WHEN %1 THEN %2 ELSE %3.数 END)").arg(isNumber, column, QStringLiteral("%1"));
    plan.rank = QStringLiteral("%1.名次");
    return plan;
}

// A column declared for numbers holds numbers: a work table's columns
// are copies of the program's own, where only numbers are written.
QString SqliteDialect::wrappableLength(const QString& column, int valueType) const
{
    if (isNumberType(valueType) || valueType == QMetaType::Bool)
        return {};
    return QStringLiteral("(CASE WHEN instr(%1, char(10)) > 0 THEN %2 ELSE length(%1) END)")
        .arg(column)
        .arg(kBrokenTextLength);
}

// A commit on SQLite is a local call: its answer is never lost on the way.
QString SqliteDialect::transactionIdQuery() const
{
    return {};
}

} // namespace platform
