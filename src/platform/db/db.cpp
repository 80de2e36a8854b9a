#include "platform/db/db.h"
#include "platform/db/answer_watch.h"
#include "platform/db/commit_receipts.h"
#include "platform/db/timelines_seen.h"
#include "platform/db/commits_sent.h"
#include "platform/db/connection_failure.h"
#include "platform/db/pg_driver.h"
#include "platform/db/pg_text.h"
#include "platform/db/postgres_dialect.h"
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

// One statement of a round trip to PostgreSQL, as it is: its values
// bound, its '?' numbered.
PgStep runStep(const QString& text, const QVariantList& values = {})
{
    PgStep step{PgStep::Kind::Run, {}, numberedPlaceholders(text).toUtf8(), {}};
    for (const QVariant& value : values)
        step.values.push_back(pgText(value));
    return step;
}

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

// The SQLSTATE of a failed statement: the program's PostgreSQL driver gives
// it as the native code; a text may carry it as "(40P01)"; SQLite has none.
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
    QSqlQuery send(Db& db, const QString& sql, const QVariantList& params, Statement statement = Statement::Shared);
    QSqlQuery sendRetrying(Db& db, const QString& sql, const QVariantList& params, Statement statement);
    QSqlQuery sendToPostgres(const QString& sql, const QVariantList& params, Statement statement);
    bool sessionProven() const;
    // One statement as the server session takes it (server_session.h).
    struct Planned {
        enum class How {
            Direct,    // as it is, no values
            Guarded,   // as it is, behind the session's guard
            Kept,      // by the name it is kept prepared under
            Fresh,     // prepared under a new name, then run by it
            Own,       // prepared for this run alone (the unnamed statement)
        };
        QString text;   // lists folded, '?' still
        QVariantList values;
        How how = How::Direct;
        QString name;
    };
    Planned plan(const QString& sql, const QVariantList& params, Statement statement, bool proven);
    // Where the session's guard goes in front: where a statement needs the
    // session proven, always, or never (what is sent proves it itself).
    enum class Guard { WhereNeeded, Always, None };
    std::vector<std::shared_ptr<PgRows>> roundTrip(const std::vector<Planned>& planned, bool proven, Guard guard,
                                                   bool streamLast);
    void forgetStatements();
    [[noreturn]] void statementFailed(const QString& sqlState, const QString& detail);
    template <class Send>
    auto refusingLentSession(const Send& send) -> decltype(send());
    template <class Send>
    auto onceMoreAfterReconnect(Db& db, bool repeatable, const Send& send) -> decltype(send());
    QStringList sendTogether(const std::vector<commit_receipts::Step>& steps);
    QString beginNamingTransaction(Db& db);
    void refuseOlderTimeline(const commit_receipts::RunBy& runBy);
    void refuseLentSession(int process);
    [[noreturn]] void endLentSession(const QString& why);
    void endScratch(Db& db, bool commit);
    // A work table's writes held (ScratchWrites): its BEGIN, its statements
    // whose answer nobody reads, its COMMIT, to go in one round trip with
    // the next statement the connection sends. `scratchAt`: where the open
    // one's BEGIN stands among them; `scratchSent`: it went already (a read
    // took it), the transaction open on the server.
    struct Held {
        QString sql;
        QVariantList params;
    };
    std::vector<Held> held;
    size_t scratchAt = 0;
    bool scratchSent = false;
    // What was held met a link lost before any of it was answered: held
    // again, to go whole on the connection made again.
    bool scratchResend = false;
    static bool holdsUntilRead(const QString& sql);
    std::vector<std::shared_ptr<PgRows>> sendHeld(const std::optional<Held>& next, Statement statement);
    void sendHeldAlone();
    void dropHeld();
    bool connectToServer();
    QString refusedLogin() const;
    QString firstStatementsFailed(const DbError& e) const;
    QString sessionNotKept();
    QString proveSession(PgConnection& second);
    void leaveStandby(Db& db);
    void settleUnansweredCommit(Db& db, const DbError& lost);
    void failedWhileReading(Db& db, const QSqlQuery& q);
    Rows readWhole(Db& db, QSqlQuery& q);
    bool probe();
    bool reopenQuietly(Db& db);
    bool reconnectAfterFailure(Db& db, bool resend = false);
    void runClosingStatements();

    static void begin(Db& db);
    static void commit(Db& db);
    static void rollback(Db& db);
    static void rollbackOnServer(Impl& d, QSqlQuery& q, int depth);

    DbTarget target;
    QString connectionName;
    QSqlDatabase connection;
    // On PostgreSQL, the connection's own driver (owned by `connection`).
    PgDriver* pgDriver = nullptr;
    PgConnection& pg() { return pgDriver->connection(); }
    // Statements with values are prepared once per connection and reused: a
    // save of a hundred lines runs the same few statements a hundred times.
    // SQLite keeps them in the driver (here); PostgreSQL in the server
    // session, by names of this connection's own (server_session.h).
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
    // The last call awaited was cut short, past its bound or given up (by
    // the user: answerGivenUp).
    bool answerCutShort = false;
    bool answerGivenUp = false;
    // The connection is being made: its first statements are answered at
    // once, or it is not made.
    bool opening = false;
    // The outermost transaction's COMMIT has gone out and what became of it
    // is not settled yet: no wait meanwhile can be given up (ServerWait).
    bool commitOut = false;
    // The user gave up a wait, and the program has not yet let him act
    // again: a later wait of the same action is given up as it would be
    // shown (a stalled link would keep him pressing 放弃等待 for each).
    std::shared_ptr<std::atomic<bool>> givenUp = std::make_shared<std::atomic<bool>>(false);
    enum class Answer { Login, AtOnce, OfStatement };
    qint64 answerBoundMs(Answer answer) const;
    // `on`: the connection it waits on, where not the program's own (a
    // second one made to prove the session).
    template <class Call>
    auto awaited(Answer answer, const Call& call, PgConnection* on = nullptr) -> decltype(call());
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
    if (answer == Answer::Login)
        return waits.loginMs;
    if (answer == Answer::AtOnce || opening)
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
auto Db::Impl::awaited(Answer answer, const Call& call, PgConnection* on) -> decltype(call())
{
    if (target.backend != Backend::PostgreSQL)
        return call();
    if (awaiting)
        throw DbError(kStatementFailed, {},
                      QStringLiteral("the connection still waits for the server's answer to another call"));
    awaiting = true;
    const auto over = qScopeGuard([this] { awaiting = false; });
    PgConnection& waitedOn = on ? *on : pg();
    AnswerWatch watch(answerBoundMs(answer));
    AnswerWatch* const before = waitedOn.watch();
    waitedOn.setWatch(&watch);
    const auto noted = qScopeGuard([&] {
        waitedOn.setWatch(before);
        answerCutShort = watch.ended();
        answerGivenUp = watch.givenUp();
    });
    if (!waitHost || !onMainThread())
        return call();
    QElapsedTimer since;
    since.start();
    std::future<decltype(call())> pending = std::async(std::launch::async, call);
    if (pending.wait_for(std::chrono::milliseconds(waits.noticeMs)) != std::future_status::ready) {
        if (*givenUp && !commitOut) {
            watch.giveUp();
        } else {
            ShownWait<decltype(call())> shown(pending, watch, since, !commitOut, *givenUp);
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
    connection = dialect().addConnection(connectionName, target);
    pgDriver = dynamic_cast<PgDriver*>(connection.driver());
}

// The connection's server session is not to be trusted any more: closed,
// to be made again by the next statement.
void Db::Impl::endSession()
{
    forgetStatements();
    dropHeld();
    connection.close();
    suspect = true;
}

void Db::Impl::dropHeld()
{
    held.clear();
    scratchAt = 0;
    scratchSent = false;
    scratchResend = false;
}

// Qt keeps a named connection until it is removed, and removes it only once
// no handle to it is left.
void Db::Impl::release()
{
    forgetStatements();
    connection.close();
    connection = QSqlDatabase();
    pgDriver = nullptr;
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
// Its BEGIN is held with what it writes.
Db::ScratchWrites::ScratchWrites(Db& db)
    : db_(db), active_(!db.inTransaction()), unwinding_(std::uncaught_exceptions())
{
    if (!active_)
        return;
    Impl& d = *db_.d_;
    if (d.scratchWrites == 0 && db_.backend() == Backend::PostgreSQL) {
        d.scratchAt = d.held.size();
        d.scratchSent = false;
        d.held.push_back({QStringLiteral("BEGIN"), {}});
        d.held.push_back({QStringLiteral("SELECT set_config('synchronous_commit', 'off', true)"), {}});
    }
    ++d.scratchWrites;
}

Db::ScratchWrites::~ScratchWrites()
{
    if (!active_)
        return;
    Impl& d = *db_.d_;
    const auto ended = qScopeGuard([&d] { --d.scratchWrites; });
    if (d.scratchWrites > 1 || db_.backend() != Backend::PostgreSQL)
        return;
    // Left by an error, what was written goes with the transaction.
    const bool failed = std::uncaught_exceptions() > unwinding_;
    try {
        d.endScratch(db_, !failed);
    } catch (const DbError& e) {
        // The tables it wrote went with it: the session is not to be trusted.
        qWarning("the work table's writes not ended, connection closed: %s", qPrintable(e.logText()));
        d.endSession();
    }
}

// Nothing of it sent yet: its COMMIT is held with the rest, to go with the
// next statement; left by an error, nothing of it goes. Sent in part (a
// read took what was held before it), the transaction is open on the
// server: what is held and the COMMIT (or the ROLLBACK) go now, leaving
// nothing open.
void Db::Impl::endScratch(Db& db, bool commit)
{
    if (!scratchSent) {
        if (commit)
            held.push_back({QStringLiteral("COMMIT"), {}});
        else
            held.resize(std::min(held.size(), scratchAt));
        return;
    }
    scratchSent = false;
    if (!commit)
        held.resize(std::min(held.size(), scratchAt));
    if (!db.isOpen()) {
        dropHeld();
        return;
    }
    db.exec(commit ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
}

qint64 Db::statementCount() const
{
    return d_->statements;
}

qint64 Db::prepareCount() const
{
    return d_->prepares;
}

void Db::keepEveryStatement()
{
    d_->server.keepEvery();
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
    // A connection of its own: names no earlier one of this program gave.
    d_->server.renew();
    if (d_->pgDriver)
        d_->pgDriver->setNamePrefix((QStringLiteral("quarrow_") + d_->server.tag() + u'_').toUtf8());
    d_->onStandby = false;
    // What the last connection learnt of its database is not this one's:
    // a new database's first transaction (the collation's, below) writes
    // no receipt where the schema has no table for it yet.
    d_->receipts = false;
    d_->expiredSwept = false;
    if (!d_->connectToServer()) {
        d_->lastError = d_->refusedLogin();
        return false;
    }
    d_->lastError.clear();
    d_->suspect = false;
    d_->closedByCaller = false;
    if (backend() == Backend::PostgreSQL) {
        // Told by the server as the connection was made: no round trip. A
        // pooler that lets the login in without a server behind it may tell
        // none.
        const int version = d_->pg().serverVersion();
        if (version == 0) {
            d_->lastError = kEndedAsMade;
            d_->connection.close();
            return false;
        }
        if (version < kLowestPostgres) {
            d_->lastError = QStringLiteral("%1: the server is %2, the program needs %3 or later")
                                .arg(kServerTooOld)
                                .arg(version)
                                .arg(kLowestPostgres);
            d_->connection.close();
            return false;
        }
    }
    // Its first statements are answered at once, or the connection is not
    // made: a pooler may let the login in and then hold them.
    d_->opening = true;
    const auto opened = qScopeGuard([this] { d_->opening = false; });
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
            if (const QString refused = d_->onStandby ? QString() : d_->sessionNotKept(); !refused.isEmpty()) {
                d_->lastError = refused;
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
        d_->lastError = d_->firstStatementsFailed(e);
        d_->connection.close();
        return false;
    }
    d_->opening = false;
    d_->askAfterUnsettledCommits();
    return true;
}

// Each server of the host line in turn: first the one that takes writes,
// then, none answering so, whichever answers (a standby, to read from). A
// server that did not answer within the bound is not tried again, and once
// the user gives up none is.
bool Db::Impl::connectToServer()
{
    if (target.backend != Backend::PostgreSQL)
        return connection.open();
    const QStringList hosts = hostsOf(target);
    const std::vector<ServerRole> roles =
        hosts.size() > 1 ? std::vector{ServerRole::Primary, ServerRole::Any} : std::vector{ServerRole::Any};
    QSet<QString> silent;
    for (const ServerRole role : roles) {
        for (const QString& host : hosts) {
            if (silent.contains(host))
                continue;
            if (awaited(Answer::Login, [&] { return pg().connect(postgresConnectParameters(target, host, role)); }))
                return true;
            if (answerGivenUp)
                return false;
            if (answerCutShort)
                silent.insert(host);
        }
        if (role == ServerRole::Primary)
            qWarning("no server of %s takes writes now: %s", qPrintable(target.host), qPrintable(pg().error()));
    }
    return false;
}

// Why the connection was not made, as connection_failure.h reads it.
QString Db::Impl::refusedLogin() const
{
    if (target.backend != Backend::PostgreSQL)
        return connection.lastError().text();
    const QString said = pgDriver->connection().error();
    return answerCutShort ? kLoginNotAnswered + QStringLiteral(": ") + said : said;
}

// Let in, and its first statements not answered within the bound (a pooler
// queueing them for a server process), or the link ended before they were
// (the pooler's words, where it said any, tell why).
QString Db::Impl::firstStatementsFailed(const DbError& e) const
{
    if (answerCutShort)
        return kFirstStatementsHeld + QStringLiteral(": ") + e.logText();
    if (target.backend == Backend::PostgreSQL && !pgDriver->connection().isOpen())
        return kEndedAsMade + QStringLiteral(": ") + e.logText();
    return e.logText();
}

// Whether the server session the connection was made in is its own for as
// long as it lasts, as the program needs it: its prepared statements, its
// work tables and its settings live there, and its transactions are asked
// after by that session. Empty when it is; why not (lastError) when a
// pooler between hands it to other connections between two transactions
// or statements (transaction or statement mode), or when it could not be
// judged (the second connection that proves it refused or held, told as
// what it met: a pooler full or queueing it).
//
// A connection straight to the server was told the server's own process
// as it was made. Behind a pooler (which tells one of its own making) a
// second connection to the same host proves it (proveSession), under the
// same bounds as the first.
QString Db::Impl::sessionNotKept()
{
    if (server.process() != 0 && server.process() == pg().serverProcess())
        return {};
    DbTarget sameHost = target;
    const QString host = pg().host();
    if (const int port = pg().port(); port > 0)
        sameHost.port = port;
    PgConnection second;
    const bool made = awaited(
        Answer::Login, [&] { return second.connect(postgresConnectParameters(sameHost, host, ServerRole::Any)); },
        &second);
    if (!made)
        return answerCutShort ? kLoginNotAnswered + QStringLiteral(": ") + second.error() : second.error();
    // The listen, the notice, the wait and the end of the listen.
    statements += 4;
    return proveSession(second);
}

// `second` (another connection to the same host) proves the connection's
// session its own: the connection listens on a channel of its own name and
// `second` notifies it, while the connection sends nothing: a notice
// reaches a client only through a server process linked to it. A pooler
// that keeps a process per client forwards it at once; one that lends
// processes between transactions or statements has none linked to an idle
// client, and the process that listens either drops out of the pool (its
// notice unasked for) or hands the notice to whichever client holds it
// then. However busy the pool, the notice never comes by chance. Each step
// is bounded as a statement answered at once; held past that (a pooler
// queueing it), the open is told so.
QString Db::Impl::proveSession(PgConnection& second)
{
    const int pid = server.process();
    const QByteArray channel = server.newName().toUtf8();
    QString why;
    // The server process the last of `steps` ran in, as its first column says.
    const auto ranIn = [&](PgConnection& on, const std::vector<QByteArray>& texts) -> std::optional<int> {
        std::vector<PgStep> steps;
        for (const QByteArray& text : texts)
            steps.push_back({PgStep::Kind::Run, {}, text, {}});
        const std::optional<std::vector<PgAnswer>> answers = awaited(Answer::AtOnce, [&] { return on.run(steps); }, &on);
        if (!answers) {
            why = on.error();
            return std::nullopt;
        }
        for (const PgAnswer& answer : *answers)
            if (answer.status == PgAnswer::Status::Failed) {
                why = answer.message;
                return std::nullopt;
            }
        const PgAnswer& last = answers->back();
        if (!last.rows || last.rows->rowCount() == 0) {
            why = QStringLiteral("no row");
            return std::nullopt;
        }
        return QByteArray(last.rows->text(0, 0)).toInt();
    };
    const auto notKept = [](const QString& what) { return kSessionNotKept + QStringLiteral(": ") + what; };
    const auto held = [&](const QString& what) { return kFirstStatementsHeld + QStringLiteral(": ") + what + why; };
    // A step of the connection's own: still in the process it was made in.
    const auto ownStep = [&](const QByteArray& statement, const QString& what) -> QString {
        const std::optional<int> ran = ranIn(pg(), {statement, "SELECT pg_backend_pid()"});
        if (!ran)
            return answerCutShort ? held(what + QStringLiteral(": ")) : notKept(what + QStringLiteral(": ") + why);
        if (*ran != pid)
            return notKept(QStringLiteral("made in server process %1, this connection then ran in %2").arg(pid).arg(*ran));
        return {};
    };
    if (const QString problem = ownStep("LISTEN " + channel, QStringLiteral("the session's channel not opened"));
        !problem.isEmpty())
        return problem;
    const std::optional<int> notifying = ranIn(second, {"SELECT pg_backend_pid(), pg_notify('" + channel + "', '')"});
    if (!notifying) {
        if (answerCutShort)
            return held(QStringLiteral("a second connection let in to prove the session, its statement not answered: "));
        // Ended by what is in front of the server (a pooler giving up its
        // wait): told by what it said.
        if (!second.isOpen())
            return why;
        return notKept(QStringLiteral("a second connection could not notify: ") + why);
    }
    if (*notifying == pid)
        return notKept(QStringLiteral("a second connection ran in server process %1, where this connection was made").arg(pid));
    const int noticeMs = waits.sessionNoticeMs;
    if (!awaited(Answer::AtOnce, [&] { return pg().awaitNotice(channel, noticeMs); })) {
        if (answerCutShort)
            return held(QStringLiteral("the session's notice not awaited: "));
        return notKept(QStringLiteral("no notice reached the connection through its server process %1 within %2 ms")
                           .arg(pid)
                           .arg(noticeMs));
    }
    return ownStep("UNLISTEN " + channel, QStringLiteral("the session's channel not closed"));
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
        QSqlQuery q = awaited(Answer::AtOnce, [&] { return sendToPostgres(sql, params, Statement::Shared); });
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
    for (const QString& statement : dialect().sessionClosing()) {
        QSqlQuery q(connection);
        if (!q.exec(statement)) {
            qWarning("closing the database: %s", qPrintable(q.lastError().text()));
            return;
        }
    }
    // Only on a connection that answers and takes writes: one being made
    // again is gone, a standby's refuses. In one round trip, bounded as a
    // statement answered at once.
    if (!receipts || !fatesNotKnown().isEmpty() || suspect || reconnecting || onStandby)
        return;
    std::vector<PgStep> steps;
    for (const commit_receipts::Step& step : commit_receipts::closingSteps(receiptSession))
        steps.push_back(runStep(step.sql, QVariantList(step.values.begin(), step.values.end())));
    AnswerWatch watch(waits.controlAnswerMs);
    pg().setWatch(&watch);
    const auto unwatched = qScopeGuard([this] { pg().setWatch(nullptr); });
    const std::optional<std::vector<PgAnswer>> answers = pg().run(steps);
    if (!answers)
        qWarning("closing the database: %s", qPrintable(pg().error()));
    else
        for (const PgAnswer& answer : *answers)
            if (answer.status == PgAnswer::Status::Failed)
                qWarning("closing the database: %s", qPrintable(answer.message));
}

void Db::close()
{
    // A work table's writes held go with the session; being made again, the
    // connection sends them anew where none of them was answered.
    if (!d_->reconnecting)
        d_->dropHeld();
    d_->runClosingStatements();
    d_->closedByCaller = true;
    d_->forgetStatements();
    d_->connection.close();
    d_->transactionDepth = 0;
    d_->transactionBroken = false;
    d_->transactionId.clear();
}

// A connection the client library found gone (a statement failed on a
// dropped or timed-out link) is no open one.
bool Db::isOpen() const
{
    return d_->connection.isOpen();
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

QSqlQuery Db::Impl::send(Db& db, const QString& sql, const QVariantList& params, Statement statement)
{
    ++statements;
    if (target.backend == Backend::PostgreSQL) {
        QSqlQuery sent = sendToPostgres(sql, params, statement);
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
// of this connection's own, shared by every run of the same text; a
// statement of its own is prepared for this run alone (the server's
// unnamed statement: nothing is left to free). Outside a transaction one
// without values goes as server_session.h says; inside one it runs as it
// is, where its BEGIN proved the session. A work table made again with
// other columns since a read of it was prepared: outside a transaction
// the read is prepared anew and run once more.
QSqlQuery Db::Impl::sendToPostgres(const QString& sql, const QVariantList& params, Statement statement)
{
    // A connection being made again meanwhile sends its own statements.
    const bool holding = !opening && !reconnecting;
    if (holding && scratchWrites > 0 && statement == Statement::Shared && holdsUntilRead(sql)) {
        held.push_back({sql, params});
        return QSqlQuery(pgDriver->createResult());
    }
    if (holding && !held.empty())
        return QSqlQuery(pgDriver->resultOf(sendHeld(Held{sql, params}, statement).back(), sql));
    const bool proven = sessionProven();
    const bool streamed = statement == Statement::OwnStreamed;
    const Guard guard = proven ? Guard::None : Guard::WhereNeeded;
    std::vector<std::shared_ptr<PgRows>> rows;
    try {
        rows = roundTrip({plan(sql, params, statement, proven)}, proven, guard, streamed);
    } catch (const DbError& e) {
        if (e.sqlState() != kResultTypeChanged || transactionDepth > 0 || scratchWrites > 0)
            throw;
        rows = roundTrip({plan(sql, params, statement, proven)}, proven, guard, streamed);
    }
    return QSqlQuery(pgDriver->resultOf(rows.front(), sql));
}

// A work table's statement whose answer nobody reads: a DROP, a CREATE
// (of a table or its index), an INSERT, UPDATE or DELETE that returns
// nothing.
bool Db::Impl::holdsUntilRead(const QString& sql)
{
    static const QStringList definitions{QStringLiteral("CREATE"), QStringLiteral("DROP"), QStringLiteral("ALTER"),
                                         QStringLiteral("TRUNCATE")};
    static const QStringList writes{QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE")};
    static const QRegularExpression returning(QStringLiteral("\\bRETURNING\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QString head = statementHead(sql);
    return definitions.contains(head) || (writes.contains(head) && !returning.match(sql).hasMatch());
}

// What is held, and `next` (a statement of any kind) after it, in one round
// trip; the rows of each. The session's guard goes in front where a BEGIN
// is the first held (nothing is written in a session not the connection's
// own). A write held that fails is told by the statement it went with,
// which does not run, and the transaction it was in ends there. Where the
// link is lost before any of it was answered, what was held is held again,
// to go whole on the connection made again (onceMoreAfterReconnect): the
// tables it wrote, if any, went with the old session.
std::vector<std::shared_ptr<PgRows>> Db::Impl::sendHeld(const std::optional<Held>& next, Statement statement)
{
    std::vector<Held> sent = std::exchange(held, {});
    const bool begins = !sent.empty() && statementHead(sent.front().sql) == QLatin1String("BEGIN");
    const size_t openAt = scratchAt;
    const bool open = scratchWrites > 0 && !scratchSent;
    scratchAt = 0;
    std::vector<Planned> planned;
    for (const Held& statement : sent)
        planned.push_back(plan(statement.sql, statement.params, Statement::Shared, true));
    if (next)
        planned.push_back(plan(next->sql, next->params, statement, true));
    try {
        std::vector<std::shared_ptr<PgRows>> rows =
            roundTrip(planned, true, begins && server.process() != 0 ? Guard::Always : Guard::None,
                      statement == Statement::OwnStreamed);
        // The open one's BEGIN went: its transaction stays open there.
        if (open && openAt < sent.size())
            scratchSent = true;
        return rows;
    } catch (const DbError& e) {
        if (begins && e.sqlState().isEmpty() && !pg().isOpen()) {
            held = std::move(sent);
            scratchAt = openAt;
            scratchResend = true;
        } else if (pg().isOpen() && pg().inTransaction() && transactionDepth == 0) {
            // A write held failed: the transaction it went in ends here.
            pg().run({runStep(QStringLiteral("ROLLBACK"))});
            scratchSent = false;
        }
        throw;
    }
}

// What is held, alone: before a statement that goes its own way (a
// BEGIN and its receipt, the keep-alive probe).
void Db::Impl::sendHeldAlone()
{
    if (held.empty() || opening || reconnecting)
        return;
    ++statements;
    refusingLentSession([&] { return awaited(Answer::AtOnce, [&] { return sendHeld(std::nullopt, Statement::Shared); }); });
}

Db::Impl::Planned Db::Impl::plan(const QString& sql, const QVariantList& params, Statement statement, bool proven)
{
    QVariantList values;
    values.reserve(params.size());
    for (const QVariant& value : params)
        values << boundValue(value);
    auto [text, bound] = foldedLists(sql, values);
    Planned planned{std::move(text), std::move(bound), Planned::How::Direct, {}};
    if (statement != Statement::Shared) {
        planned.how = Planned::How::Own;
        return planned;
    }
    const SessionUse use = !params.isEmpty() ? SessionUse::Prepared : proven ? SessionUse::Direct : sessionUseOf(sql);
    if (use == SessionUse::Guarded)
        planned.how = Planned::How::Guarded;
    if (use != SessionUse::Prepared)
        return planned;
    if (const std::optional<QString> kept = server.kept(planned.text)) {
        planned.how = Planned::How::Kept;
        planned.name = *kept;
    } else {
        planned.how = Planned::How::Fresh;
        planned.name = server.newName();
    }
    return planned;
}

// Inside a transaction, or a work table's writes, the BEGIN proved the
// session; before the connection has learnt its session there is nothing
// to prove it by (the open checks it next).
bool Db::Impl::sessionProven() const
{
    return transactionDepth > 0 || scratchWrites > 0 || server.process() == 0;
}

// The statements in one round trip, and the rows each gave: the guard in
// front where one needs the session proven (`guard`), the statements to
// free where one is prepared, each statement prepared where it is new and
// run. The first that fails goes up (after it the server runs none);
// neither a PREPARE nor a DEALLOCATE is undone by a failure after it. A
// statement freed stays listed to be freed until a round trip frees it.
std::vector<std::shared_ptr<PgRows>> Db::Impl::roundTrip(const std::vector<Planned>& planned, bool proven, Guard guard,
                                                          bool streamLast)
{
    using How = Planned::How;
    const auto any = [&](std::initializer_list<How> hows) {
        return std::any_of(planned.begin(), planned.end(), [&](const Planned& p) {
            return std::find(hows.begin(), hows.end(), p.how) != hows.end();
        });
    };
    std::vector<PgStep> steps;
    const bool guarded =
        guard == Guard::Always || (guard == Guard::WhereNeeded && any({How::Guarded, How::Fresh, How::Own}));
    if (guarded)
        steps.push_back(runStep(sessionGuard(server.process())));
    const QStringList frees = any({How::Fresh}) ? server.frees() : QStringList();
    const size_t firstFree = steps.size();
    for (const QString& name : frees)
        steps.push_back(runStep(QStringLiteral("DEALLOCATE ") + name));
    std::vector<size_t> prepareStep(planned.size(), 0);
    std::vector<size_t> runStepAt(planned.size(), 0);
    for (size_t i = 0; i < planned.size(); ++i) {
        const Planned& p = planned[i];
        switch (p.how) {
        case How::Direct:
        case How::Guarded:
            steps.push_back(runStep(p.text));
            break;
        case How::Own:
            ++prepares;
            steps.push_back(runStep(p.text, p.values));
            break;
        case How::Fresh:
            ++prepares;
            prepareStep[i] = steps.size();
            steps.push_back({PgStep::Kind::Prepare, p.name.toUtf8(), numberedPlaceholders(p.text).toUtf8(), {}});
            [[fallthrough]];
        case How::Kept: {
            PgStep run{PgStep::Kind::RunPrepared, p.name.toUtf8(), {}, {}};
            for (const QVariant& value : p.values)
                run.values.push_back(pgText(value));
            steps.push_back(std::move(run));
            break;
        }
        }
        runStepAt[i] = steps.size() - 1;
    }
    const std::optional<std::vector<PgAnswer>> answers = pg().run(steps, streamLast);
    if (!answers) {
        forgetStatements();
        statementFailed({}, pg().error());
    }
    for (qsizetype k = 0; k < frees.size(); ++k) {
        const PgAnswer& freed = answers->at(firstFree + size_t(k));
        if (freed.status == PgAnswer::Status::Ok
            || (freed.status == PgAnswer::Status::Failed && freed.sqlState == kNoSuchStatement))
            server.freed(frees.at(k));
    }
    for (size_t i = 0; i < planned.size(); ++i)
        if (planned[i].how == How::Fresh && answers->at(prepareStep[i]).status == PgAnswer::Status::Ok)
            server.prepared(planned[i].text, planned[i].name);
    const auto failed = std::find_if(answers->begin(), answers->end(),
                                     [](const PgAnswer& a) { return a.status == PgAnswer::Status::Failed; });
    if (failed != answers->end()) {
        const size_t at = size_t(failed - answers->begin());
        if (guarded && at == 0 && failedSessionGuard(failed->message))
            throw SessionLent{failed->message};
        for (size_t i = 0; i < planned.size(); ++i) {
            if (runStepAt[i] != at || (planned[i].how != How::Kept && planned[i].how != How::Fresh))
                continue;
            // The name is this connection's alone: a session without it is another's.
            if (failed->sqlState == kNoSuchStatement) {
                server.lost(planned[i].text);
                if (!proven)
                    throw SessionLent{failed->message};
            }
            if (failed->sqlState == kResultTypeChanged)
                server.drop(planned[i].text);
        }
        // A statement to free that the session does not have: not its own.
        if (!proven && at >= firstFree && at < firstFree + size_t(frees.size()) && failed->sqlState == kNoSuchStatement)
            throw SessionLent{failed->message};
        statementFailed(failed->sqlState, failed->message);
    }
    std::vector<std::shared_ptr<PgRows>> rows;
    rows.reserve(planned.size());
    for (size_t i = 0; i < planned.size(); ++i)
        rows.push_back(answers->at(runStepAt[i]).rows);
    return rows;
}

void Db::Impl::statementFailed(const QString& sqlState, const QString& detail)
{
    suspect = true;
    if (transactionDepth > 0)
        transactionBroken = true;
    throw DbError(kStatementFailed, sqlState, detail);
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
    if (!connection.isOpen())
        return false;
    if (target.backend == Backend::PostgreSQL)
        return awaited(Answer::AtOnce, [&] {
            const std::optional<std::vector<PgAnswer>> answers = pg().run({runStep(dialect().versionProbe())});
            return answers && answers->back().status == PgAnswer::Status::Ok;
        });
    QSqlQuery q(connection);
    q.setForwardOnly(true);
    const bool alive = q.exec(dialect().versionProbe());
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
bool Db::Impl::reconnectAfterFailure(Db& db, bool resend)
{
    // Inside a work table's writes the tables written so far go with the
    // connection: the failure goes up, but where none of them was answered
    // yet. A connection being made is not made again by its own first
    // statements.
    if (db.inTransaction() || (scratchWrites > 0 && !resend) || reconnecting || closedByCaller || opening || probe())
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
        const bool resend = std::exchange(scratchResend, false) && !held.empty();
        if (!reconnectAfterFailure(db, resend)) {
            if (resend)
                dropHeld();
            throw;
        }
        qWarning("database connection reopened after: %s", qPrintable(e.logText()));
        if (!repeatable && !resend)
            throw;
        return send();
    }
}

QSqlQuery Db::Impl::sendRetrying(Db& db, const QString& sql, const QVariantList& params, Statement statement)
{
    // Before anything is sent: such a text would end or change on the way.
    refuseUnstorableTexts(params);
    if (transactionDepth > 0)
        watch.noteStatement(sql, transactionDepth);
    watch.beforeSchemaChange(connection, target.backend, sql);
    const Answer answer = answersAtOnce(sql) ? Answer::AtOnce : Answer::OfStatement;
    QSqlQuery sent = onceMoreAfterReconnect(db, safeToRepeat(sql, dialect()), [&] {
        return refusingLentSession([&] { return awaited(answer, [&] { return send(db, sql, params, statement); }); });
    });
    watch.noteSent(sql);
    return sent;
}

// Several statements in one round trip, counted as the one they cost: the
// first row of the last one's answer, as texts. Each with values, or a
// read, prepared once and kept as any statement is. No guard in front: what
// they answer proves the session (the server process a BEGIN's receipt
// names), and a statement kept that the session does not have names a
// session not the connection's own. One that fails leaves no transaction
// open behind it.
QStringList Db::Impl::sendTogether(const std::vector<commit_receipts::Step>& steps)
{
    sendHeldAlone();
    ++statements;
    const bool proven = sessionProven();
    std::vector<Planned> planned;
    for (const commit_receipts::Step& step : steps) {
        QVariantList values;
        for (const QString& value : step.values)
            values << value;
        planned.push_back(plan(step.sql, values, Statement::Shared, proven));
    }
    try {
        const std::vector<std::shared_ptr<PgRows>> rows = refusingLentSession(
            [&] { return awaited(Answer::AtOnce, [&] { return roundTrip(planned, proven, Guard::None, false); }); });
        suspect = false;
        QStringList row;
        const std::shared_ptr<PgRows>& last = rows.back();
        for (int c = 0; last && last->rowCount() > 0 && c < last->columnCount(); ++c)
            row << QString::fromUtf8(last->text(0, c), last->length(0, c));
        return row;
    } catch (...) {
        if (transactionDepth == 0 && pgDriver->connection().inTransaction())
            awaited(Answer::AtOnce, [&] { return pg().run({runStep(QStringLiteral("ROLLBACK"))}); });
        throw;
    }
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
        return sendTogether(receipts ? commit_receipts::beginSteps(begin, receiptSession, fatesNotKnown(), sweep())
                                     : commit_receipts::receiptlessBeginSteps(begin, idQuery));
    });
    // The schema has made the receipts since the connection was made (this
    // connection made it): from this transaction on, each writes its own.
    if (!receipts && commit_receipts::readyInAnswer(answer)) {
        receipts = true;
        answer = sendTogether(commit_receipts::receiptSteps(receiptSession, fatesNotKnown(), sweep()));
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
        sendTogether({{QStringLiteral("ROLLBACK"), {}}});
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
    QSqlQuery q = d_->sendRetrying(*this, sql, params, Impl::Statement::OwnStreamed);
    // Rows come a few at a time: each wait for the next is bounded as a
    // statement's answer is (shown to nobody: `row` may be a window's).
    AnswerWatch watch(d_->answerBoundMs(Impl::Answer::OfStatement));
    PgConnection* const connection = d_->pgDriver ? &d_->pg() : nullptr;
    if (connection)
        connection->setWatch(&watch);
    const auto finished = qScopeGuard([&] {
        q.finish();
        if (connection)
            connection->setWatch(nullptr);
    });
    while (q.next()) {
        row(q);
        watch.renew();
    }
    if (q.lastError().isValid())
        d_->failedWhileReading(*this, q);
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
    QSqlQuery q = d_->sendRetrying(*this, sql, params, Impl::Statement::Own);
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
