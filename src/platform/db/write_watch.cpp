/*
 * Finds writes that change what a declared check reads while the transaction did not mark that
 * check. begin() takes the declarations, noteStatement() parses each statement's SQL for the
 * checks it calls for, and verify() holds them against the marks. Beside this, learnKeysOf() has
 * triggers copy the key columns of written rows into a temporary table, which verifyKeys() reads
 * back before they are cleared. On SQLite a third part records which columns a check's statements
 * read, and checkRan() throws when one is undeclared. Declarations are shared under one mutex; the
 * other state belongs to a WriteWatch.
 */
#include "platform/db/write_watch.h"

#include "platform/db/db.h"
#include "platform/db/sql_dialect.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSqlDatabase>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QtGlobal>

#include <algorithm>
#include <dlfcn.h>
#include <sqlite3.h>
#include <utility>

namespace platform {

namespace {

// Guards both `declared` and `answer`. The vector is const and replaced whole, so a reader that
// copied the pointer under the lock may go on reading its version after letting the lock go. It
// starts as an empty vector, not null, so it can be dereferenced before anything is declared.
QMutex declaredMutex;
std::shared_ptr<const std::vector<CheckReads>> declared = std::make_shared<const std::vector<CheckReads>>();
OnUnmarkedWrite answer = OnUnmarkedWrite::Log;

std::shared_ptr<const std::vector<CheckReads>> currentDeclarations()
{
    QMutexLocker lock(&declaredMutex);
    return declared;
}

struct Token {
    QString text;    // a word (unquoted, as written), or one punctuation character
    bool word = false;
    int depth = 0;   // parentheses around it
};

bool isWordChar(QChar c)
{
    // Letters of any script count, so a table name in Chinese is one word; a numbered parameter
    // such as $1 is a word too.
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Words, quoted names as words, punctuation one character a token; texts
// in '…' and comments are left out.
std::vector<Token> tokens(const QString& sql)
{
    std::vector<Token> out;
    int depth = 0;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == u'\'') {
            // A doubled quote stands for one quote inside the text and does not end it: 'it''s' is
            // skipped as a whole. An unclosed text runs to the end of the statement.
            for (++i; i < n; ++i)
                if (sql.at(i) == u'\'') {
                    if (i + 1 < n && sql.at(i + 1) == u'\'')
                        ++i;
                    else
                        break;
                }
            ++i;
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            while (i < n && sql.at(i) != u'\n')
                ++i;
        } else if (c == u'"') {
            const qsizetype end = sql.indexOf(u'"', i + 1);
            const qsizetype stop = end < 0 ? n : end;
            out.push_back({sql.mid(i + 1, stop - i - 1), true, depth});
            i = stop + 1;
        } else if (isWordChar(c)) {
            const qsizetype start = i;
            while (i < n && isWordChar(sql.at(i)))
                ++i;
            out.push_back({sql.mid(start, i - start), true, depth});
        } else {
            // The depth drops before a closing parenthesis is stored and rises after an opening
            // one, so both carry the depth outside them: in "x (a)" the a has depth 1 and the
            // other three tokens have 0.
            if (c == u')')
                --depth;
            out.push_back({QString(c), false, depth});
            if (c == u'(')
                ++depth;
            ++i;
        }
    }
    return out;
}

bool is(const std::vector<Token>& t, size_t i, const char* keyword)
{
    // An index past the end answers false, here and in isPunct(), so callers may look ahead
    // without checking bounds.
    return i < t.size() && t[i].word && t[i].text.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
}

bool isPunct(const std::vector<Token>& t, size_t i, char c)
{
    return i < t.size() && !t[i].word && t[i].text.at(0) == QLatin1Char(c);
}

// A possibly qualified name at `i` ("schema.table", "alias.column"): its
// last part, and `i` moved past it.
QString qualifiedName(const std::vector<Token>& t, size_t& i)
{
    QString name;
    while (i < t.size() && t[i].word) {
        name = t[i].text;
        ++i;
        if (!isPunct(t, i, '.'))
            break;
        ++i;
    }
    return name;
}

bool endsAssignments(const std::vector<Token>& t, size_t i, int depth)
{
    // A smaller depth is the parenthesis that closes round the whole UPDATE, as in a WITH part. A
    // WHERE or FROM deeper than the list belongs to a subquery in a value and does not end it.
    if (i >= t.size() || t[i].depth < depth)
        return true;
    return t[i].depth == depth && (is(t, i, "WHERE") || is(t, i, "FROM") || is(t, i, "RETURNING"));
}

// The columns an UPDATE's SET list assigns, `i` on the first of them.
QStringList assignedColumns(const std::vector<Token>& t, size_t i, int depth)
{
    // For "a = f(1, 2), (b, c) = (3, 4) WHERE id = 5" this gives a, b, c: the comma inside f( )
    // lies one level deeper and separates nothing, and WHERE ends the list.
    QStringList columns;
    while (!endsAssignments(t, i, depth)) {
        if (isPunct(t, i, '(')) {
            // A list of columns assigned together. A word followed by a dot is only a qualifier
            // and is passed over; the loop stops on the closing parenthesis, which has the outer
            // depth.
            for (++i; i < t.size() && t[i].depth > depth; ++i)
                if (t[i].word && !isPunct(t, i + 1, '.'))
                    columns << t[i].text;
            ++i;
        } else {
            // Where no name starts here the token is stepped over, so that the loop moves on even
            // in text it does not understand.
            const QString column = qualifiedName(t, i);
            if (column.isEmpty())
                ++i;
            else
                columns << column;
        }
        // The value, to the next comma of this list.
        while (!endsAssignments(t, i, depth) && !(t[i].depth == depth && isPunct(t, i, ',')))
            ++i;
        if (!endsAssignments(t, i, depth))
            ++i;
    }
    return columns;
}

} // namespace

