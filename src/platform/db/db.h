#pragma once

#include "platform/db/commit_fate.h"
#include "platform/db/db_target.h"
#include "platform/db/lost_transaction.h"
#include "platform/db/server_waits.h"
#include "platform/db/text_ends.h"

#include <QDateTime>
#include <QSqlQuery>  // exec() hands its statement back
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class QSqlDatabase;

namespace platform {

// A failed statement. The transaction that was open rolls back on the way
// up; a store turns it into a plain message and logs the driver's text,
// which may quote other values and is never shown to a user.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, const QString& sqlState = {}, const QString& detail = {})
        : std::runtime_error(message.toStdString()), text_(message), sqlState_(sqlState), detail_(detail)
    {
    }
    // What may be shown: a failed statement says only that it failed.
    const QString& text() const { return text_; }
    // The driver's own words, for the log only.
    const QString& detail() const { return detail_; }
    // The message and the driver's words together, as the log takes them.
    QString logText() const { return detail_.isEmpty() ? text_ : text_ + QStringLiteral(": ") + detail_; }
    // The five-character SQLSTATE the server gave (PostgreSQL); empty when unknown.
    const QString& sqlState() const { return sqlState_; }
    // A deadlock (40P01) or a serialization failure (40001): the whole
    // transaction may simply run again.
    bool isRetryable() const;
    // The statement waited its bound on another session's lock (55P03).
    bool isLockWaitTimeout() const { return sqlState_ == QLatin1String("55P03"); }
    // The server takes no writes now (25006): a standby, or a server set to
    // read only.
    bool isReadOnlyRefusal() const;

private:
    QString text_;
    QString sqlState_;
    QString detail_;
};

// A bound text no column can hold as it was typed: a NUL (PostgreSQL ends a
// text there) or half of a surrogate pair (no encoding carries it, so it
// would be stored changed). Thrown before the statement is sent, with a
// message for the user, never driver text. Stores refuse such a text naming
// its field before it gets here; this keeps a forgotten one, or a search
// text, from reaching the server.
class UnstorableText : public DbError {
public:
    UnstorableText();
};
// The answer to a COMMIT was lost with the connection, and the server could
// not be asked (or could not yet say) what became of the transaction: it may
// have been stored. Never "not saved": the caller says that the outcome is
// not known yet and how to see it.
class CommitOutcomeUnknown : public DbError {
public:
    CommitOutcomeUnknown(const DbError& lost, QString transactionId);
    // The server's id of the transaction: what to ask it after (Db::commitFate).
    const QString& transactionId() const { return transactionId_; }

private:
    QString transactionId_;
};


inline const QString kUnstorableText = QStringLiteral("输入的内容含有不能保存的字符（控制字符或残缺的文字），请检查！");
// True for such a text.
bool isUnstorableText(const QString& text);
// What a failed statement says to whoever may read it; the driver's text
// goes to the log.
inline const QString kStatementFailed = QStringLiteral("数据库语句执行失败");

// What a user reads when the database stayed busy through every retry.
inline const QString kDatabaseBusy = QStringLiteral("数据库繁忙，请稍后再试！");

// The SQLSTATE of a write the server refuses as it takes none now.
inline const QString kReadOnlyState = QStringLiteral("25006");
// What a user reads then: nothing was stored, and where to look.
inline const QString kServerTakesNoWrites =
    QStringLiteral("数据库服务器现在不接受保存（连接到的可能是只读的备用服务器，主服务器暂时连接不上），"
                   "这次没有保存任何内容，输入的内容仍在窗口中。请稍后再保存；一直如此请通知服务器管理员。");

// A result read completely, front to back, as a snapshot. Column lookup by
// name ignores case: PostgreSQL folds unquoted ASCII names to lower case.
class Rows {
public:
    Rows() = default;
    Rows(QStringList columns, std::vector<QVariantList> rows)
        : columns_(std::move(columns)), rows_(std::move(rows)) {}

    int size() const { return int(rows_.size()); }
    bool isEmpty() const { return rows_.empty(); }
    int columnCount() const { return int(columns_.size()); }
    const QStringList& columns() const { return columns_; }
    int columnIndex(const QString& name) const;

