#pragma once

#include "platform/db/db_target.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>
#include <vector>

class QSqlDatabase;

namespace platform {

class Db;

// What still differs between the two backends' SQL, one class per backend
// (SqliteDialect, PostgresDialect); everything else is the portable SQL the
// stores write. Code that meets a difference asks `db.dialect()` instead of
// testing which backend it runs on. A dialect holds no state: one instance
// per backend serves every connection.
class SqlDialect {
public:
    virtual ~SqlDialect() = default;

    // The connection of that name to `target`, not open yet.
    virtual QSqlDatabase addConnection(const QString& name, const DbTarget& target) const = 0;
    // Statements a connection runs as soon as it is open.
    virtual QStringList sessionSetup() const = 0;
    // Statements a connection runs just before the program closes it (its
    // failure changes nothing: the connection closes all the same).
    virtual QStringList sessionClosing() const = 0;
    // Makes the `pinyin` collation known to a connection just opened, and
    // returns the value of `probe` (a select-list expression; empty: none,
    // and no value) read in the same round trip where the dialect sends one.
    virtual QVariant installPinyinCollation(Db& db, const QString& probe) const = 0;
    // A cheap statement that proves the connection still answers.
    virtual QString versionProbe() const = 0;
    // How far the database's clock is ahead of this machine's, in ms;
    // nullopt when the server's answer could not be read.
    virtual std::optional<qint64> serverClockOffsetMs(Db& db) const = 0;

    // Opens the outermost transaction.
    virtual QString beginStatement() const = 0;
    // A query whose one value names the transaction just begun, sent with
    // beginStatement() in the same round trip, so that the server can be
    // asked what became of it when the answer to its COMMIT was lost. Empty
    // where a commit is local and its answer cannot be lost (SQLite).
    virtual QString transactionIdQuery() const = 0;
    // True when beginStatement() already takes the database's one write
    // lock: writers are serialised from their start, so row, document and
    // numbered locks are nothing and are not taken.
    virtual bool writeLockTakenAtBegin() const = 0;
    // Appended to a SELECT, locks the rows it reads until the transaction
    // ends (leading blank included).
    virtual QString forUpdateClause() const = 0;
    // A SELECT that takes a lock until the transaction ends on two bound
    // texts (a table and a document number), rows or not.
    virtual QString namedLockQuery() const = 0;
    // The same on one table and `count` numbers at once (the table bound
    // first, then the numbers), taken in the numbers' order.
    virtual QString namedLocksQuery(int count) const = 0;
    // A bound value of that SQL type where the server cannot infer it (a
    // VALUES list); a plain ? where the column's affinity decides.
    virtual QString typedParameter(const QString& type) const = 0;
    // The same on one number the program reserves for a purpose.
    virtual QString numberedLockQuery(int key) const = 0;

    // The type of a hidden identity column, primary key included
    // (`@IDENTITY@` in the schema files).
    virtual QString identityColumn() const = 0;
    // The schema that holds the connection's temporary tables.
    virtual QString tempSchema() const = 0;
    // Whether `table` exists as a table of the database or a temporary
    // table of this connection.
    virtual bool tableExists(Db& db, const QString& table) const = 0;
    // Whether this connection holds a temporary table `table`.
    virtual bool tempTableExists(Db& db, const QString& table) const = 0;
    // The tables of the database (neither its views nor this connection's
    // temporary tables) that have columns of texts, by name, with those
    // columns in their order, and whether the table has a unique key (a
    // unique index, constraint or primary key) that could refuse a row's
    // texts changed. Names as the catalogue holds them.
    struct TextColumns {
        QString table;
        QStringList columns;
        bool uniqueKey = false;
    };
    std::vector<TextColumns> textColumns(Db& db) const;
    // The catalogue's rows for it: table, column, and 1 where the table has
    // a unique key, else 0; by table, then column order.
    virtual QString textColumnsQuery() const = 0;
    // A condition that holds where `column` (a name ready to splice) holds a
    // text with one of the characters trimmedText trims at an end: false
    // for NULL. Read of every row of every table as a database is brought
    // up to this build, so the cheapest each backend has.
    virtual QString untrimmedText(const QString& column) const = 0;
    // An UPDATE of `table` (a name ready to splice) that sets `set` on the
    // rows `where` keeps, each row it can: a row the change would give
    // another row's unique key is left as it is, where a plain UPDATE would
    // fail and change none (SQLite's UPDATE OR IGNORE; on PostgreSQL, a
    // block that, where the whole fails, changes the rows one by one).
    virtual QString updateOfEachRowItCan(const QString& table, const QString& set, const QString& where) const = 0;
    // True when CREATE TABLE … AS SELECT can be prepared and so take bound
    // values; otherwise its rows must come from a separate INSERT … SELECT.
    virtual bool bindsValuesInCreateAsSelect() const = 0;

    // Whether statements read forward only. SQLite's driver keeps a copy of
    // every row a scrollable query passed; PostgreSQL's reads a forward-only
    // result one row per call into the client library (single-row mode),
    // far slower on a long result than taking it whole, as every reader
    // here does anyway.
    virtual bool readsForwardOnly() const = 0;

    // Whether an ORDER BY over a union is sorted in this process: SQLite
    // sorts in its own page cache and temporary file, the file's pages
    // going through this process on every pass. A server (PostgreSQL)
    // merges parts its indexes order, or spills a large sort to its own
    // disk. A reader bounded by a page then reads part by part in an
    // index's order where this holds: each part a call, not a round trip.
    virtual bool sortsInProcessMemory() const = 0;