void declareCheckReads(std::vector<CheckReads> checks, OnUnmarkedWrite onUnmarked)
{
    // Built anew at each call, even for an equal list: learnKeysOf() and verifyKeys() compare the
    // pointers to tell whether the triggers fit the declarations.
    QMutexLocker lock(&declaredMutex);
    declared = std::make_shared<const std::vector<CheckReads>>(std::move(checks));
    answer = onUnmarked;
}

std::vector<CheckReads> declaredCheckReads()
{
    return *currentDeclarations();
}

OnUnmarkedWrite declaredAnswer()
{
    QMutexLocker lock(&declaredMutex);
    return answer;
}

std::vector<WrittenColumns> writtenColumns(const QString& sql)
{
    const std::vector<Token> t = tokens(sql);
    std::vector<WrittenColumns> written;
    // Goes through the whole statement, not just its first word, so that a write inside a WITH
    // part is found as well. An entry without columns means whole rows are written.
    for (size_t i = 0; i < t.size(); ++i) {
        if (is(t, i, "INSERT") || is(t, i, "REPLACE")) {
            size_t j = i + 1;
            // Skips OR and the word after it, as in INSERT OR IGNORE INTO.
            if (is(t, j, "OR"))
                j += 2;
            if (is(t, j, "INTO")) {
                ++j;
                const QString table = qualifiedName(t, j);
                if (!table.isEmpty())
                    written.push_back({table, {}});
            }
        } else if (is(t, i, "DELETE") && is(t, i + 1, "FROM")) {
            size_t j = i + 2;
            const QString table = qualifiedName(t, j);
            if (!table.isEmpty())
                written.push_back({table, {}});
        } else if (is(t, i, "UPDATE") && i + 1 < t.size() && t[i + 1].word && !is(t, i + 1, "SET")) {
            // "UPDATE t [[AS] alias] SET": never a SELECT's FOR UPDATE nor
            // an upsert's DO UPDATE SET (whole rows of its INSERT already).
            size_t j = i + 1;
            const QString table = qualifiedName(t, j);
            if (is(t, j, "AS"))
                ++j;
            if (j < t.size() && t[j].word && !is(t, j, "SET"))
                ++j;
            if (!table.isEmpty() && is(t, j, "SET"))
                written.push_back({table, assignedColumns(t, j + 1, t[i].depth)});
        }
    }
    return written;
}