    const QVariant& at(int row, int column) const { return rows_.at(size_t(row)).at(column); }
    QVariant value(int row, const QString& column) const;
    const QVariantList& row(int row) const { return rows_.at(size_t(row)); }
    // The non-NULL values of one column as texts, in row order (list fillers).
    QStringList texts(int column = 0) const;

private:
    QStringList columns_;
    std::vector<QVariantList> rows_;
};

class SqlDialect;
class Transaction;

// The one connection to the business database. Injected into every store;
// every outside value is bound, never spliced.
class Db {
public:
    explicit Db(DbTarget target);
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    // Opens the connection; on failure returns false and lastError() says why.
    bool open();
    // Points a closed connection at another database (new settings after a
    // failed attempt); the next open() uses it.
    void retarget(const DbTarget& target);
    void close();
    bool isOpen() const;
    QString lastError() const;

    Backend backend() const;
    const DbTarget& target() const;
    // What the SQL of this backend does differently (sql_dialect.h).
    const SqlDialect& dialect() const;

    // Runs one statement with its bound values; throws DbError on failure.
    // Outside a transaction a failure that turns out to be a lost
    // connection reopens it (quietly, with the same target); a read or a
    // BEGIN then runs once more, a write does not (it may have landed).
    QSqlQuery exec(const QString& sql, const QVariantList& params = {});
    // Runs a query and reads every row.
    Rows query(const QString& sql, const QVariantList& params = {});
    // Runs a query and reads every row, as query() does, but by a statement
    // prepared for this run alone: the shared prepared one is, after its
    // fifth run, kept by PostgreSQL under a generic plan that takes every
    // value for the average one. For a read whose right plan depends on the
    // value (a busy site's lines among many sites'), at the cost of one
    // planning a run.
    Rows queryPlannedForValues(const QString& sql, const QVariantList& params);
    // Runs a query and hands its rows to `row` one at a time as they come,
    // holding none of them: for a read too long to hold whole (every line of
    // a long history). It reads forward only on both backends (PostgreSQL's
    // single-row mode), so `row` must send nothing on this connection until
    // the scan is over. Throws DbError as query() does.
    void scan(const QString& sql, const QVariantList& params, const std::function<void(const QSqlQuery&)>& row);
    // First column of the first row, or an invalid QVariant when no row.
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    // Runs a script of statements separated by ';' (schema files). A
    // statement `own` takes (a step of the schema run's own, named by a
    // word such as @TRIM_STORED_TEXTS@) is not sent: `own` runs it instead.
    void execScript(const QString& script, const std::function<bool(const QString& statement)>& own = {});

    // Keep-alive: a cheap probe; when it fails outside a transaction the
    // connection is reopened. Returns false when the probe failed. Inside an
    // open transaction it never reopens: the rest of a save would autocommit.
    // A background check (a timer) always probes and reopens quietly: it
    // tries the same target once and never asks the user, who may be in the
    // middle of a document. Called before an action, it probes only when
    // the connection is known closed or a statement failed since the last
    // one that went through: each probe is a round trip, and a connection
    // lost silently is found by the action's first statement anyway.
    enum class Reopen { Interactive, Quietly };
    bool ensureConnection(Reopen how = Reopen::Interactive);
    // Who reopens a dropped connection. The program installs a handler that
    // asks for new settings; the default reopens with the same target.
    void setReopenHandler(std::function<bool(Db&)> handler);
    bool reopen();

    // What became of a transaction whose COMMIT answer was lost
    // (CommitOutcomeUnknown). Every such transaction is asked after again
    // each time the connection is made, and what the server said is kept:
    // `recorded` sends nothing and answers what is known; otherwise a fate
    // not known yet is asked on the connection now (one round trip).
    CommitFate commitFate(const QString& transactionId);
    CommitFate recordedCommitFate(const QString& transactionId) const;
    // While it is not known: why, as the server last answered (NotAsked
    // until one did).
    NotKnownWhy whyNotKnown(const QString& transactionId) const;
    // One of them while its fate is not known, as its server knows it
    // (lost_transaction.h): what a program ending now asks after in its
    // next run; nullopt once the fate is known, or for an id never lost here.
    std::optional<LostTransaction> lostTransaction(const QString& transactionId) const;
    // A COMMIT whose answer was lost, found committed once its session,
    // waiting for a synchronous standby to confirm it, was ended: it is
    // stored on this server, and the standby may not hold it. Of the last
    // transaction (reset at the next BEGIN), or of one asked after by id.
    bool lastCommitOnThisServerOnly() const;
    bool committedOnThisServerOnly(const QString& transactionId) const;
    // A transaction lost in an earlier run: asked after from now on as one
    // lost on this connection, and its receipt kept meanwhile.
    void followLostTransaction(const LostTransaction& lost);

