#include "platform/db/db.h"
#include "platform/db/answer_watch.h"
#include "platform/db/commit_receipts.h"
#include "platform/db/timelines_seen.h"
#include "platform/db/commits_sent.h"
#include "platform/db/connection_failure.h"
#include "platform/db/postgres_dialect.h"
#include "platform/db/postgres_script.h"
#include "platform/db/server_session.h"
#include "platform/db/sql_dialect.h"
#include "platform/db/write_watch.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <atomic>
#include <chrono>
#include <exception>
#include <future>
#include <map>
#include <optional>
#include <stdexcept>

namespace platform {

namespace {

QAtomicInteger<int> connectionCounter;

// A statement outside a transaction ran, or would have run, in a server
// session not the connection's own: thrown where the call is out, told on
// the thread that waits for it (endLentSession).
struct SessionLent {
    QString why;
};

// How long the session of a COMMIT whose answer was lost is awaited once
// it is told to end; still there after that, its fate is not known yet.
constexpr int kLostSessionEndMs = 5000;

// Dates and times travel as ISO text on both backends, so that SQLite keeps
// one comparable form and PostgreSQL coerces the literal to the column type.
QVariant boundValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.isNull() ? value : QVariant(trimmedText(value.toString()));
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::QDate:
        return value.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(value.toDate().toString(Qt::ISODate));
    case QMetaType::QDateTime:
        return value.isNull() ? QVariant(QMetaType(QMetaType::QString))
                              : QVariant(value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    default:
        return value;
    }
}

// Splits a script at ';' outside quotes; drops '--' comments.
QStringList splitStatements(const QString& script)
{
    QStringList statements;
    QString current;
    bool inQuote = false;
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script.at(i);
        if (!inQuote && c == u'-' && i + 1 < script.size() && script.at(i + 1) == u'-') {
            while (i < script.size() && script.at(i) != u'\n')
                ++i;
            current += u'\n';
            continue;
        }
        if (c == u'\'')
            inQuote = !inQuote;
        if (c == u';' && !inQuote) {
            if (!current.trimmed().isEmpty())
                statements << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.trimmed().isEmpty())
        statements << current.trimmed();
    return statements;
}

// The SQLSTATE of a failed statement: QPSQL gives it as the native code
// (and in the text as "(40P01)"); SQLite has none.
QString sqlStateOf(const QSqlError& error)
{
    const QString code = error.nativeErrorCode();
    if (code.size() == 5)
        return code;
    static const QRegularExpression inText(QStringLiteral("\\(([0-9A-Z]{5})\\)"));
    const QRegularExpressionMatch match = inText.match(error.text());
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

bool DbError::isRetryable() const
{
    return sqlState_ == QLatin1String("40P01") || sqlState_ == QLatin1String("40001");
}

bool DbError::isReadOnlyRefusal() const
{
    return sqlState_ == kReadOnlyState;
}

int Rows::columnIndex(const QString& name) const
{
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant Rows::value(int row, const QString& column) const
{
    const int index = columnIndex(column);
    if (index < 0)
        throw DbError(QStringLiteral("结果中没有列 %1").arg(column));
    return at(row, index);
}

QStringList Rows::texts(int column) const
{
    QStringList out;
    for (const QVariantList& row : rows_)
        if (!row.at(column).isNull())
            out << row.at(column).toString();
    return out;
}

struct Db::Impl {
    explicit Impl(DbTarget target)
        : target(std::move(target))
    {
    }

    const SqlDialect& dialect() const { return dialectFor(target.backend); }
    void configure();
    void release();
    void endSession();
    QSqlQuery preparedFor(const QString& sql);
    void finishPrepared();
    // Which statement a send uses: the connection's shared prepared one,
    // one of its own read the backend's usual way, or one of its own read
    // forward only, a row at a time.
    enum class Statement { Shared, Own, OwnStreamed };
    // `own`: where a statement of its own was prepared on the server by name,
    // that name, to free once read (freeStatement).
    QSqlQuery send(Db& db, const QString& sql, const QVariantList& params, Statement statement = Statement::Shared,
                   QString* own = nullptr);
    QSqlQuery sendRetrying(Db& db, const QString& sql, const QVariantList& params, Statement statement,
                           QString* own = nullptr);
    QSqlQuery sendToPostgres(const QString& sql, const QVariantList& params, Statement statement, QString* own);
    bool sessionProven() const;
    QString prepareAndRun(QSqlQuery& q, const QString& sql, const QVariantList& values, bool proven);
    void runGuarded(const QString& sql);
    void freeStatement(const QString& name);
    void forgetStatements();
    [[noreturn]] void statementFailed(const QString& sqlState, const QString& detail);
    template <class Send>
    auto refusingLentSession(const Send& send) -> decltype(send());
    template <class Send>
    auto onceMoreAfterReconnect(Db& db, bool repeatable, const Send& send) -> decltype(send());
    QStringList sendScript(const QString& script);
    QString beginNamingTransaction(Db& db);
    void refuseOlderTimeline(const commit_receipts::RunBy& runBy);
    void refuseLentSession(int process);
    [[noreturn]] void endLentSession(const QString& why);
    void beginScratch(Db& db);
    bool connectToServer();
    QString sessionNotKept();
    void leaveStandby(Db& db);
    void settleUnansweredCommit(Db& db, const DbError& lost);
    void failedWhileReading(Db& db, const QSqlQuery& q);
    Rows readWhole(Db& db, QSqlQuery& q);
    bool probe();
    bool reopenQuietly(Db& db);
    bool reconnectAfterFailure(Db& db);
    void runClosingStatements();

    static void begin(Db& db);
    static void commit(Db& db);
    static void rollback(Db& db);
    static void rollbackOnServer(Impl& d, QSqlQuery& q, int depth);

    DbTarget target;
    QString connectionName;
    QSqlDatabase connection;
    // Statements with values are prepared once per connection and reused: a
    // save of a hundred lines runs the same few statements a hundred times.
    // SQLite keeps them in the driver; PostgreSQL in the server session, by
    // names of this connection's own (server_session.h).
    QHash<QString, QSqlQuery> prepared;
    ServerSession server;
    QString lastError;
    int transactionDepth = 0;
    bool transactionBroken = false;
    // The open outermost transaction as it is asked after when the answer
    // to its COMMIT is lost (PostgreSQL): its receipt or id, and the server
    // and the process there that run it (commit_receipts::lostTransactionId):
    // only that server can say what became of it, once that process is ended.
    QString transactionId;
    // The connection was made to a server in recovery (a standby): it reads,
    // and each write first tries to reach a server that takes it.
    bool onStandby = false;
    // What the open outermost transaction checks before its COMMIT, by name.
    struct PendingCheck {
        QSet<QString> keys;
        CommitCheck check;
    };
    std::map<QString, PendingCheck> commitChecks;
    // Every name marked in the open transaction, with keys or without.
    QSet<QString> marked;
    WriteWatch watch;
    bool runningCommitChecks = false;
    enum class KeepMarks { No, Yes };
    void runCommitChecks(Db& db, KeepMarks keep = KeepMarks::No);
    void verifyMarkedKeys();
    qint64 serverOffsetMs = 0;
    std::function<bool(Db&)> reopenHandler;
    qint64 statements = 0;
    qint64 prepares = 0;
    // A statement failed since the last one that went through: the next
    // keep-alive before an action probes.
    bool suspect = false;
    bool reconnecting = false;
    // close() was called: the program ended the connection itself, and only
    // its own open() or reopen() makes it again.
    bool closedByCaller = false;
    // Transactions whose COMMIT answer was lost, and what the server said
    // of each once it could be asked.
    QHash<QString, CommitFate> unsettledCommits;
    // Why each still not known is so, as the server last answered.
    QHash<QString, NotKnownWhy> notKnownWhy;
    std::optional<bool> lostSessionEnded(const QString& id);
    // Lost transactions whose session was ended while it waited for a
    // synchronous standby to confirm their COMMIT.
    QSet<QString> storedHereOnly;
    // The last COMMIT was one of them, found committed.
    bool lastCommitHereOnly = false;
    std::optional<QStringList> askServer(const QString& sql, const QStringList& values);
    // Each transaction writes its receipt where the database keeps them
    // (commit_receipts.h), under this connection's session key: known as
    // the connection opens, or found by the first BEGIN after the schema
    // made them.
    bool receipts = false;
    const QString receiptSession = commit_receipts::newSession();
    // The connection's first transaction with receipts removed those that
    // expired (commit_receipts::kKeptDays).
    bool expiredSwept = false;
    commit_receipts::Sweep sweep() const
    {
        return expiredSwept ? commit_receipts::Sweep::Own : commit_receipts::Sweep::Expired;
    }
    QStringList fatesNotKnown() const;
    std::optional<CommitFate> askTransactionStatus(const QString& id);
    void askAfterUnsettledCommits();

    ServerWaits waits;
    ServerWaitHost waitHost;
    int longWork = 0;
    int scratchWrites = 0;   // ScratchWrites alive
    void liftBounds(Db& db);
    // A call is out and its answer awaited: no other may go out meanwhile.
    bool awaiting = false;
    // The last call awaited was cut short, past its bound or given up.
    bool answerCutShort = false;
    // The outermost transaction's COMMIT has gone out and what became of it
    // is not settled yet: no wait meanwhile can be given up (ServerWait).
    bool commitOut = false;
    // The user gave up a wait, and the program has not yet let him act
    // again: a later wait of the same action is given up as it would be
    // shown (a stalled link would keep him pressing 放弃等待 for each).
    std::shared_ptr<std::atomic<bool>> givenUp = std::make_shared<std::atomic<bool>>(false);
    enum class Answer { AtOnce, OfStatement };
    qint64 answerBoundMs(Answer answer) const;
    template <class Call>
    auto awaited(Answer answer, const Call& call) -> decltype(call());
};

namespace {

bool onMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// A call out on a thread of its own, as its waiting thread's host sees it.
template <class Result>
class ShownWait final : public ServerWait {
public:
    ShownWait(std::future<Result>& pending, AnswerWatch& watch, const QElapsedTimer& since, bool canGiveUp,
              std::atomic<bool>& givenUp)
        : pending_(pending), watch_(watch), since_(since), canGiveUp_(canGiveUp), givenUp_(givenUp)
    {
    }
    bool done() const override { return pending_.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }
    qint64 waitedMs() const override { return since_.elapsed(); }
    bool canGiveUp() const override { return canGiveUp_; }
    void giveUp() override
    {
        if (!canGiveUp_)
            return;
        givenUp_ = true;
        watch_.giveUp();
    }

private:
    std::future<Result>& pending_;
    AnswerWatch& watch_;
    const QElapsedTimer& since_;
    const bool canGiveUp_;
    std::atomic<bool>& givenUp_;
};

} // namespace

qint64 Db::Impl::answerBoundMs(Answer answer) const
{
    if (answer == Answer::AtOnce)
        return waits.controlAnswerMs;
    return longWork > 0 ? 0 : waits.statementAnswerMs();
}

// Every call that waits for the server passes here. Its wait is bounded
// (AnswerWatch); on the main thread of a program that shows waits, the call
// runs on a thread of its own while this one waits, and a wait that lasts
// is handed to the host, which keeps the windows painting and offers to give
// up. The connection is used by one thread at a time all the same: this one
// only waits meanwhile, and whatever the host's event loop asks of the
// connection is refused, not sent.
template <class Call>
auto Db::Impl::awaited(Answer answer, const Call& call) -> decltype(call())
{
    if (target.backend != Backend::PostgreSQL)
        return call();
    if (awaiting)
        throw DbError(kStatementFailed, {},
                      QStringLiteral("the connection still waits for the server's answer to another call"));
    awaiting = true;
    const auto over = qScopeGuard([this] { awaiting = false; });
    // A connection being made: its login, and the driver's first statements
    // after it, inside one call.
    std::optional<AnswerWatch> watch;
    if (connection.isOpen())
        watch.emplace(postgresSocket(connection), answerBoundMs(answer));
    else
        watch.emplace(AnswerWatch::Connecting{target.port}, answerBoundMs(answer));
    const auto noted = qScopeGuard([&] { answerCutShort = watch->ended(); });
    if (!waitHost || !onMainThread())
        return call();
    QElapsedTimer since;
    since.start();
    std::future<decltype(call())> pending = std::async(std::launch::async, call);
    if (pending.wait_for(std::chrono::milliseconds(waits.noticeMs)) != std::future_status::ready) {
        if (*givenUp && !commitOut) {
            watch->giveUp();
        } else {
            ShownWait<decltype(call())> shown(pending, *watch, since, !commitOut, *givenUp);
            waitHost(shown);
            // Until the user can act again, what the action he gave up
            // still waits on (the connection its failure makes again, the
            // read sent again) goes with it, unshown.
            if (*givenUp)
                QTimer::singleShot(0, QCoreApplication::instance(), [flag = givenUp] { *flag = false; });
        }
        pending.wait();
    }
    return pending.get();
}

void Db::Impl::configure()
{
    connectionName = QStringLiteral("quarrow-db-%1").arg(connectionCounter.fetchAndAddRelaxed(1));
    connection = QSqlDatabase::addDatabase(dialect().driverName(), connectionName);
    dialect().configure(connection, target);
}

// The connection's server session is not to be trusted any more: closed,
// to be made again by the next statement.
void Db::Impl::endSession()
{
    forgetStatements();
    connection.close();
    suspect = true;
}

// Qt keeps a named connection until it is removed, and removes it only once
// no handle to it is left.
void Db::Impl::release()
{
    forgetStatements();
    connection.close();
    connection = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName);
}

Db::Db(DbTarget target)
    : d_(std::make_unique<Impl>(std::move(target)))
{
    d_->configure();
}

Db::~Db()
{
    d_->runClosingStatements();
    d_->release();
}

void Db::retarget(const DbTarget& target)
{
    close();
    d_->release();
    d_->target = target;
    d_->configure();
}

QString Db::lastError() const
{
    return d_->lastError;
}

Backend Db::backend() const
{
    return d_->target.backend;
}

const DbTarget& Db::target() const
{
    return d_->target;
}

const SqlDialect& Db::dialect() const
{
    return d_->dialect();
}

QSqlDatabase& Db::connection()
{
    return d_->connection;
}

void Db::checkBeforeCommit(const QString& name, const QStringList& keys, CommitCheck check)
{
    if (d_->transactionDepth == 0)
        throw std::logic_error("checkBeforeCommit outside a transaction");
    if (d_->runningCommitChecks)
        throw std::logic_error("checkBeforeCommit from a commit check");
    d_->marked.insert(name);
    if (keys.isEmpty())
        return;
    auto& pending = d_->commitChecks[name];
    if (!pending.check)
        pending.check = std::move(check);
    for (const QString& key : keys)
        pending.keys.insert(key.trimmed());
}

void Db::runCommitChecksNow()
{
    if (d_->transactionDepth == 0)
        throw std::logic_error("runCommitChecksNow outside a transaction");
    d_->runCommitChecks(*this, Impl::KeepMarks::Yes);
}

void Db::buildingSchema()
{
    d_->watch.stopWatching();
}

bool Db::inTransaction() const
{
    return d_->transactionDepth > 0;
}

const ServerWaits& Db::waits() const
{
    return d_->waits;
}

void Db::setWaits(const ServerWaits& waits)
{
    d_->waits = waits;
}

void Db::setWaitHost(ServerWaitHost host)
{
    d_->waitHost = std::move(host);
}

// Session settings: a transaction rolled back would take a SET LOCAL back
// with it, and the schema's work spans several. Restored on the way out
// only where the connection still stands; a new one starts bounded anyway.
Db::LongWork::LongWork(Db& db)
    : db_(db)
{
    if (db_.d_->longWork == 0)
        db_.d_->liftBounds(db_);
    ++db_.d_->longWork;
}

void Db::Impl::liftBounds(Db& db)
{
    if (target.backend == Backend::PostgreSQL)
        db.exec(QStringLiteral("SELECT set_config('statement_timeout', '0', false), "
                               "set_config('lock_timeout', '0', false)"));
}

Db::LongWork::~LongWork()
{
    if (--db_.d_->longWork > 0 || db_.backend() != Backend::PostgreSQL || !db_.isOpen() || db_.inTransaction())
        return;
    try {
        db_.exec(QStringLiteral("SELECT set_config('statement_timeout', ?, false), set_config('lock_timeout', ?, false)"),
                 {QString::number(db_.waits().statementMs), QString::number(db_.waits().lockMs)});
    } catch (const DbError& e) {
        qWarning("the bounds of the session not restored: %s", qPrintable(e.logText()));
    }
}

// Inside a transaction it does nothing: what it would write is refused
// there anyway (a work table), and the transaction's COMMIT must flush.
Db::ScratchWrites::ScratchWrites(Db& db)
    : db_(db), active_(!db.inTransaction()), unwinding_(std::uncaught_exceptions())
{
    if (!active_)
        return;
    if (db_.d_->scratchWrites == 0 && db_.backend() == Backend::PostgreSQL)
        db_.d_->beginScratch(db_);
    ++db_.d_->scratchWrites;
}

Db::ScratchWrites::~ScratchWrites()
{
    if (!active_ || --db_.d_->scratchWrites > 0 || db_.backend() != Backend::PostgreSQL || !db_.isOpen())
        return;
    // Left by an error, what was written goes with the transaction.
    const bool failed = std::uncaught_exceptions() > unwinding_;
    try {
        db_.exec(failed ? QStringLiteral("ROLLBACK") : QStringLiteral("COMMIT"));
    } catch (const DbError& e) {
        // The tables it wrote went with it: the session is not to be trusted.
        qWarning("the work table's writes not ended, connection closed: %s", qPrintable(e.logText()));
        db_.d_->endSession();
    }
}

qint64 Db::statementCount() const
{
    return d_->statements;
}

qint64 Db::prepareCount() const
{
    return d_->prepares;
}

void Db::setReopenHandler(std::function<bool(Db&)> handler)
{
    d_->reopenHandler = std::move(handler);
}

bool Db::open()
{
    // Whoever opens wants the connection: a failed attempt leaves it lost,
    // not ended, and the next failing statement tries again.
    d_->closedByCaller = false;
    d_->server.setProcess(0);
    d_->onStandby = false;
    // What the last connection learnt of its database is not this one's:
    // a new database's first transaction (the collation's, below) writes
    // no receipt where the schema has no table for it yet.
    d_->receipts = false;
    d_->expiredSwept = false;
    if (!d_->connectToServer()) {
        d_->lastError = d_->answerCutShort
                            ? kLoginNotAnswered + QStringLiteral(": ") + d_->connection.lastError().text()
                            : refusalInFull(d_->target, d_->connection.lastError().text());
        return false;
    }
    d_->lastError.clear();
    d_->suspect = false;
    d_->closedByCaller = false;
    // Let in, and the driver's first statements held past the bound (a
    // pooler queueing them for a server process): the driver calls the
    // connection open all the same.
    if (d_->answerCutShort) {
        d_->lastError = kFirstStatementsHeld;
        d_->connection.close();
        return false;
    }
    // A pooler lets the login in and may then hold the driver's first
    // statements until it gives up and ends the link: the driver calls the
    // connection open all the same, no server version is known, and what
    // the pooler said went with the driver's later statements.
    if (backend() == Backend::PostgreSQL && postgresServerVersion(d_->connection) == 0) {
        d_->lastError = kEndedAsMade;
        d_->connection.close();
        return false;
    }
    // Told by the server as the connection was made: no round trip.
    if (backend() == Backend::PostgreSQL && postgresServerVersion(d_->connection) < kLowestPostgres) {
        d_->lastError = QStringLiteral("%1: the server is %2, the program needs %3 or later")
                            .arg(kServerTooOld)
                            .arg(postgresServerVersion(d_->connection))
                            .arg(kLowestPostgres);
        d_->connection.close();
        return false;
    }
    try {
        for (const QString& statement : dialect().sessionSetup())
            exec(statement);
        // Receipts are kept only where a COMMIT's answer can be lost. With
        // the same round trip: the server process the connection is made in,
        // and whether the server is in recovery.
        const bool answerMayBeLost = !dialect().transactionIdQuery().isEmpty();
        const QString probe =
            QStringLiteral("concat_ws(',', %1, pg_backend_pid(), CASE WHEN pg_is_in_recovery() THEN 1 ELSE 0 END)")
                .arg(commit_receipts::readyProbe());
        const QStringList session =
            dialect().installPinyinCollation(*this, answerMayBeLost ? probe : QString()).toString().split(u',');
        // Made again in the middle of long work: that work goes on unbounded.
        if (d_->longWork > 0)
            d_->liftBounds(*this);
        d_->receipts = answerMayBeLost && session.value(0) == QLatin1String("1");
        if (answerMayBeLost) {
            d_->server.setProcess(session.value(1).toInt());
            d_->onStandby = session.value(2) == QLatin1String("1");
            // A standby is what it is, straight or behind a pooler: it
            // takes no LISTEN, so no notice can prove the session there.
            // It only reads, each statement behind the guard; before any
            // transaction the connection is made again (leaveStandby), to
            // a server that takes writes, and proven there.
            if (const QString shared = d_->onStandby ? QString() : d_->sessionNotKept(); !shared.isEmpty()) {
                d_->lastError = kSessionNotKept + QStringLiteral(": ") + shared;
                d_->forgetStatements();
                d_->connection.close();
                return false;
            }
        }
        d_->watch.connectionMade();
        if (declaredAnswer() == OnUnmarkedWrite::Refuse) {
            if (backend() == Backend::SQLite)
                d_->watch.learnReadsOf(d_->connection);
            // Made with the connection, not in its first transaction. Not
            // on PostgreSQL, where a session's first temporary table makes
            // its temporary schema: a statement prepared before a work
            // table of the same name as a permanent one would then go on
            // reaching the permanent one.
            if (backend() == Backend::SQLite)
                d_->watch.learnKeysIfConnected(d_->connection, backend());
        }
    } catch (const DbError& e) {
        d_->lastError = e.logText();
        d_->connection.close();
        return false;
    }
    d_->askAfterUnsettledCommits();
    return true;
}

// Where the host line lists several servers, the one that takes writes;
// none answering so, whichever answers (a standby, to read from).
bool Db::Impl::connectToServer()
{
    const auto openNow = [this] { return awaited(Answer::AtOnce, [this] { return connection.open(); }); };
    if (target.backend != Backend::PostgreSQL || !listsSeveralHosts(target))
        return openNow();
    connection.setConnectOptions(postgresConnectOptions(target, ServerRole::Primary));
    if (openNow())
        return true;
    qWarning("no server of %s takes writes now: %s", qPrintable(target.host),
             qPrintable(connection.lastError().text()));
    connection.setConnectOptions(postgresConnectOptions(target, ServerRole::Any));
    return openNow();
}

// Whether the server session the connection was made in is its own for as
// long as it lasts, as the program needs it: its prepared statements, its
// work tables and its settings live there, and its transactions are asked
// after by that session. Empty when it is; why not (for the log) when a
// pooler between hands it to other connections between two transactions
// or statements (transaction or statement mode).
//
// A connection straight to the server was told the server's own process
// as it was made. Behind a pooler (which tells one of its own making) a
// second connection to the same host proves it (sessionLentOut). A pooler
// that cannot give the second connection a process within the bound of a
// call is refused as well: it cannot be judged.
QString Db::Impl::sessionNotKept()
{
    if (server.process() != 0 && server.process() == postgresClientSidePid(connection))
        return {};
    DbTarget sameHost = target;
    sameHost.host = postgresConnectedHost(connection);
    if (const int port = postgresConnectedPort(connection); port > 0)
        sameHost.port = port;
    const QString name = connectionName + QStringLiteral("-session-check");
    QString problem;
    {
        QSqlDatabase second = QSqlDatabase::addDatabase(dialect().driverName(), name);
        dialect().configure(second, sameHost);
        if (second.open()) {
            // The listen, the notice, the wait and the end of the listen.
            statements += 4;
            problem = sessionLentOut(connection, second, server.process(), server.newName(), waits.controlAnswerMs,
                                     waits.sessionNoticeMs);
            second.close();
        } else {
            problem = QStringLiteral("no second connection to check the first's server session: ")
                      + second.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return problem;
}

// A write goes to a server that takes it: on a standby the connection is
// made again, to the primary where the host line lists one that answers
// now (or to whatever the line reaches, which may since have been promoted).
void Db::Impl::leaveStandby(Db& db)
{
    if (!onStandby || transactionDepth > 0 || reconnecting || closedByCaller)
        return;
    qWarning("connected to a server in recovery: looking for one that takes writes");
    reopenQuietly(db);
}

QStringList Db::Impl::fatesNotKnown() const
{
    QStringList ids;
    for (auto it = unsettledCommits.begin(); it != unsettledCommits.end(); ++it)
        if (it.value() == CommitFate::NotKnown)
            ids << it.key();
    return ids;
}

// A COMMIT the server received may still be on its way there: until the
// session that sent it is gone, nobody can say it will not commit; and only
// the server that ran it, running as itself, can say what became of it.
// False while that cannot be said here; nullopt when the question could
// not be asked (the connection went with it).
std::optional<bool> Db::Impl::lostSessionEnded(const QString& id)
{
    const std::optional<QStringList> row =
        askServer(commit_receipts::endTransactionQuery(kLostSessionEndMs), commit_receipts::endTransactionParameters(id));
    if (!row) {
        qWarning("the session of transaction %s not ended", qPrintable(id));
        return std::nullopt;
    }
    const bool here = QVariant(row->value(0)).toBool();
    const bool ended = !here || !QVariant(row->value(1)).toBool();
    if (here && QVariant(row->value(2)).toBool()) {
        qWarning("transaction %s waited for a synchronous standby to confirm its COMMIT when its session was ended",
                 qPrintable(id));
        storedHereOnly.insert(id);
    }
    if (!here)
        qWarning("transaction %s ran on another server, database or start of it: only found stored here",
                 qPrintable(id));
    else if (!ended)
        qWarning("transaction %s still runs on the server", qPrintable(id));
    return ended;
}

// A question about a lost transaction, sent as every statement with values
// is (server_session.h), but as the probe is: a failure here must not
// reconnect, and a session found lent out ends the connection. The first
// row's values as texts; nullopt when it could not be asked or read.
std::optional<QStringList> Db::Impl::askServer(const QString& sql, const QStringList& values)
{
    ++statements;
    QVariantList params;
    for (const QString& value : values)
        params << value;
    try {
        QSqlQuery q = awaited(Answer::AtOnce, [&] { return sendToPostgres(sql, params, Statement::Shared, nullptr); });
        suspect = false;
        if (!q.next()) {
            qWarning("no answer read: %s", qPrintable(q.lastError().text()));
            return std::nullopt;
        }
        QStringList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << textOf(q.value(i));
        q.finish();
        return row;
    } catch (const SessionLent& lent) {
        qWarning("%s: the connection's server session is not its own; connection ended", qPrintable(lent.why));
        endSession();
        lastError = kSessionNotKept + QStringLiteral(": ") + lent.why;
    } catch (const DbError& e) {
        qWarning("not asked: %s", qPrintable(e.logText()));
    }
    return std::nullopt;
}

// Sent as it is, as the probe is: a failure here must not reconnect. The
// fate, not known while the server cannot say; nullopt when the question
// could not be asked.
std::optional<CommitFate> Db::Impl::askTransactionStatus(const QString& id)
{
    const std::optional<bool> ended = lostSessionEnded(id);
    if (!ended)
        return std::nullopt;
    if (!*ended) {
        notKnownWhy.insert(id, NotKnownWhy::StillRunning);
        return CommitFate::NotKnown;
    }
    const std::optional<QStringList> row = askServer(commit_receipts::statusQuery(id), commit_receipts::statusParameters(id));
    if (!row) {
        qWarning("transaction status not read");
        return std::nullopt;
    }
    const commit_receipts::StatusAnswer answer = commit_receipts::statusAnswerOf(row->value(0));
    notKnownWhy.insert(id, answer.why);
    return answer.fate;
}

// At each connection made: the server may say now what it could not then.
void Db::Impl::askAfterUnsettledCommits()
{
    for (auto it = unsettledCommits.begin(); it != unsettledCommits.end(); ++it) {
        if (it.value() != CommitFate::NotKnown)
            continue;
        it.value() = askTransactionStatus(it.key()).value_or(CommitFate::NotKnown);
        if (it.value() != CommitFate::NotKnown)
            qWarning("transaction %s was %s", qPrintable(it.key()),
                     it.value() == CommitFate::Committed ? "committed" : "aborted");
    }
}

bool Db::lastCommitOnThisServerOnly() const
{
    return d_->lastCommitHereOnly;
}

bool Db::committedOnThisServerOnly(const QString& transactionId) const
{
    return d_->storedHereOnly.contains(transactionId)
           && recordedCommitFate(transactionId) == CommitFate::Committed;
}

CommitFate Db::recordedCommitFate(const QString& transactionId) const
{
    return d_->unsettledCommits.value(transactionId, CommitFate::NotKnown);
}

NotKnownWhy Db::whyNotKnown(const QString& transactionId) const
{
    return d_->notKnownWhy.value(transactionId, NotKnownWhy::NotAsked);
}

std::optional<LostTransaction> Db::lostTransaction(const QString& transactionId) const
{
    if (!d_->unsettledCommits.contains(transactionId) || recordedCommitFate(transactionId) != CommitFate::NotKnown)
        return std::nullopt;
    return LostTransaction{transactionId};
}

void Db::followLostTransaction(const LostTransaction& lost)
{
    if (d_->unsettledCommits.contains(lost.id))
        return;
    d_->unsettledCommits.insert(lost.id, CommitFate::NotKnown);
}

CommitFate Db::commitFate(const QString& transactionId)
{
    if (transactionId.isEmpty() || inTransaction())
        return CommitFate::NotKnown;
    if (recordedCommitFate(transactionId) == CommitFate::NotKnown) {
        // A connection made here asks after it as it opens: on a standby,
        // one made again to the primary if it answers now.
        d_->leaveStandby(*this);
        ensureConnection();
        d_->unsettledCommits.insert(transactionId, recordedCommitFate(transactionId));
    }
    if (recordedCommitFate(transactionId) == CommitFate::NotKnown && isOpen()) {
        // The connection may be gone unnoticed (the server restarted or
        // switched since): the question then fails, and the connection made
        // again asks it as it opens.
        if (const std::optional<CommitFate> fate = d_->askTransactionStatus(transactionId))
            d_->unsettledCommits.insert(transactionId, *fate);
        else if (!d_->probe())
            d_->reopenQuietly(*this);
    }
    return recordedCommitFate(transactionId);
}

// Outside the statement machinery: a failure here must neither reopen the
// connection nor count as a statement of an action.
void Db::Impl::runClosingStatements()
{
    if (!connection.isOpen() || transactionDepth > 0)
        return;
    forgetStatements();
    QStringList closing = dialect().sessionClosing();
    // Only on a connection that answers and takes writes: one being made
    // again is gone, a standby's refuses.
    if (receipts && fatesNotKnown().isEmpty() && !suspect && !reconnecting && !onStandby)
        closing << commit_receipts::closingStatement(receiptSession);
    for (const QString& statement : closing) {
        QSqlQuery q(connection);
        if (!q.exec(statement)) {
            qWarning("closing the database: %s", qPrintable(q.lastError().text()));
            return;
        }
    }
}

void Db::close()
{
    d_->runClosingStatements();
    d_->closedByCaller = true;
    d_->forgetStatements();
    d_->connection.close();
    d_->transactionDepth = 0;
    d_->transactionBroken = false;
    d_->transactionId.clear();
}

// A connection the client library found gone (a statement failed on a
// dropped or timed-out link) is no open one, whatever Qt thinks.
bool Db::isOpen() const
{
    return d_->connection.isOpen()
        && !(d_->target.backend == Backend::PostgreSQL && postgresConnectionLost(d_->connection));
}

// The cache hands out shared handles of one prepared statement; Qt 6 frowns
// on copying a query, but sharing it is exactly what is meant here.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
QSqlQuery Db::Impl::preparedFor(const QString& sql)
{
    auto found = prepared.find(sql);
    if (found != prepared.end()) {
        found->finish();
        return *found;
    }
    QSqlQuery q(connection);
    q.setForwardOnly(dialect().readsForwardOnly());
    ++prepares;
    if (!q.prepare(sql)) {
        // The driver's reason is the prepare's: running it would only add
        // an error of its own.
        suspect = true;
        if (transactionDepth > 0)
            transactionBroken = true;
        throw DbError(kStatementFailed, sqlStateOf(q.lastError()), q.lastError().text());
    }
    prepared.insert(sql, q);
    return q;
}
QT_WARNING_POP

// A statement still open on SQLite keeps its read lock and can make COMMIT
// fail; every reused statement is closed before a transaction ends.
void Db::Impl::finishPrepared()
{
    for (QSqlQuery& q : prepared)
        q.finish();
}

UnstorableText::UnstorableText() : DbError(kUnstorableText) {}

CommitOutcomeUnknown::CommitOutcomeUnknown(const DbError& lost, QString transactionId)
    : DbError(QStringLiteral("提交的结果未知"), lost.sqlState(), lost.detail())
    , transactionId_(std::move(transactionId))
{
}

bool isUnstorableText(const QString& text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 >= n || !text.at(i + 1).isLowSurrogate())
                return true;
            ++i;
        } else if (c.isLowSurrogate() || c.isNull()) {
            return true;
        }
    }
    return false;
}

namespace {

void refuseUnstorableTexts(const QVariantList& params)
{
    for (const QVariant& value : params)
        if (value.typeId() == QMetaType::QString && isUnstorableText(value.toString()))
            throw UnstorableText();
}

} // namespace

QSqlQuery Db::Impl::send(Db& db, const QString& sql, const QVariantList& params, Statement statement, QString* own)
{
    ++statements;
    if (target.backend == Backend::PostgreSQL) {
        QSqlQuery sent = sendToPostgres(sql, params, statement, own);
        suspect = false;
        return sent;
    }
    QSqlQuery q(connection);
    bool ok = false;
    if (statement != Statement::Shared) {
        // A statement of its own, not the shared prepared one: a scan's is
        // read forward only, a row at a time; any other the way the backend
        // reads best whole.
        q.setForwardOnly(statement == Statement::OwnStreamed || dialect().readsForwardOnly());
        if (params.isEmpty()) {
            ok = q.exec(sql);
        } else {
            ++prepares;
            ok = q.prepare(sql);
            for (qsizetype i = 0; ok && i < params.size(); ++i)
                q.bindValue(int(i), boundValue(params.at(i)));
            ok = ok && q.exec();
        }
    } else if (params.isEmpty()) {
        // Statements without values run directly: no statement of the ends
        // of a transaction (BEGIN, SAVEPOINT) can be prepared.
        q.setForwardOnly(dialect().readsForwardOnly());
        ok = q.exec(sql);
    } else {
        q = preparedFor(sql);
        for (qsizetype i = 0; i < params.size(); ++i)
            q.bindValue(int(i), boundValue(params.at(i)));
        ok = q.exec();
        if (!ok)
            prepared.remove(sql);
    }
    if (!ok) {
        suspect = true;
        if (db.inTransaction())
            transactionBroken = true;
        throw DbError(kStatementFailed, sqlStateOf(q.lastError()), q.lastError().text());
    }
    suspect = false;
    return q;
}

// A statement with values runs as one prepared on the server under a name
// of this connection's own: shared by every run of the same text, or, for a
// statement of its own, prepared for this run alone and freed once read.
// Outside a transaction one without values goes as server_session.h
// says; inside one it runs as it is, where its BEGIN proved the session.
QSqlQuery Db::Impl::sendToPostgres(const QString& sql, const QVariantList& params, Statement statement, QString* own)
{
    const bool proven = sessionProven();
    const SessionUse use = !params.isEmpty() ? SessionUse::Prepared : proven ? SessionUse::Direct : sessionUseOf(sql);
    QSqlQuery q(connection);
    // A scan's is read forward only, a row at a time; any other the way the
    // backend reads best whole.
    q.setForwardOnly(statement == Statement::OwnStreamed || dialect().readsForwardOnly());
    if (use == SessionUse::Guarded) {
        runGuarded(sql);
        return q;
    }
    if (use == SessionUse::Direct) {
        if (!q.exec(sql))
            statementFailed(sqlStateOf(q.lastError()), q.lastError().text());
        return q;
    }
    QVariantList values;
    for (const QVariant& value : params)
        values << boundValue(value);
    const bool fresh = statement != Statement::Shared && !params.isEmpty();
    const std::optional<QString> kept = fresh ? std::nullopt : server.kept(sql);
    if (!kept) {
        const QString name = prepareAndRun(q, sql, values, proven);
        if (!fresh)
            server.keep(sql, name);
        else if (own)
            *own = name;
        return q;
    }
    if (q.exec(executeStatement(*kept, values, *connection.driver())))
        return q;
    const QSqlError error = q.lastError();
    server.drop(sql);
    // The name is this connection's alone: a session without it is another's.
    if (!proven && sqlStateOf(error) == kNoSuchStatement)
        throw SessionLent{error.text()};
    // A work table made again with other columns since the statement was
    // prepared: outside a transaction it is prepared anew and run once more.
    if (transactionDepth == 0 && scratchWrites == 0 && sqlStateOf(error) == kResultTypeChanged) {
        server.keep(sql, prepareAndRun(q, sql, values, proven));
        return q;
    }
    statementFailed(sqlStateOf(error), error.text());
}

// Inside a transaction, or a work table's writes, the BEGIN proved the
// session; before the connection has learnt its session there is nothing
// to prove it by (the open checks it next).
bool Db::Impl::sessionProven() const
{
    return transactionDepth > 0 || scratchWrites > 0 || server.process() == 0;
}

// Prepared and run in one round trip: the guard where the session needs
// proof, the statements to free, the PREPARE and its EXECUTE go as one
// text, and `q` is left on the last answer, the statement's own. Neither a
// PREPARE nor a DEALLOCATE is undone by a failure after it in the text: a
// statement prepared whose run failed is freed with the next one.
QString Db::Impl::prepareAndRun(QSqlQuery& q, const QString& sql, const QVariantList& values, bool proven)
{
    const ServerSession::FirstRun run = server.firstRun(sql, values, *connection.driver(), proven);
    const qsizetype count = run.statements.size();
    ++prepares;
    qsizetype answered = q.exec(run.statements.join(QStringLiteral("; "))) ? 1 : 0;
    while (answered > 0 && answered < count && q.nextResult())
        ++answered;
    if (answered == count) {
        server.prepared(run.name);
        return run.name;
    }
    const QSqlError error = q.lastError();
    if (!proven && failedSessionGuard(error.text()))
        throw SessionLent{error.text()};
    // Prepared, its run failed.
    if (answered == count - 1) {
        server.prepared(run.name);
        server.release(run.name);
    }
    statementFailed(sqlStateOf(error), error.text());
}

// `sql` behind the session's guard, in one round trip: where the guard
// fails it does not run.
void Db::Impl::runGuarded(const QString& sql)
{
    const ScriptAnswer answer = runPostgresScript(connection, sessionGuard(server.process()) + QStringLiteral("; ") + sql);
    if (answer.ok)
        return;
    if (failedSessionGuard(answer.detail))
        throw SessionLent{answer.detail};
    statementFailed(answer.sqlState, answer.detail);
}

void Db::Impl::statementFailed(const QString& sqlState, const QString& detail)
{
    suspect = true;
    if (transactionDepth > 0)
        transactionBroken = true;
    throw DbError(kStatementFailed, sqlState, detail);
}

// Never throws: it runs once a read is over, or while its failure goes up.
// Freed with the next prepare: no round trip of its own. Left undone (the
// connection gone), the statement goes with the session.
void Db::Impl::freeStatement(const QString& name)
{
    server.release(name);
}

void Db::Impl::forgetStatements()
{
    prepared.clear();
    server.forget();
}

template <class Send>
auto Db::Impl::refusingLentSession(const Send& send) -> decltype(send())
{
    try {
        return send();
    } catch (const SessionLent& lent) {
        endLentSession(lent.why);
    }
}

// The version probe, sent as it is: it must not reconnect by itself.
bool Db::Impl::probe()
{
    ++statements;
    QSqlQuery q(connection);
    q.setForwardOnly(true);
    const bool alive =
        connection.isOpen() && awaited(Answer::AtOnce, [&] { return q.exec(dialect().versionProbe()); });
    q.finish();
    return alive;
}

// The connection made again with the same target, asking nobody.
bool Db::Impl::reopenQuietly(Db& db)
{
    reconnecting = true;
    db.close();
    const bool reopened = db.open();
    closedByCaller = false;   // lost, not ended: the next failure tries again
    reconnecting = false;
    return reopened;
}

// After a statement failed outside a transaction: when the connection is
// gone (the server ended it, the network dropped), it is made again with
// the same target; true when it was.
bool Db::Impl::reconnectAfterFailure(Db& db)
{
    // Inside a work table's writes the tables written so far go with the
    // connection: the failure goes up.
    if (db.inTransaction() || scratchWrites > 0 || reconnecting || closedByCaller || probe())
        return false;
    const bool reopened = reopenQuietly(db);
    if (!reopened)
        qWarning("database connection lost and not reopened: %s", qPrintable(lastError));
    return reopened;
}

namespace {

// A statement the server answers at once whatever the data: the ends of a
// transaction and its savepoints.
bool answersAtOnce(const QString& sql)
{
    static const QStringList heads{QStringLiteral("BEGIN"), QStringLiteral("COMMIT"), QStringLiteral("ROLLBACK"),
                                   QStringLiteral("SAVEPOINT"), QStringLiteral("RELEASE")};
    return heads.contains(statementHead(sql));
}

// What may run again on a new connection without doing anything twice: a
// BEGIN, a read, and a read that starts with its WITH (a new entry's
// number, a report's lines) where nothing in it writes.
bool safeToRepeat(const QString& sql, const SqlDialect& dialect)
{
    static const QRegularExpression writes(QStringLiteral("\\b(INSERT|UPDATE|DELETE|MERGE)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QString head = statementHead(sql);
    return head == QLatin1String("SELECT") || sql == dialect.beginStatement()
           || (head == QLatin1String("WITH") && !writes.match(sql).hasMatch());
}

} // namespace

template <class Send>
auto Db::Impl::onceMoreAfterReconnect(Db& db, bool repeatable, const Send& send) -> decltype(send())
{
    try {
        return send();
    } catch (const DbError& e) {
        if (!reconnectAfterFailure(db))
            throw;
        qWarning("database connection reopened after: %s", qPrintable(e.logText()));
        if (!repeatable)
            throw;
        return send();
    }
}

QSqlQuery Db::Impl::sendRetrying(Db& db, const QString& sql, const QVariantList& params, Statement statement,
                                  QString* own)
{
    // Before anything is sent: such a text would end or change on the way.
    refuseUnstorableTexts(params);
    if (transactionDepth > 0)
        watch.noteStatement(sql, transactionDepth);
    watch.beforeSchemaChange(connection, target.backend, sql);
    const Answer answer = answersAtOnce(sql) ? Answer::AtOnce : Answer::OfStatement;
    QSqlQuery sent = onceMoreAfterReconnect(db, safeToRepeat(sql, dialect()), [&] {
        return refusingLentSession([&] { return awaited(answer, [&] { return send(db, sql, params, statement, own); }); });
    });
    watch.noteSent(sql);
    return sent;
}

// Several statements in one round trip, counted as the one they cost: the
// first row of the last one's answer.
QStringList Db::Impl::sendScript(const QString& script)
{
    ++statements;
    const ScriptAnswer answer = awaited(Answer::AtOnce, [&] { return runPostgresScript(connection, script); });
    suspect = !answer.ok;
    if (!answer.ok)
        throw DbError(kStatementFailed, answer.sqlState, answer.detail);
    return answer.lastRow;
}

// BEGIN, and where the server can say later what became of a transaction,
// its id in the same round trip; the id is empty where it cannot.
QString Db::Impl::beginNamingTransaction(Db& db)
{
    if (scratchWrites > 0)
        throw std::logic_error("a transaction began while a work table's commits go unflushed");
    const QString idQuery = dialect().transactionIdQuery();
    if (idQuery.isEmpty()) {
        db.exec(dialect().beginStatement());
        return {};
    }
    const QString begin = dialect().beginStatement();
    QStringList answer = onceMoreAfterReconnect(db, true, [&] {
        return sendScript(receipts ? commit_receipts::beginScript(begin, receiptSession, fatesNotKnown(), sweep())
                                   : commit_receipts::receiptlessBeginScript(begin, idQuery));
    });
    // The schema has made the receipts since the connection was made (this
    // connection made it): from this transaction on, each writes its own.
    if (!receipts && commit_receipts::readyInAnswer(answer)) {
        receipts = true;
        answer = sendScript(commit_receipts::receiptScript(receiptSession, fatesNotKnown(), sweep()));
    }
    expiredSwept = receipts;
    const commit_receipts::RunBy runBy = commit_receipts::runByOfAnswer(answer);
    refuseLentSession(runBy.process);
    refuseOlderTimeline(runBy);
    return commit_receipts::lostTransactionId(answer.value(0), runBy);
}

// A server writing on an older timeline than one seen of it (an old primary
// started again after its standby took over), or a record of them that
// cannot be read: nothing is written there, the transaction rolled back
// before it writes anything.
void Db::Impl::refuseOlderTimeline(const commit_receipts::RunBy& runBy)
{
    const TimelineJudgement judged = judgeTimeline(runBy.server, runBy.timeline);
    if (judged.verdict == TimelineJudgement::Verdict::Current)
        return;
    const bool older = judged.verdict == TimelineJudgement::Verdict::Older;
    const QString detail =
        older ? QStringLiteral("server %1 writes on timeline %2, where timeline %3 was seen of it")
                    .arg(runBy.server, runBy.timeline, judged.seen)
              : QStringLiteral("the record of the servers' timelines cannot be read (%1)").arg(judged.why);
    qWarning("%s: nothing is written there", qPrintable(detail));
    try {
        sendScript(QStringLiteral("ROLLBACK"));
    } catch (const DbError& e) {
        qWarning("rollback not sent (%s): the connection is ended", qPrintable(e.logText()));
        endSession();
    }
    throw TimelineRefusal(older ? olderTimelineMessage() : unreadTimelinesMessage(judged.why), detail);
}

// A transaction that began in another process than the connection's own: a
// pooler between has lent the connection's server session out (it was
// checked as the connection was made; the pooler's mode may have changed
// since). Nothing of it can be trusted: the transaction ends with the
// connection, and the connection made again is checked anew.
void Db::Impl::refuseLentSession(int process)
{
    if (server.process() == 0 || process == server.process())
        return;
    endLentSession(QStringLiteral("a transaction began in server process %1, the connection was made in %2")
                       .arg(process)
                       .arg(server.process()));
}

void Db::Impl::endLentSession(const QString& why)
{
    qWarning("%s: the connection's server session is not its own; connection ended", qPrintable(why));
    endSession();
    // Why the connection went, as a refused open says it: the pooler.
    lastError = kSessionNotKept + QStringLiteral(": ") + why;
    throw DbError(kStatementFailed, {}, QStringLiteral("the connection's server session is not its own"));
}

// The transaction of a work table's writes, its commit not waited on to
// reach the disk: the setting is the transaction's own, gone with it
// whatever server session it ran in. Begun in a session lent out, it ends
// the connection before anything is written.
void Db::Impl::beginScratch(Db& db)
{
    const QStringList answer = onceMoreAfterReconnect(db, true, [&] {
        return sendScript(QStringLiteral("BEGIN; SELECT set_config('synchronous_commit', 'off', true), pg_backend_pid()"));
    });
    refuseLentSession(answer.value(1).toInt());
}

// The COMMIT went out and its answer did not come back. A connection that
// still stands had the server's own answer: no. Otherwise the server is
// asked on a new connection, once its session that sent the COMMIT is
// ended, what became of the transaction: committed, and the commit stands
// as if answered; aborted, and the failure stands. While the server cannot
// be reached, or that session will not end, nobody can say:
// CommitOutcomeUnknown, at once (the window tells so and asks again later).
void Db::Impl::settleUnansweredCommit(Db& db, const DbError& lost)
{
    const QString id = std::exchange(transactionId, QString());
    if (probe())
        throw lost;
    qWarning("the answer to COMMIT was lost (%s); asking the server about transaction %s", qPrintable(lost.logText()),
             qPrintable(id));
    db.close();
    closedByCaller = false;
    if (reopenQuietly(db)) {
        const CommitFate fate = askTransactionStatus(id).value_or(CommitFate::NotKnown);
        if (fate == CommitFate::Committed) {
            qWarning("transaction %s was committed", qPrintable(id));
            lastCommitHereOnly = storedHereOnly.contains(id);
            return;
        }
        if (fate == CommitFate::Aborted)
            throw lost;
    }
    qWarning("what became of transaction %s is not known", qPrintable(id));
    unsettledCommits.insert(id, CommitFate::NotKnown);
    throw CommitOutcomeUnknown(lost, id);
}

// A result that broke off while its rows were read.
void Db::Impl::failedWhileReading(Db& db, const QSqlQuery& q)
{
    suspect = true;
    if (db.inTransaction())
        transactionBroken = true;
    throw DbError(kStatementFailed, sqlStateOf(q.lastError()), q.lastError().text());
}

QSqlQuery Db::exec(const QString& sql, const QVariantList& params)
{
    return d_->sendRetrying(*this, sql, params, Impl::Statement::Shared);
}

void Db::scan(const QString& sql, const QVariantList& params, const std::function<void(const QSqlQuery&)>& row)
{
    QString own;
    QSqlQuery q = d_->sendRetrying(*this, sql, params, Impl::Statement::OwnStreamed, &own);
    const auto freed = qScopeGuard([&] {
        q.finish();
        d_->freeStatement(own);
    });
    // Rows come a few at a time: each wait for the next is bounded as a
    // statement's answer is (shown to nobody: `row` may be a window's).
    const int socket = backend() == Backend::PostgreSQL ? postgresSocket(d_->connection) : -1;
    AnswerWatch watch(socket, d_->answerBoundMs(Impl::Answer::OfStatement));
    while (q.next()) {
        row(q);
        watch.renew();
    }
    if (q.lastError().isValid())
        d_->failedWhileReading(*this, q);
    q.finish();
}

// Every row of a statement that has run, and its column names.
Rows Db::Impl::readWhole(Db& db, QSqlQuery& q)
{
    QStringList columns;
    // PostgreSQL's driver looks up the table of every column of a
    // scrollable result (one pg_class query per table and connection) to
    // fill a field's table name; asked as forward-only it leaves it out.
    // Only the names are read here, and the rows are already in memory.
    const bool forwardOnly = q.isForwardOnly();
    q.setForwardOnly(true);
    const QSqlRecord record = q.record();
    q.setForwardOnly(forwardOnly);
    for (int i = 0; i < record.count(); ++i)
        columns << record.fieldName(i);
    std::vector<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        row.reserve(columns.size());
        for (int i = 0; i < columns.size(); ++i)
            row << q.value(i);
        rows.push_back(std::move(row));
    }
    if (q.lastError().isValid())
        failedWhileReading(db, q);
    q.finish();
    return Rows(columns, std::move(rows));
}

Rows Db::query(const QString& sql, const QVariantList& params)
{
    QSqlQuery q = exec(sql, params);
    return d_->readWhole(*this, q);
}

Rows Db::queryPlannedForValues(const QString& sql, const QVariantList& params)
{
    QString own;
    QSqlQuery q = d_->sendRetrying(*this, sql, params, Impl::Statement::Own, &own);
    const auto freed = qScopeGuard([&] { d_->freeStatement(own); });
    return d_->readWhole(*this, q);
}

QVariant Db::scalar(const QString& sql, const QVariantList& params)
{
    const Rows rows = query(sql, params);
    if (rows.isEmpty() || rows.columnCount() == 0)
        return {};
    return rows.at(0, 0);
}

void Db::execScript(const QString& script, const std::function<bool(const QString& statement)>& own)
{
    QString expanded = script;
    expanded.replace(QStringLiteral("@IDENTITY@"), dialect().identityColumn());
    expanded.replace(QStringLiteral("@NULLS_FIRST@"), dialect().nullsFirst());
    // A line break among them would end a comment: a script names them in
    // its statements only.
    expanded.replace(QStringLiteral("@BLANKS@"), blanksLiteral());
    for (const QString& statement : splitStatements(expanded))
        if (!own || !own(statement))
            exec(statement);
}

bool Db::ensureConnection(Reopen how)
{
    if (how == Reopen::Interactive && isOpen() && !d_->suspect)
        return true;
    if (d_->probe()) {
        d_->suspect = false;
        return true;
    }
    d_->suspect = true;
    if (inTransaction())
        return false;
    if (how == Reopen::Interactive)
        reopen();
    else
        d_->reopenQuietly(*this);
    return false;
}

bool Db::reopen()
{
    if (inTransaction())
        return false;
    if (d_->reopenHandler)
        return d_->reopenHandler(*this);
    close();
    return open();
}

void Db::syncServerClock()
{
    if (const std::optional<qint64> offset = dialect().serverClockOffsetMs(*this))
        d_->serverOffsetMs = *offset;
}

QDateTime Db::serverNow() const
{
    return QDateTime::currentDateTime().addMSecs(d_->serverOffsetMs);
}

qint64 Db::serverOffsetSeconds() const
{
    return d_->serverOffsetMs / 1000;
}

void Db::lockRow(const QString& table, const QString& keyColumn, const QVariant& key)
{
    if (dialect().writeLockTakenAtBegin())
        return;
    query(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(checkedIdentifier(table), checkedIdentifier(keyColumn)) +
              dialect().forUpdateClause(),
          {key});
}

void Db::lockDocument(const QString& table, const QString& number)
{
    if (dialect().writeLockTakenAtBegin())
        return;
    query(dialect().namedLockQuery(), {checkedIdentifier(table), number.trimmed()});
}

void Db::lockDocuments(const QString& table, const QStringList& numbers)
{
    if (dialect().writeLockTakenAtBegin() || numbers.isEmpty())
        return;
    QVariantList params{checkedIdentifier(table)};
    for (const QString& number : numbers)
        params << number.trimmed();
    query(dialect().namedLocksQuery(int(numbers.size())), params);
}

void Db::lockNumber(int key)
{
    if (dialect().writeLockTakenAtBegin())
        return;
    query(dialect().numberedLockQuery(key));
}

QString Db::lockingClause() const
{
    return dialect().forUpdateClause();
}

QString Db::ownNameTag() const
{
    return backend() == Backend::PostgreSQL ? d_->server.tag() : QString();
}

bool Db::tableExists(const QString& table)
{
    return dialect().tableExists(*this, table);
}

QString Db::checkedIdentifier(const QString& name)
{
    if (name.isEmpty())
        throw DbError(QStringLiteral("空的表名或列名"));
    for (const QChar c : name)
        if (!c.isLetterOrNumber() && c != u'_')
            throw DbError(QStringLiteral("不允许的表名或列名：%1").arg(name));
    return name;
}

void Db::Impl::begin(Db& db)
{
    Impl& d = *db.d_;
    if (d.transactionDepth == 0) {
        d.lastCommitHereOnly = false;
        d.leaveStandby(db);
        if (d.onStandby && db.isOpen())
            throw DbError(kStatementFailed, kReadOnlyState,
                          QStringLiteral("the server is in recovery (a standby): it takes no writes"));
        d.transactionBroken = false;
        d.commitChecks.clear();
        d.marked.clear();
        d.watch.begin();
        // Bounded as every call to the server is: a frozen server must not
        // hold a test's BEGIN before it is even sent.
        if (declaredAnswer() == OnUnmarkedWrite::Refuse)
            d.awaited(Impl::Answer::AtOnce, [&d] { d.watch.learnKeysIfConnected(d.connection, d.target.backend); });
        d.transactionId = d.beginNamingTransaction(db);
    } else {
        db.exec(QStringLiteral("SAVEPOINT sp%1").arg(d.transactionDepth));
    }
    ++d.transactionDepth;
}

// The keys the written rows name, against the keys each check was marked with.
void Db::Impl::verifyMarkedKeys()
{
    std::map<QString, QSet<QString>> keys;
    for (const auto& [name, pending] : commitChecks)
        keys[name] = pending.keys;
    watch.verifyKeys(connection, keys);
}

void Db::Impl::runCommitChecks(Db& db, KeepMarks keep)
{
    runningCommitChecks = true;
    const auto done = qScopeGuard([this] { runningCommitChecks = false; });
    for (auto& [name, pending] : commitChecks) {
        QStringList keys(pending.keys.begin(), pending.keys.end());
        keys.sort();
        watch.checkRuns(name);
        pending.check(db, keys);
        watch.checkRan();
    }
    if (keep == KeepMarks::No)
        commitChecks.clear();
}

namespace {
QAtomicInteger<qint64> commitsGoneOut;
} // namespace

qint64 commitsSent()
{
    return commitsGoneOut.loadRelaxed();
}

void Db::Impl::commit(Db& db)
{
    Impl& d = *db.d_;
    if (d.transactionDepth == 1 && !d.transactionBroken) {
        d.watch.verify(d.marked);
        d.awaited(Impl::Answer::AtOnce, [&d] { d.verifyMarkedKeys(); });
        d.runCommitChecks(db);
    }
    d.finishPrepared();
    if (d.transactionBroken)
        throw DbError(QStringLiteral("事务中有语句失败，已回滚"));
    if (d.transactionDepth > 1) {
        db.exec(QStringLiteral("RELEASE SAVEPOINT sp%1").arg(d.transactionDepth - 1));
        --d.transactionDepth;
        return;
    }
    ++commitsGoneOut;
    d.commitOut = true;
    const auto settled = qScopeGuard([&d] { d.commitOut = false; });
    try {
        db.exec(QStringLiteral("COMMIT"));
    } catch (const DbError& e) {
        if (d.transactionId.isEmpty())
            throw;
        // Sent, so over on the server one way or the other: nothing is left
        // to roll back here.
        d.transactionDepth = 0;
        d.transactionBroken = false;
        d.settleUnansweredCommit(db, e);
    }
    d.transactionDepth = 0;
    d.transactionId.clear();
    d.marked.clear();
    d.watch.clear();
}

void Db::Impl::rollback(Db& db)
{
    Impl& d = *db.d_;
    d.finishPrepared();
    const int depth = d.transactionDepth;
    d.transactionDepth = depth - 1;
    QSqlQuery q(d.connection);
    // Never throws (it runs while a failure goes up): a call refused or
    // given up leaves the transaction to the server, which ends it with
    // the connection.
    try {
        rollbackOnServer(d, q, depth);
    } catch (const std::exception& e) {
        qWarning("rollback not sent: %s", e.what());
    }
}

void Db::Impl::rollbackOnServer(Impl& d, QSqlQuery& q, int depth)
{
    if (depth == 1) {
        ++d.statements;
        d.commitChecks.clear();
        d.marked.clear();
        d.watch.clear();
        d.transactionBroken = false;
        d.transactionId.clear();
        d.awaited(Answer::AtOnce, [&q] { return q.exec(QStringLiteral("ROLLBACK")); });
    } else if (!d.transactionBroken) {
        d.statements += 2;
        d.awaited(Answer::AtOnce, [&] {
            q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT sp%1").arg(depth - 1));
            q.exec(QStringLiteral("RELEASE SAVEPOINT sp%1").arg(depth - 1));
        });
    }
    if (depth > 1)
        d.watch.forgetFrom(depth);
}

Transaction::Transaction(Db& db)
    : db_(db)
{
    Db::Impl::begin(db_);
    depth_ = db_.d_->transactionDepth;
}

Transaction::~Transaction()
{
    if (!done_ && db_.d_->transactionDepth == depth_)
        Db::Impl::rollback(db_);
}

void Transaction::commit()
{
    if (done_)
        return;
    try {
        Db::Impl::commit(db_);
    } catch (...) {
        // A COMMIT that went out has ended the transaction already.
        if (db_.d_->transactionDepth == depth_)
            Db::Impl::rollback(db_);
        done_ = true;
        throw;
    }
    done_ = true;
}

void runInTransaction(Db& db, const std::function<void()>& work)
{
    if (db.inTransaction()) {
        Transaction nested(db);
        work();
        nested.commit();
        return;
    }
    constexpr int kTries = 5;
    for (int attempt = 1;; ++attempt) {
        try {
            Transaction transaction(db);
            work();
            transaction.commit();
            return;
        } catch (const DbError& e) {
            if (!e.isRetryable())
                throw;
            qWarning("transaction retried (%d of %d): %s", attempt, kTries, qPrintable(e.logText()));
            if (attempt == kTries)
                throw DbError(kDatabaseBusy, e.sqlState());
            // A short random pause lets the other transaction finish first.
            QThread::msleep(QRandomGenerator::global()->bounded(5, 20 * attempt));
        }
    }
}

namespace {

// The keyword as it would be bound by itself (trimmedText): within the
// pattern its ends are the pattern's insides, which no bind trims.
QString escapeLike(const QString& keyword)
{
    QString escaped;
    for (const QChar c : trimmedText(keyword)) {
        if (c == u'%' || c == u'_' || c == u'!')
            escaped += u'!';
        escaped += c;
    }
    return escaped;
}

} // namespace

QString likeContains(const QString& keyword)
{
    return u'%' + escapeLike(keyword) + u'%';
}

QString likeStartsWith(const QString& keyword)
{
    return escapeLike(keyword) + u'%';
}

QString placeholders(qsizetype count)
{
    return QStringList(count, QStringLiteral("?")).join(u',');
}

std::pair<QString, QVariantList> oneOfValues(const QString& column, const QVariantList& values)
{
    QVariantList bound;
    bool none = false;
    for (const QVariant& value : values) {
        if (value.isNull())
            none = true;
        else
            bound << value;
    }
    QStringList either;
    if (!bound.isEmpty())
        either << QStringLiteral("%1 IN (%2)").arg(column, placeholders(bound.size()));
    if (none)
        either << QStringLiteral("%1 IS NULL").arg(column);
    return {either.join(QStringLiteral(" OR ")), bound};
}

} // namespace platform