void WriteWatch::begin()
{
    // Keeps the declarations as they stand now: a declareCheckReads() during the transaction does
    // not change what it is judged by. With nothing declared, the watch stays off and
    // noteStatement() returns at once.
    clear();
    declared_ = currentDeclarations();
    watching_ = !declared_->empty();
}

void WriteWatch::noteStatement(const QString& sql, int depth)
{
    if (!watching_)
        return;
    // Parsed once for each SQL text. begin() and clear() leave this cache alone, since the result
    // depends on the text only and not on the declarations.
    auto found = parsed_.find(sql);
    if (found == parsed_.end())
        found = parsed_.insert(sql, writtenColumns(sql));
    for (const WrittenColumns& write : *found) {
        for (const CheckReads& check : *declared_) {
            for (const CheckedRead& read : check.reads) {
                if (read.table.compare(write.table, Qt::CaseInsensitive) != 0)
                    continue;
                QString changed;
                // No columns on either side means all of them, so the two overlap whatever the
                // other side names. Otherwise they must share a column: against a check reading
                // stock(qty), "UPDATE stock SET note = 1" needs no mark, while "SET qty = 1" does.
                // An INSERT is reported as "stock()".
                if (write.columns.isEmpty() || read.columns.isEmpty()) {
                    changed = write.columns.isEmpty() ? QString() : write.columns.join(u',');
                } else {
                    for (const QString& column : write.columns)
                        if (read.columns.contains(column, Qt::CaseInsensitive))
                            changed = column;
                    if (changed.isEmpty())
                        continue;
                }
                needed_.push_back({check.check, write.table + u'(' + changed + u')', sql.left(160), depth});
            }
        }
    }
}

void WriteWatch::forgetFrom(int depth)
{
    // Drops what was noted at `depth` or deeper: of notes at depths 0, 1 and 2, forgetFrom(1)
    // keeps the first alone.
    std::erase_if(needed_, [depth](const Unmarked& u) { return u.depth >= depth; });
}

void WriteWatch::stopWatching()
{
    // Lasts until the next begin(). What was already noted goes too, so verify() finds nothing,
    // and verifyKeys() returns early because the watch is off.
    watching_ = false;
    needed_.clear();
}

void WriteWatch::verify(const QSet<QString>& marked) const
{
    // Ends at the first check that was not marked, in either mode: Refuse throws for it, Log
    // writes that one message and leaves the rest unsaid.
    for (const Unmarked& u : needed_) {
        if (marked.contains(u.check))
            continue;
        const QString message =
            QStringLiteral("a write to %1 changes what the check %2 reads, and the check was not marked: %3")
                .arg(u.write, u.check, u.statement);
        if (declaredAnswer() == OnUnmarkedWrite::Refuse)
            throw UnmarkedWrite(message);
        qCritical("%s", qPrintable(message));
        return;
    }
}

void WriteWatch::clear()
{
    needed_.clear();
    watching_ = false;
}

// The tables and columns the statement being compiled reads.
struct WriteWatch::ReadRecorder {
    // Entries are "table.column", or "table." where SQLite reports a table used without any of its
    // columns, as count(*) does. Gathers until noteSent() files them under a statement or
    // checkRuns() throws them away.
    QSet<QString> compiled;
};