    // The database server's clock, kept as an offset to the local clock.
    void syncServerClock();
    QDateTime serverNow() const;
    QDate serverToday() const { return serverNow().date(); }
    qint64 serverOffsetSeconds() const;

    // Locks one row for the rest of the transaction (PostgreSQL). On SQLite
    // the write lock taken at BEGIN IMMEDIATE already serialises writers.
    void lockRow(const QString& table, const QString& keyColumn, const QVariant& key);
    // Locks one document for the rest of the transaction by a key that
    // survives its own edit (the edit deletes and re-inserts its rows):
    // a transaction-scoped advisory lock on table + number on PostgreSQL,
    // nothing on SQLite, where BEGIN IMMEDIATE already holds the one write
    // lock. Taken before the stored rows are read.
    void lockDocument(const QString& table, const QString& number);
    // The same for several documents of one table in one statement, in the
    // order of their numbers (a save of found lines, each a document).
    void lockDocuments(const QString& table, const QStringList& numbers);
    // Locks a number the program reserves for one purpose (building the
    // schema, say) for the rest of the transaction, the same way.
    void lockNumber(int key);
    // The clause that makes a SELECT lock the rows it reads, for the same
    // reason: " FOR UPDATE" on PostgreSQL, nothing on SQLite.
    QString lockingClause() const;

    bool inTransaction() const;
    // The open transaction builds or converts the schema: its writes are no
    // document's, and are not set against what the checks before COMMIT
    // read (write_watch.h).
    void buildingSchema();

    // How long the server and this program let a call wait (server_waits.h).
    // A change reaches the server's side at the next connection made.
    const ServerWaits& waits() const;
    void setWaits(const ServerWaits& waits);
    // Who shows a wait that lasts (the program's wait dialog). Without one,
    // as in a store's test or on a thread of its own, a call blocks its
    // thread until answered or past its bound. With one, a call made on the
    // program's main thread runs on a thread of its own meanwhile, so that
    // the windows keep painting and the user may give up; a call made from
    // that wait (a timer's read) is refused, as the connection is busy.
    void setWaitHost(ServerWaitHost host);

    // For as long as it lives, statements of this connection may run and
    // wait on locks as long as they need (the schema built or brought up to
    // date): the server's statement and lock bounds and the program's own
    // bound on a statement's answer are lifted. A wait is still shown.
    class LongWork {
    public:
        explicit LongWork(Db& db);
        ~LongWork();
        LongWork(const LongWork&) = delete;
        LongWork& operator=(const LongWork&) = delete;

    private:
        Db& db_;
    };

    // For as long as it lives, what this connection writes outside a
    // transaction of the program's (a report's work table, a temporary
    // table no crash needs back) goes in one transaction of its own on
    // PostgreSQL, whose COMMIT is not waited on to reach the server's disk:
    // its DROP, its CREATE and each part written would otherwise wait on a
    // flush each. The setting is that transaction's alone (SET LOCAL): no
    // server session keeps it afterwards, behind a pooler or not. The
    // statements whose answer nobody reads (its BEGIN, a DROP, a CREATE, an
    // INSERT without RETURNING, an index, and at its end its COMMIT) are
    // held, and go in one round trip with the next statement the connection
    // sends, which reads what they wrote: their exec() hands back an empty
    // query. Held behind the session's guard, nothing of them is written in
    // a server session that is not the connection's own (the connection is
    // ended: DbError). A statement held that fails is told by the statement
    // it went with, which does not run, and what was written goes with the
    // transaction; the connection is not made again meanwhile, but where the
    // link was lost before anything held was answered: then it all goes
    // again on a new connection. Nothing on SQLite, nor inside a
    // transaction. A transaction may not begin meanwhile: a document's
    // COMMIT always waits on its flush. Nested, the outermost one ends it.
    class ScratchWrites {
    public:
        explicit ScratchWrites(Db& db);
        ~ScratchWrites();
        ScratchWrites(const ScratchWrites&) = delete;
        ScratchWrites& operator=(const ScratchWrites&) = delete;