    // Whether an ascending ORDER BY puts NULL before every value (SQLite)
    // or after them (PostgreSQL): a reader that resumes an order after a
    // row it saw must look for the NULLs where the order put them.
    virtual bool sortsNullsFirst() const = 0;
    // What an ascending ORDER BY term, or an index's column, takes to put
    // NULL before every value, as SQLite does by itself (leading blank
    // included; `@NULLS_FIRST@` in the schema files).
    virtual QString nullsFirst() const = 0;

    // Whether a condition of either of two ranges of one indexed column
    // ("日期 IS NULL OR 日期 <= ?") is read along the index, each range by
    // itself (PostgreSQL's bitmap OR): one statement then reads both, a
    // round trip saved. SQLite reads every row of the index's leading key
    // for it instead, and a statement for each range costs it no round trip.
    virtual bool readsEitherRangeAlongAnIndex() const = 0;

    // `column` as the first term of an ORDER BY the server sorts the rows
    // it found by, rather than reading them along an index in that order.
    // SQLite takes an index that gives the order over one that finds a
    // twentieth of the rows (the lines of one supplier of a site: along the
    // site and date index it reads every other supplier's too); PostgreSQL
    // weighs the sort against the rows read, and has the column as it is.
    virtual QString sortedAfterReading(const QString& column) const = 0;

    // Whether a WITH clause may hold a DELETE ahead of the statement's own
    // write (PostgreSQL), so that replacing rows is one statement, one
    // round trip; SQLite's WITH holds selects only.
    virtual bool writesInWith() const = 0;

    // How an INSERT of many rows inside a transaction begins, up to the
    // table's name. SQLite copies every page a statement of many rows
    // changes into a statement journal, a temporary file past 64 KiB, to
    // undo that statement alone when it fails; here a failed statement
    // breaks its whole transaction, which can then only roll back, so the
    // copies serve nobody: FAIL stops at the failing row without undoing
    // the rows before it, and needs no journal.
    virtual QString insertOfManyRows() const = 0;

    // A SELECT of the rows that one bound JSON text holds (an array of
    // arrays, one value per column, of these SQL types, in row order), for
    // writing many rows with one statement: PostgreSQL's parser takes a
    // long VALUES list dearly, and SQLite's driver binds many values slowly.
    // Doubles travel as their shortest exact text, which both backends read
    // back to the same bits.
    virtual QString jsonRowsSelect(const QStringList& types) const = 0;

    // A COLLATE clause (leading blank included) that compares texts by code
    // point whatever the database was created with; empty where plain
    // comparison already does.
    virtual QString codePointCollation() const = 0;

    // A number that finds a row of a table again for as long as nothing
    // writes the table (a work table while it is printed): SQLite's rowid,
    // PostgreSQL's ctid as block × 65536 + item. An expression to select.
    virtual QString rowLocator() const = 0;
    // The same locator as the table's own column gives it, where many rows
    // pass: selected at no cost a row, turned into the number here.
    virtual QString rowLocatorColumn() const = 0;
    virtual qint64 rowLocatorOf(const QVariant& column) const = 0;
    // A condition that keeps the rows at the locators one bound value
    // lists, and that value.
    virtual QString rowLocatorCondition() const = 0;
    virtual QVariant rowLocatorList(const std::vector<qint64>& locators) const = 0;
    // A condition that keeps the rows whose locators lie between two bound
    // values, both included (one range scan), and such a value.
    virtual QString rowLocatorRangeCondition() const = 0;
    virtual QVariant rowLocatorValue(qint64 locator) const = 0;
    // `select`, a grouped part of a UNION ALL, as a part the server plans
    // by itself, with workers of its own where it has them.
    virtual QString plannedApart(const QString& select) const = 0;

    // Expressions that place a value in the order the grids sort in
    // (platform::SortKey): its kind (0 empty, 1 number, 2 date, 3 text), its
    // number, its date as a text that sorts in time order, its text
    // trimmed; NULL where the value is of another kind. `value` is a text
    // (or, on SQLite, of any type). The common values land where SortKey
    // puts them; an odd one (a grouped number, an impossible date) may not,
    // so a reader that must agree checks.
    struct SortKeyTerms {
        QString kind, number, date, text;
    };
    virtual SortKeyTerms sortKeyTerms(const QString& value) const = 0;
    // How a long sort by `column` (a checked name, its values read as
    // `valueType`, a QMetaType id) reads each row. Values that must be read
    // for their kind (texts) are read once each, in a table of keys that
    // holds sortKeyTerms of each distinct `value` beside it (类, 数, and
    // 名次: the rank of a date or text): `value` is what a row looks up
    // there, empty where no row needs it. `kind`, `number` and `rank` are
    // the row's terms to sort by, `%1` in them the key table's name.
    struct SortKeyPlan {
        QString value, kind, number, rank;
    };
    virtual SortKeyPlan sortKeyPlan(const QString& column, int valueType) const = 0;
    // An expression of `column` (a checked name, its values read as
    // `valueType`) for how far a report may have to wrap a row's value of
    // it: its length in characters, a text with a line break in it
    // kBrokenTextLength; NULL for NULL. Empty for a column of numbers,
    // dates or times (on SQLite: declared as numbers), which a report
    // never wraps.
    virtual QString wrappableLength(const QString& column, int valueType) const = 0;
    static constexpr int kBrokenTextLength = 1000000;
};

// The one bound text that SqlDialect::jsonRowsSelect() reads back as rows:
// a JSON array of arrays, one value per column; a null value (a null text
// among them) is NULL, as when bound.
QString jsonRows(const std::vector<QVariantList>& rows);

// A statement's first word in capitals ("SELECT", "BEGIN"): every sent
// statement is asked it, so only the word is read, not the whole text.
QString statementHead(const QString& sql);

// The dialect of a backend; lives as long as the program.
const SqlDialect& dialectFor(Backend backend);

} // namespace platform