namespace {

const QChar kColumnOf = u'.';

// SQLite calls this while it compiles a statement, not while it runs it. `inside` is the trigger
// or view the access comes from. SQLITE_OK lets the statement through: the callback observes and
// forbids nothing.
int recordRead(void* recorder, int action, const char* table, const char* column, const char*, const char* inside)
{
    // The watch's own table and triggers are no statement's reads.
    if (action == SQLITE_READ && table && qstrncmp(table, "sqlite_", 7) != 0 && qstrncmp(table, "quarrow_", 8) != 0
        && !(inside && qstrncmp(inside, "quarrow_", 8) == 0))
        static_cast<WriteWatch::ReadRecorder*>(recorder)->compiled.insert(QString::fromUtf8(table) + kColumnOf
                                                                         + QString::fromUtf8(column ? column : ""));
    return SQLITE_OK;
}

using SetAuthorizer = int (*)(sqlite3*, int (*)(void*, int, const char*, const char*, const char*, const char*), void*);

SetAuthorizer sqliteSetAuthorizer()
{
    // RTLD_NOLOAD finds the library only if the process has it loaded already, and gives null
    // otherwise; it does not bring in a second copy, which would know nothing of the driver's
    // connection.
    void* library = dlopen("libsqlite3.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (!library)
        return nullptr;
    auto* set = reinterpret_cast<SetAuthorizer>(dlsym(library, "sqlite3_set_authorizer"));
    dlclose(library);  // only drops the count this call added
    return set;
}

const CheckedRead* declaredRead(const CheckReads& check, const QString& table)
{
    // Gives the first entry for the table, so that entry's columns are the ones a read is held
    // against.
    for (const CheckedRead& read : check.reads)
        if (read.table.compare(table, Qt::CaseInsensitive) == 0)
            return &read;
    return nullptr;
}

} // namespace

// Defined here, where ReadRecorder is a complete type, because destroying reads_ needs its
// definition.
WriteWatch::WriteWatch() = default;
WriteWatch::~WriteWatch() = default;

void WriteWatch::learnReadsOf(QSqlDatabase& connection)
{
    // The driver hands out its sqlite3 pointer in a QVariant; the type name is checked before the
    // cast, so a driver of another database ends in the exception below.
    const QVariant handle = connection.isOpen() && connection.driver() ? connection.driver()->handle() : QVariant();
    sqlite3* engine = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
        ? *static_cast<sqlite3* const*>(handle.constData())
        : nullptr;
    const SetAuthorizer set = sqliteSetAuthorizer();
    if (!engine || !set)
        throw std::logic_error("the reads of an SQLite connection cannot be learned");
    // SQLite keeps the bare pointer passed to it, so the recorder is made once and stays at its
    // address when another connection is learned.
    if (!reads_)
        reads_ = std::make_unique<ReadRecorder>();
    // Statements compiled on another connection say nothing of this one's.
    readsOf_.clear();
    set(engine, recordRead, reads_.get());
}

void WriteWatch::noteSent(const QString& sql)
{
    // Without learnReadsOf() there is no recorder, and reads are not followed at all.
    if (!reads_)
        return;
    // To be called after the statement was compiled and before the next one is, or the reads go to
    // the wrong text. A prepared statement sent again compiles nothing; its reads then come from
    // readsOf_. They are added, not replaced, since SQLite may compile a statement again.
    if (!reads_->compiled.isEmpty()) {
        readsOf_[sql] += reads_->compiled;
        reads_->compiled.clear();
    }
    if (!runningCheck_.isEmpty())
        checkRead_ += readsOf_.value(sql);
}

void WriteWatch::checkRuns(const QString& check)
{
    // Opens the span that checkRan() closes: statements noted in between count as this check's.
    // Reads compiled earlier and not yet noted are dropped, so that they are not laid to it.
    runningCheck_ = check;
    checkRead_.clear();
    if (reads_)
        reads_->compiled.clear();
}

void WriteWatch::checkRan()
{
    // Taken and reset before anything else, so that the exception below leaves no check marked as
    // running.
    const QString check = std::exchange(runningCheck_, QString());
    const QSet<QString> read = std::exchange(checkRead_, {});
    if (!reads_ || !declared_)
        return;
    const auto declared = std::find_if(declared_->begin(), declared_->end(),
                                       [&check](const CheckReads& c) { return c.check == check; });
    if (declared == declared_->end())
        return;
    QStringList undeclared;
    for (const QString& tableColumn : read) {
        // "stock." splits into the table stock and an empty column, for which declaring the table
        // is enough. A declared table without columns covers every column of it.
        const QString table = tableColumn.section(kColumnOf, 0, 0);
        const QString column = tableColumn.section(kColumnOf, 1);
        const CheckedRead* found = declaredRead(*declared, table);
        if (!found)
            undeclared << table;
        else if (!column.isEmpty() && !found->columns.isEmpty() && !found->columns.contains(column, Qt::CaseInsensitive))
            undeclared << table + u'(' + column + u')';
    }
    if (undeclared.isEmpty())
        return;
    undeclared.sort();
    undeclared.removeDuplicates();
    throw UndeclaredRead(QStringLiteral("the check %1 reads what it does not declare: %2").arg(check, undeclared.join(u',')));
}

} // namespace platform