    private:
        Db& db_;
        bool active_;
        int unwinding_;   // exceptions on their way up as it began
    };

    // Runs `check` just before the outermost open transaction commits, after
    // every write of it: once per `name`, with every key marked under that
    // name in this transaction, sorted and without repeats; the names in
    // their order. A check that throws refuses the commit, and the
    // transaction rolls back. The keys are forgotten with the transaction
    // (committed, rolled back or retried); a check may not mark further keys.
    // A name marked with no keys runs nothing, but counts as marked: the
    // writer looked and found none of its rows (write_watch.h).
    // Throws std::logic_error outside a transaction.
    using CommitCheck = std::function<void(Db&, const QStringList& keys)>;
    void checkBeforeCommit(const QString& name, const QStringList& keys, CommitCheck check);
    // Runs the checks marked so far as the COMMIT would, the transaction
    // staying open and its marks kept: a write that has a question for its
    // user learns first whether its COMMIT would refuse it anyway. Throws
    // what a check throws; std::logic_error outside a transaction.
    void runCommitChecksNow();

    // What this connection has sent since it was made: statements run and
    // statements prepared (each a round trip to a server). A test or a
    // benchmark reads the difference around an action.
    qint64 statementCount() const;
    qint64 prepareCount() const;
    // Keeps every statement it prepares for as long as it lasts, whatever
    // their number (server_session.h bounds them): a benchmark's yardstick
    // of statements prepared once.
    void keepEveryStatement();

    // The tag the names of this connection's own carry in the server
    // session (its work tables among them): no other session, another
    // workstation's or one a pooler hands over, holds a name of the same.
    // Empty on SQLite, whose temporary tables no other connection reaches.
    QString ownNameTag() const;

    bool tableExists(const QString& table);
    // Identifiers that must be spliced (work tables) come from code; this
    // refuses anything but letters, digits and '_'.
    static QString checkedIdentifier(const QString& name);

    QSqlDatabase& connection();

private:
    friend class Transaction;
    // Everything else lives in db.cpp: a change there rebuilds db.cpp only.
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// One unit of work. BEGIN IMMEDIATE on SQLite (the one writer is fixed at the
// start, so no later statement waits on a lock), a plain transaction on
// PostgreSQL, a SAVEPOINT when nested. Rolls back unless commit() was called.
// On PostgreSQL the outermost transaction learns its id with its BEGIN (the
// same round trip): when the answer to its COMMIT is lost with the
// connection, commit() asks the server on a new one. Committed, it returns
// as after any commit; aborted, it throws the failure; not to be known
// (the server away, or the transaction still open there), it throws
// CommitOutcomeUnknown.
class Transaction {
public:
    explicit Transaction(Db& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Db& db_;
    int depth_;
    bool done_ = false;
};

// Runs `work` in one transaction and commits it. On PostgreSQL a deadlock or
// serialization failure rolls back and runs the whole of `work` again, a few
// times; after the last try it throws DbError(kDatabaseBusy). Inside an
// open transaction it runs once, in a savepoint: only the outermost
// transaction can be retried. `work` must therefore start from scratch on
// each call (read what it needs inside).
void runInTransaction(Db& db, const std::function<void()>& work);

// A value as text for a field; NULL (of any type) is the empty text.
inline QString textOf(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

// "?,?,…" for `count` bound values: an IN list or one row of a multi-row
// insert (the values themselves stay bound).
QString placeholders(qsizetype count);
// The rows whose `column` holds one of `values`, NULL among them or not:
// "column IN (?,…) OR column IS NULL" (either part alone where the other
// has nothing), and the values to bind for it.
std::pair<QString, QVariantList> oneOfValues(const QString& column, const QVariantList& values);

// Escapes a user's keyword for `LIKE ? ESCAPE '!'`: %, _ and ! become
// literal, and the keyword is trimmed as a bound text is (trimmedText).
QString likeContains(const QString& keyword);
// The same for `LIKE ? ESCAPE '!'` on a text that starts with the keyword.
QString likeStartsWith(const QString& keyword);

} // namespace platform