namespace platform {

namespace {

// The prefix of this name is also written out in recordRead() and in the LIKE patterns that list
// the triggers; they must change together, or the watch would record its own reads and lose sight
// of its triggers.
const QString kTouched = QStringLiteral("quarrow_touched");
// The number of value columns, c1 to c8, in the temporary table. Both kinds of trigger fill that
// many, and keyedTables() refuses a table that needs more.
constexpr int kTouchedSlots = 8;
// Sessions shut each other out only while they use the same number.
constexpr int kTriggerLock = 727003;

// Each table whose rows name a check's keys, with every key column any
// check reads from it, in the order first declared.
std::map<QString, QStringList> keyedTables(const std::vector<CheckReads>& checks)
{
    std::map<QString, QStringList> keyed;
    for (const CheckReads& check : checks)
        for (const CheckedRead& read : check.reads) {
            if (read.keyColumns.isEmpty() || !check.keysOfRows)
                continue;
            // A column's place in this list is its slot. If one check reads key a and a later one
            // b and a, the list is a, b: c1 holds a and c2 holds b. verifyKeys() builds the list
            // again to read the slots, so the order must follow from the declarations alone.
            QStringList& columns = keyed[read.table];
            for (const QString& column : read.keyColumns)
                if (!columns.contains(column))
                    columns << column;
            if (columns.size() > kTouchedSlots)
                throw std::logic_error("more key columns on one table than the watch records");
        }
    return keyed;
}

// The trigger's name says which columns it records: a declaration that
// changes them makes a new one, and the old one goes.
QString triggerName(const QString& table, const QStringList& columns)
{
    // Hashing keeps the name at 32 characters for a 64-bit hash, 16 of prefix and 16 hex digits,
    // however long the table and column names are; PostgreSQL cuts identifiers at 63 bytes.
    return kTouched + u'_'
        + QString::number(qHash(table + u'|' + columns.join(u','), 0x5eed), 16).rightJustified(16, u'0');
}

void run(QSqlDatabase& connection, const QString& sql)
{
    QSqlQuery q(connection);
    // Failures are thrown as std::logic_error because learnKeysIfConnected() catches that type.
    if (!q.exec(sql))
        throw std::logic_error(("the watch over written keys failed: " + q.lastError().text() + " in " + sql).toStdString());
}

QStringList column(QSqlDatabase& connection, const QString& sql)
{
    QSqlQuery q(connection);
    q.setForwardOnly(true);
    if (!q.exec(sql))
        throw std::logic_error(("the watch over written keys failed: " + q.lastError().text()).toStdString());
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QString touchedColumns()
{
    // The triggers insert by position, without column names, so tbl must stay first and the slots
    // in order.
    QStringList columns{QStringLiteral("tbl TEXT")};
    for (int i = 1; i <= kTouchedSlots; ++i)
        columns << QStringLiteral("c%1 TEXT").arg(i);
    return columns.join(u',');
}

// The values a row's image gives the slots, NULL past its columns.
QString sqliteValues(const QString& table, const QStringList& columns, const char* image)
{
    // For table t with key columns a and b and the image NEW, the values are 't', NEW."a", NEW."b"
    // and six NULLs.
    QStringList values{u'\'' + table + u'\''};
    for (int i = 0; i < kTouchedSlots; ++i)
        values << (i < columns.size() ? QStringLiteral("%1.\"%2\"").arg(QLatin1String(image), columns.at(i))
                                      : QStringLiteral("NULL"));
    return QStringLiteral("INSERT INTO %1 VALUES (%2);").arg(kTouched, values.join(u','));
}

void makeSqliteTrigger(QSqlDatabase& connection, const QString& name, const QString& table, const QStringList& columns)
{
    // TEMP triggers live in this connection alone: the database file does not get them, and they
    // end with the connection.
    const QString head = QStringLiteral("CREATE TEMP TRIGGER %1_%2 AFTER %3 ON main.\"%4\" BEGIN ");
    run(connection, head.arg(name, QStringLiteral("i"), QStringLiteral("INSERT"), table)
                        + sqliteValues(table, columns, "NEW") + QStringLiteral(" END"));
    run(connection, head.arg(name, QStringLiteral("d"), QStringLiteral("DELETE"), table)
                        + sqliteValues(table, columns, "OLD") + QStringLiteral(" END"));
    // Records the row before and after: an update that moves a row from one key to another touches
    // both.
    run(connection, head.arg(name, QStringLiteral("u"), QStringLiteral("UPDATE"), table)
                        + sqliteValues(table, columns, "OLD") + sqliteValues(table, columns, "NEW") + QStringLiteral(" END"));
}

QString postgresRecording(const char* image)
{
    // The trigger's arguments are the key columns' names. An index past the last argument gives
    // NULL in PL/pgSQL, so unused slots come out as in the SQLite triggers.
    QStringList values{QStringLiteral("TG_TABLE_NAME")};
    for (int i = 0; i < kTouchedSlots; ++i)
        values << QStringLiteral("r->>TG_ARGV[%1]").arg(i);
    return QStringLiteral("r := to_jsonb(%1); INSERT INTO pg_temp.%2 VALUES (%3); ")
        .arg(QLatin1String(image), kTouched, values.join(u','));
}

// One function for every watched table; a session without the table (a
// tool's, a workstation's outside the tests) records nothing.
QString postgresFunction()
{
    // OLD is recorded for all but INSERT and NEW for all but DELETE, so an UPDATE leaves two rows.
    // PostgreSQL ignores what an AFTER row trigger returns, hence NULL.
    return QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $$ DECLARE r jsonb; BEGIN "
                          "IF to_regclass('pg_temp.%1') IS NULL THEN RETURN NULL; END IF; "
                          "IF TG_OP <> 'INSERT' THEN %2END IF; IF TG_OP <> 'DELETE' THEN %3END IF; RETURN NULL; END $$")
        .arg(kTouched, postgresRecording("OLD"), postgresRecording("NEW"));
}

struct Trigger {
    QString name;
    QString table;
};

bool hasColumns(QSqlDatabase& connection, const QString& table, const QStringList& columns)
{
    const QStringList present = column(connection, QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table));
    return std::all_of(columns.begin(), columns.end(), [&present](const QString& c) { return present.contains(c); });
}

void learnOnSqlite(QSqlDatabase& connection, const std::map<QString, QStringList>& keyed, QStringList& missing)
{
    // The underscore is a wildcard in LIKE; escaped, it matches only itself.
    const QStringList existing = column(connection, QStringLiteral("SELECT name FROM sqlite_temp_master WHERE type = 'trigger' "
                                                                   "AND name LIKE 'quarrow!_touched!_%' ESCAPE '!'"));
    const QStringList tables = column(connection, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    QStringList wanted;
    for (const auto& [table, columns] : keyed) {
        // Compared with case, unlike in noteStatement(): a table with key columns must be declared
        // as the catalogue spells it, or it counts as missing.
        if (!tables.contains(table)) {
            missing << table;
            continue;
        }
        const QString name = triggerName(table, columns);
        // The three triggers of a table are made together, so the one for INSERT stands for all of
        // them.
        const bool made = existing.contains(name + QStringLiteral("_i"));
        // SQLite checks a trigger's columns at every later change of the
        // schema: one is made only once the table has them all (the
        // schema being built may add them later).
        if (!made && !hasColumns(connection, table, columns)) {
            missing << table;
            continue;
        }
        wanted << name + QStringLiteral("_i") << name + QStringLiteral("_d") << name + QStringLiteral("_u");
        if (!made)
            makeSqliteTrigger(connection, name, table, columns);
    }
    // Removes triggers of earlier declarations, whose slots would hold other columns than
    // verifyKeys() expects.
    for (const QString& name : existing)
        if (!wanted.contains(name))
            run(connection, QStringLiteral("DROP TRIGGER IF EXISTS temp.\"%1\"").arg(name));
}

void learnOnPostgres(QSqlDatabase& connection, const std::map<QString, QStringList>& keyed, QStringList& missing)
{
    // Workstations of one database make the shared triggers one at a time.
    run(connection, QStringLiteral("SELECT pg_advisory_lock(%1)").arg(kTriggerLock));
    // The lock belongs to the session and would outlast a failed statement, so the guard gives it
    // back when an exception leaves the function too.
    const auto unlock = qScopeGuard([&connection] {
        QSqlQuery q(connection);
        q.exec(QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(kTriggerLock));
    });
    // Made only where the catalogue has no function of this name; one that is there stays as it
    // is.
    if (column(connection, QStringLiteral("SELECT proname FROM pg_proc WHERE proname = '%1'").arg(kTouched)).isEmpty())
        run(connection, postgresFunction());
    QSqlQuery q(connection);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT t.tgname, c.relname FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid "
                               "WHERE t.tgname LIKE 'quarrow!_touched!_%' ESCAPE '!'")))
        throw std::logic_error("the watch over written keys cannot list its triggers");
    std::vector<Trigger> existing;
    while (q.next())
        existing.push_back({q.value(0).toString(), q.value(1).toString()});
    const QStringList tables = column(connection, QStringLiteral("SELECT c.relname FROM pg_class c JOIN pg_namespace n "
                                                                 "ON n.oid = c.relnamespace WHERE n.nspname = current_schema() "
                                                                 "AND c.relkind IN ('r', 'p')"));
    QStringList wanted;
    for (const auto& [table, columns] : keyed) {
        if (!tables.contains(table)) {
            missing << table;
            continue;
        }
        const QString name = triggerName(table, columns);
        wanted << name;
        // The key columns become the trigger's arguments, 'a','b'. Unlike on SQLite they need not
        // exist yet: the function looks them up by name in the row's JSON, where a missing one
        // gives NULL.
        if (std::none_of(existing.begin(), existing.end(), [&name](const Trigger& t) { return t.name == name; }))
            run(connection, QStringLiteral("CREATE TRIGGER %1 AFTER INSERT OR UPDATE OR DELETE ON \"%2\" FOR EACH ROW "
                                           "EXECUTE FUNCTION %3('%4')")
                                .arg(name, table, kTouched, columns.join(QStringLiteral("','"))));
    }
    for (const Trigger& t : existing)
        if (!wanted.contains(t.name))
            run(connection, QStringLiteral("DROP TRIGGER IF EXISTS %1 ON \"%2\"").arg(t.name, t.table));
}

} // namespace

void WriteWatch::connectionMade()
{
    // The temporary table, and SQLite's triggers with it, went with the old connection; the next
    // learnKeysOf() then makes them again.
    triggersFor_.reset();
    tablesMissing_.clear();
    touchedTableMade_ = false;
}

void WriteWatch::learnKeysOf(QSqlDatabase& connection, Backend backend)
{
    const std::shared_ptr<const std::vector<CheckReads>> declared = currentDeclarations();
    if (!touchedTableMade_) {
        // PostgreSQL empties the table at each commit, so verifyKeys() has to read it before that.
        run(connection, QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (%2)%3")
                            .arg(kTouched, touchedColumns(),
                                 backend == Backend::PostgreSQL ? QStringLiteral(" ON COMMIT DELETE ROWS") : QString()));
        touchedTableMade_ = true;
    }
    // Rows written outside a transaction are no transaction's (SQLite keeps them).
    if (backend == Backend::SQLite)
        run(connection, QStringLiteral("DELETE FROM temp.%1").arg(kTouched));
    // Done when the triggers were made for this very vector and no table was lacking. While one is
    // missing, each call looks again, which picks up tables a schema run has added since.
    if (triggersFor_ == declared && tablesMissing_.isEmpty())
        return;
    const std::map<QString, QStringList> keyed = keyedTables(*declared);
    QStringList missing;
    if (backend == Backend::SQLite)
        learnOnSqlite(connection, keyed, missing);
    else
        learnOnPostgres(connection, keyed, missing);
    // Set only after the triggers were made: an exception above leaves the old value, and the next
    // call tries again.
    triggersFor_ = declared;
    tablesMissing_ = missing;
}

void WriteWatch::beforeSchemaChange(QSqlDatabase& connection, Backend backend, const QString& sql)
{
    // SQLite checks the triggers it holds when a table is altered, and one naming a column or
    // table that is gone would make the change fail. They are dropped first, and the reset makes
    // the next learnKeysOf() build them again.
    if (backend != Backend::SQLite || !triggersFor_)
        return;
    const QString head = statementHead(sql);
    if (head != QLatin1String("ALTER") && head != QLatin1String("DROP"))
        return;
    for (const QString& name : column(connection, QStringLiteral("SELECT name FROM sqlite_temp_master WHERE type = 'trigger' "
                                                                 "AND name LIKE 'quarrow!_touched!_%' ESCAPE '!'")))
        run(connection, QStringLiteral("DROP TRIGGER IF EXISTS temp.\"%1\"").arg(name));
    triggersFor_.reset();
}

void WriteWatch::learnKeysIfConnected(QSqlDatabase& connection, Backend backend)
{
    if (!connection.isOpen())
        return;
    try {
        learnKeysOf(connection, backend);
    } catch (const std::logic_error& e) {
        // A connection lost here is found by the BEGIN that follows; this
        // transaction's keys go unchecked.
        qWarning("%s", e.what());
        // Clears touchedTableMade_, so verifyKeys() returns early for this transaction and the
        // next one starts from nothing.
        connectionMade();
    }
}

void WriteWatch::verifyKeys(QSqlDatabase& connection, const std::map<QString, QSet<QString>>& marked) const
{
    // triggersFor_ differs from declared_ when declarations were replaced between learnKeysOf()
    // and begin(), or when beforeSchemaChange() dropped the triggers. The slots could then stand
    // for other columns, or be incomplete, so nothing is judged.
    if (!watching_ || !declared_ || !touchedTableMade_ || triggersFor_ != declared_)
        return;
    const std::map<QString, QStringList> keyed = keyedTables(*declared_);
    QStringList slots;
    for (int i = 1; i <= kTouchedSlots; ++i)
        slots << QStringLiteral("c%1").arg(i);
    QSqlQuery q(connection);
    q.setForwardOnly(true);
    // DISTINCT folds repeated writes of the same keys into one row; NULL slots count as equal
    // there.
    if (!q.exec(QStringLiteral("SELECT DISTINCT tbl, %1 FROM %2").arg(slots.join(u','), kTouched)))
        throw std::logic_error("the watch over written keys cannot read what was written");
    std::map<QString, std::vector<QVariantList>> written;
    while (q.next()) {
        const QString table = q.value(0).toString();
        const auto columns = keyed.find(table);
        if (columns == keyed.end())
            continue;
        QVariantList row;
        // Column 0 is the table's name, so slot i is value i + 1. Unused slots are left out, which
        // keeps each row as long as the column list given to Rows below.
        for (int i = 0; i < columns->second.size(); ++i)
            row << q.value(i + 1);
        written[table].push_back(row);
    }
    q.finish();
    QStringList unmarked;
    for (const auto& [table, values] : written) {
        const Rows rows(keyed.at(table), values);
        for (const CheckReads& check : *declared_) {
            // A check takes part only if it can name keys from rows and one of its reads of this
            // table has key columns and asks for every key to be marked.
            if (!check.keysOfRows || !std::any_of(check.reads.begin(), check.reads.end(), [&table](const CheckedRead& r) {
                    return r.table == table && !r.keyColumns.isEmpty() && r.everyKeyMarked;
                }))
                continue;
            const auto found = marked.find(check.check);
            for (const QString& key : check.keysOfRows(table, rows)) {
                // An empty key names nothing and needs no mark. The trimmed key is compared with
                // the marks as they stand, case included.
                const QString named = key.trimmed();
                if (!named.isEmpty() && (found == marked.end() || !found->second.contains(named)))
                    unmarked << QStringLiteral("%1 %2 (%3)").arg(check.check, named, table);
            }
        }
    }
    if (unmarked.isEmpty())
        return;
    unmarked.removeDuplicates();
    const QString message =
        QStringLiteral("the rows written name keys their checks were not marked with: %1").arg(unmarked.join(u','));
    // Unlike verify(), this gathers all unmarked keys first, so a single message names each of
    // them.
    if (declaredAnswer() == OnUnmarkedWrite::Refuse)
        throw UnmarkedWrite(message);
    qCritical("%s", qPrintable(message));
}

} // namespace platform
