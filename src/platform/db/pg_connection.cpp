/*
 * Runs statements on one PostgreSQL connection through libpq functions looked up at run time.
 * connect() polls the link open, then run() queues its steps in a pipeline, closes them with a
 * sync, writes them out through flushed() and reads the answers back through nextResult(). A
 * streamed last step leaves the pipeline open, and nextRow() or endStream() must read up to the
 * sync before the connection is idle again. Waits on the socket go through ready(), which obeys
 * the watch. When the link fails, failedLink() closes the connection, and a null conn_ then tells
 * the other methods that it is gone.
 */
#include "platform/db/pg_connection.h"

#include "platform/db/answer_watch.h"
#include "platform/late_library.h"

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <limits>

namespace platform {

namespace {

// Counts in `missing` a function the library does not have.
template <class Function>
Function symbol(const char* name, int& missing)
{
    const auto function = reinterpret_cast<Function>(lateSymbol("libpq.so.5", "libpq.so", name));
    if (!function)
        ++missing;
    return function;
}

// The pointer's type comes from the header's own declaration, so the two cannot drift apart.
// decltype does not evaluate its operand, so the program needs no link to the library.
#define QUARROW_PQ(name) decltype(&::name) name = symbol<decltype(&::name)>(#name, missing)

// The client library's functions the program calls, bound by name once.
struct Libpq {
    // First: each function below is bound after it, and counts itself here.
    int missing = 0;
    QUARROW_PQ(PQconnectStartParams);
    QUARROW_PQ(PQconnectPoll);
    QUARROW_PQ(PQsetErrorVerbosity);
    QUARROW_PQ(PQsetNoticeProcessor);
    QUARROW_PQ(PQsocket);
    QUARROW_PQ(PQstatus);
    QUARROW_PQ(PQerrorMessage);
    QUARROW_PQ(PQfinish);
    QUARROW_PQ(PQsetnonblocking);
    QUARROW_PQ(PQenterPipelineMode);
    QUARROW_PQ(PQexitPipelineMode);
    QUARROW_PQ(PQpipelineSync);
    QUARROW_PQ(PQpipelineStatus);
    QUARROW_PQ(PQsendQueryParams);
    QUARROW_PQ(PQsendPrepare);
    QUARROW_PQ(PQsendQueryPrepared);
    QUARROW_PQ(PQflush);
    QUARROW_PQ(PQconsumeInput);
    QUARROW_PQ(PQisBusy);
    QUARROW_PQ(PQgetResult);
    QUARROW_PQ(PQsetSingleRowMode);
    QUARROW_PQ(PQresultStatus);
    QUARROW_PQ(PQntuples);
    QUARROW_PQ(PQnfields);
    QUARROW_PQ(PQfname);
    QUARROW_PQ(PQftype);
    QUARROW_PQ(PQgetvalue);
    QUARROW_PQ(PQgetlength);
    QUARROW_PQ(PQgetisnull);
    QUARROW_PQ(PQcmdTuples);
    QUARROW_PQ(PQresultErrorField);
    QUARROW_PQ(PQresultErrorMessage);
    QUARROW_PQ(PQclear);
    QUARROW_PQ(PQserverVersion);
    QUARROW_PQ(PQbackendPID);
    QUARROW_PQ(PQhost);
    QUARROW_PQ(PQport);
    QUARROW_PQ(PQtransactionStatus);
    QUARROW_PQ(PQnotifies);
    QUARROW_PQ(PQfreemem);
    QUARROW_PQ(PQunescapeBytea);

    // One missing function rules out the whole library, since a call through its null pointer
    // would crash. The pipeline functions came with libpq 14, so an older one is refused too.
    bool complete() const { return missing == 0; }
};

#undef QUARROW_PQ

// Bound at the first call and kept until the program ends, so a failed load is not tried again.
// close() and isOpen() test conn_ first and so do not load the library by themselves.
const Libpq& pq()
{
    static const Libpq bound;
    return bound;
}

PGconn* handle(void* conn)
{
    return static_cast<PGconn*>(conn);
}

PGresult* result(void* result)
{
    return static_cast<PGresult*>(result);
}

// The program tells the server to keep its notices (a table to drop that is
// not there) to itself; those it still sends say nothing a user acts on.
void dropNotice(void*, const char*) {}

QString wordsOf(PGconn* conn)
{
    return QString::fromUtf8(pq().PQerrorMessage(conn)).trimmed();
}

} // namespace

// libpq results stand apart from their connection, so rows may be kept and freed after it has
// closed.
PgRows::~PgRows()
{
    pq().PQclear(result(result_));
}

int PgRows::rowCount() const
{
    return pq().PQntuples(result(result_));
}

int PgRows::columnCount() const
{
    return pq().PQnfields(result(result_));
}

QString PgRows::columnName(int column) const
{
    return QString::fromUtf8(pq().PQfname(result(result_), column));
}

unsigned PgRows::columnType(int column) const
{
    return pq().PQftype(result(result_), column);
}

bool PgRows::isNull(int row, int column) const
{
    return pq().PQgetisnull(result(result_), row, column) != 0;
}

const char* PgRows::text(int row, int column) const
{
    return pq().PQgetvalue(result(result_), row, column);
}

int PgRows::length(int row, int column) const
{
    return pq().PQgetlength(result(result_), row, column);
}

int PgRows::affected() const
{
    const char* count = pq().PQcmdTuples(result(result_));
    // The library gives the count as text, empty for a command that has none: three rows updated
    // arrive as "3", BEGIN gives -1.
    return count && *count ? std::atoi(count) : -1;
}

bool PgRows::givesRows() const
{
    const ExecStatusType status = pq().PQresultStatus(result(result_));
    return status == PGRES_TUPLES_OK || status == PGRES_SINGLE_TUPLE;
}

QByteArray PgRows::bytes(int row, int column) const
{
    size_t length = 0;
    // The unescaped copy is the library's memory and goes back through PQfreemem once QByteArray
    // has its own. The length is passed on because the bytes may hold zeros: \x410042 gives three
    // bytes.
    unsigned char* unescaped =
        pq().PQunescapeBytea(reinterpret_cast<const unsigned char*>(text(row, column)), &length);
    if (!unescaped)
        return {};
    QByteArray bytes(reinterpret_cast<const char*>(unescaped), qsizetype(length));
    pq().PQfreemem(unescaped);
    return bytes;
}

PgConnection::PgConnection() = default;

PgConnection::~PgConnection()
{
    close();
}

bool PgConnection::libraryLoaded()
{
    return pq().complete();
}

void PgConnection::close()
{
    if (conn_)
        pq().PQfinish(handle(conn_));
    // stream_ keeps counting across connections, so a stream number from before the close does not
    // match a stream begun later.
    conn_ = nullptr;
    streaming_ = false;
}

bool PgConnection::isOpen() const
{
    return conn_ && pq().PQstatus(handle(conn_)) == CONNECTION_OK;
}

int PgConnection::socket() const
{
    return conn_ ? pq().PQsocket(handle(conn_)) : -1;
}

int PgConnection::serverVersion() const
{
    return conn_ ? pq().PQserverVersion(handle(conn_)) : 0;
}

int PgConnection::serverProcess() const
{
    return conn_ ? pq().PQbackendPID(handle(conn_)) : 0;
}

QString PgConnection::host() const
{
    const char* name = conn_ ? pq().PQhost(handle(conn_)) : nullptr;
    return name ? QString::fromUtf8(name) : QString();
}

int PgConnection::port() const
{
    const char* number = conn_ ? pq().PQport(handle(conn_)) : nullptr;
    return number ? QByteArray(number).toInt() : 0;
}

bool PgConnection::inTransaction() const
{
    if (!conn_)
        return false;
    const PGTransactionStatusType status = pq().PQtransactionStatus(handle(conn_));
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}

namespace {

// The socket ready for `events`, as the watch in force lets the wait last
// and within `atMostMs` (-1: no bound of its own); false where it did not.
bool ready(AnswerWatch* watch, int socket, short events, qint64 atMostMs = -1)
{
    if (watch)
        return watch->waitFor(socket, events, atMostMs);
    pollfd waiting{socket, events, 0};
    // Without a watch, -1 reaches poll() as it is and waits without end. A socket in error or hung
    // up counts as ready too, and the library's next read then reports what happened.
    return ::poll(&waiting, 1, int(std::min<qint64>(atMostMs, std::numeric_limits<int>::max()))) > 0;
}

} // namespace

bool PgConnection::connect(const std::vector<std::pair<QByteArray, QByteArray>>& parameters)
{
    close();
    cut_ = false;
    error_.clear();
    if (!libraryLoaded()) {
        error_ = QStringLiteral("the PostgreSQL client library (libpq.so.5) could not be loaded");
        return false;
    }
    std::vector<const char*> keywords;
    std::vector<const char*> values;
    for (const auto& [keyword, value] : parameters) {
        keywords.push_back(keyword.constData());
        values.push_back(value.constData());
    }
    // The library reads both arrays up to a null entry. They point into `parameters`, which
    // outlives the call.
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    // The last argument, 0, keeps a database name from being read as a whole connection string.
    PGconn* conn = pq().PQconnectStartParams(keywords.data(), values.data(), 0);
    if (!conn) {
        error_ = QStringLiteral("out of memory");
        return false;
    }
    conn_ = conn;
    // Before anything comes back: a refusal then names its SQLSTATE.
    pq().PQsetErrorVerbosity(conn, PQERRORS_VERBOSE);
    pq().PQsetNoticeProcessor(conn, dropNotice, nullptr);
    // As the library's own blocking connect polls: writing first.
    PostgresPollingStatusType state =
        pq().PQstatus(conn) == CONNECTION_BAD ? PGRES_POLLING_FAILED : PGRES_POLLING_WRITING;
    while (state != PGRES_POLLING_OK && state != PGRES_POLLING_FAILED) {
        // The socket is asked for anew in each turn, since the library may go on to another
        // address with another socket.
        if (!ready(watch_, pq().PQsocket(conn), state == PGRES_POLLING_READING ? POLLIN : POLLOUT)) {
            cut_ = watch_ && watch_->ended();
            error_ = cut_ ? (watch_->givenUp() ? QStringLiteral("given up by the user")
                                               : QStringLiteral("no answer within %1 ms").arg(watch_->boundMs()))
                          : QStringLiteral("the connection's socket could not be waited on");
            close();
            return false;
        }
        state = pq().PQconnectPoll(conn);
    }
    if (state == PGRES_POLLING_FAILED) {
        error_ = wordsOf(conn);
        close();
        return false;
    }
    // From here PQflush returns with data left instead of blocking, which lets flushed() wait
    // under the watch.
    pq().PQsetnonblocking(conn, 1);
    return true;
}

// The connection is gone or was cut: closed, nullopt-worthy.
bool PgConnection::failedLink(const QString& why)
{
    if (watch_ && watch_->ended()) {
        cut_ = true;
        error_ = watch_->givenUp() ? QStringLiteral("given up by the user: ") + why
                                   : QStringLiteral("no answer within %1 ms: ").arg(watch_->boundMs()) + why;
    } else {
        error_ = why;
    }
    close();
    return false;
}

// Everything queued is on its way (the library's buffer written out),
// reading meanwhile so that a server answering early never blocks it.
bool PgConnection::flushed()
{
    PGconn* conn = handle(conn_);
    for (;;) {
        const int left = pq().PQflush(conn);
        if (left == 0)
            return true;
        if (left < 0)
            return failedLink(wordsOf(conn));
        if (!ready(watch_, pq().PQsocket(conn), POLLOUT | POLLIN))
            return failedLink(QStringLiteral("the statements not sent"));
        if (!pq().PQconsumeInput(conn))
            return failedLink(wordsOf(conn));
    }
}

// The next result, waiting as the watch lets it; null where the library
// has none (the end of a step's results) or the link failed (conn_ closed).
void* PgConnection::nextResult()
{
    PGconn* conn = handle(conn_);
    // PQgetResult would block inside the library, out of the watch's reach, so it is called once a
    // result is in. The caller owns what comes back.
    while (pq().PQisBusy(conn)) {
        if (!ready(watch_, pq().PQsocket(conn), POLLIN)) {
            failedLink(QStringLiteral("the server's answer not read"));
            return nullptr;
        }
        if (!pq().PQconsumeInput(conn)) {
            failedLink(wordsOf(conn));
            return nullptr;
        }
    }
    return pq().PQgetResult(conn);
}

std::shared_ptr<PgRows> PgConnection::take(void* result)
{
    // make_shared cannot reach the private constructor. From here the PgRows frees the result, so
    // it must not go to PQclear as well.
    return std::shared_ptr<PgRows>(new PgRows(result));
}

namespace {

PgAnswer answerOf(const std::shared_ptr<PgRows>& rows, PGresult* result)
{
    PgAnswer answer;
    switch (pq().PQresultStatus(result)) {
    case PGRES_COMMAND_OK:
    case PGRES_TUPLES_OK:
    case PGRES_SINGLE_TUPLE:
        answer.status = PgAnswer::Status::Ok;
        answer.rows = rows;
        break;
    case PGRES_PIPELINE_ABORTED:
        answer.status = PgAnswer::Status::Skipped;
        break;
    default: {
        answer.status = PgAnswer::Status::Failed;
        const char* state = pq().PQresultErrorField(result, PG_DIAG_SQLSTATE);
        answer.sqlState = state ? QString::fromLatin1(state) : QString();
        answer.message = QString::fromUtf8(pq().PQresultErrorMessage(result)).trimmed();
        break;
    }
    }
    return answer;
}

int lengthOf(const std::optional<QByteArray>& value)
{
    return value ? int(value->size()) : 0;
}

} // namespace

// A refused step does not fail the call: with three steps and the second refused, the answers are
// Ok, Failed, Skipped and the connection stays open.
std::optional<std::vector<PgAnswer>> PgConnection::run(const std::vector<PgStep>& steps, bool streamLast)
{
    cut_ = false;
    // A stream begun earlier is read to its end first, since its rows lie ahead of the new
    // answers. Its reader then gets null from nextRow().
    if (streaming_)
        endStream();
    if (!isOpen()) {
        error_ = conn_ ? wordsOf(handle(conn_)) : QStringLiteral("no connection to the server");
        if (error_.isEmpty())
            error_ = QStringLiteral("no connection to the server");
        return std::nullopt;
    }
    PGconn* conn = handle(conn_);
    if (pq().PQpipelineStatus(conn) == PQ_PIPELINE_OFF && !pq().PQenterPipelineMode(conn)) {
        failedLink(wordsOf(conn));
        return std::nullopt;
    }
    for (const PgStep& step : steps) {
        std::vector<const char*> values;
        std::vector<int> lengths;
        for (const std::optional<QByteArray>& value : step.values) {
            // A null pointer is how the library takes NULL. An empty QByteArray still gives a
            // pointer, to an empty string, so empty text and NULL stay apart.
            values.push_back(value ? value->constData() : nullptr);
            lengths.push_back(lengthOf(value));
        }
        const int count = int(values.size());
        int sent = 0;
        switch (step.kind) {
        case PgStep::Kind::Run:
            // No types are given, so the server infers them from the statement, and the final 0
            // asks for results as text. Values go as text too, each read up to its first zero
            // byte.
            sent = pq().PQsendQueryParams(conn, step.text.constData(), count, nullptr, values.data(), lengths.data(),
                                          nullptr, 0);
            break;
        case PgStep::Kind::Prepare:
            sent = pq().PQsendPrepare(conn, step.name.constData(), step.text.constData(), 0, nullptr);
            break;
        case PgStep::Kind::RunPrepared:
            sent = pq().PQsendQueryPrepared(conn, step.name.constData(), count, values.data(), lengths.data(), nullptr, 0);
            break;
        }
        if (!sent) {
            failedLink(wordsOf(conn));
            return std::nullopt;
        }
    }
    // After a refusal the server skips everything up to this sync. Steps without their own BEGIN
    // or COMMIT also share one implicit transaction up to here.
    if (!pq().PQpipelineSync(conn)) {
        failedLink(wordsOf(conn));
        return std::nullopt;
    }
    if (!flushed())
        return std::nullopt;
    std::vector<PgAnswer> answers;
    answers.reserve(steps.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        const bool stream = streamLast && i + 1 == steps.size();
        // Holds for the statement whose results come next, so it is set after the former step's
        // are used up and before the first of its own is read.
        if (stream)
            pq().PQsetSingleRowMode(conn);
        void* first = nextResult();
        if (!conn_)
            return std::nullopt;
        if (!first) {
            failedLink(QStringLiteral("the server gave no answer to a statement"));
            return std::nullopt;
        }
        const std::shared_ptr<PgRows> rows = take(first);
        PgAnswer answer = answerOf(rows, result(first));
        answers.push_back(answer);
        // A result of one row starts the stream, with that row already in the answer. A read that
        // finds no rows comes as an ordinary empty result and is finished here like the other
        // steps.
        if (stream && answer.status == PgAnswer::Status::Ok
            && pq().PQresultStatus(result(first)) == PGRES_SINGLE_TUPLE) {
            streaming_ = true;
            // Counted from 1, which leaves 0 to mean no stream. The sync stays unread until
            // nextRow() reaches the end.
            ++stream_;
            return answers;
        }
        // The rest of this step's results, up to the null that ends them.
        while (void* more = nextResult())
            pq().PQclear(result(more));
        if (!conn_)
            return std::nullopt;
    }
    if (!finishRound())
        return std::nullopt;
    return answers;
}

// Past the last step's results: the sync's, then out of the pipeline.
bool PgConnection::finishRound()
{
    PGconn* conn = handle(conn_);
    // The sync arrives as a result of its own and must be read before PQexitPipelineMode, which
    // refuses while results are outstanding. Anything else in its place means the answers are out
    // of step.
    void* sync = nextResult();
    if (!conn_)
        return false;
    const bool synced = sync && pq().PQresultStatus(result(sync)) == PGRES_PIPELINE_SYNC;
    if (sync)
        pq().PQclear(result(sync));
    if (!synced)
        return failedLink(QStringLiteral("the server's answers did not end as sent"));
    if (!pq().PQexitPipelineMode(conn))
        return failedLink(wordsOf(conn));
    return true;
}

// A null return with `failure` Ok is the plain end, or a stream that is no longer the current one.
// A stream of three rows gives the first through run(), two from here, and null at the third call.
std::shared_ptr<PgRows> PgConnection::nextRow(quint64 stream, PgAnswer& failure)
{
    failure = PgAnswer{PgAnswer::Status::Ok, {}, {}, {}};
    if (!streaming_ || stream != stream_)
        return nullptr;
    void* next = nextResult();
    if (!conn_) {
        streaming_ = false;
        failure = PgAnswer{PgAnswer::Status::Failed, {}, error_, {}};
        return nullptr;
    }
    const std::shared_ptr<PgRows> rows = next ? take(next) : nullptr;
    if (next && pq().PQresultStatus(result(next)) == PGRES_SINGLE_TUPLE)
        return rows;
    // What came is no longer a row: it is the closing result, which holds none, or a refusal
    // raised partway through.
    streaming_ = false;
    if (next) {
        failure = answerOf(rows, result(next));
        // The end of the statement's results, then the sync.
        while (void* more = nextResult())
            pq().PQclear(result(more));
    }
    if (conn_)
        finishRound();
    // The link may fail after the closing result, while the sync is read. The reader is told so,
    // and not given a plain end.
    if (!conn_ && failure.status == PgAnswer::Status::Ok)
        failure = PgAnswer{PgAnswer::Status::Failed, {}, error_, {}};
    return nullptr;
}

void PgConnection::endStream(quint64 stream)
{
    if (!streaming_ || (stream != 0 && stream != stream_))
        return;
    // Reads and drops the rest without cancelling the statement, so ending a long stream early
    // still costs the time of its remaining rows.
    PgAnswer failure;
    while (nextRow(stream_, failure)) {
    }
}

bool PgConnection::awaitNotice(const QByteArray& channel, int ms)
{
    if (!isOpen())
        return false;
    PGconn* conn = handle(conn_);
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        // Read before the first wait, so that a notice already received is found at once, even
        // with `ms` 0.
        if (!pq().PQconsumeInput(conn))
            return failedLink(wordsOf(conn));
        bool came = false;
        while (PGnotify* notice = pq().PQnotifies(conn)) {
            came = came || channel == notice->relname;
            pq().PQfreemem(notice);
        }
        if (came)
            return true;
        // Reckoned from the start, so that other traffic does not prolong the wait: with `ms` 500
        // and 200 gone, the next wait lasts at most 300.
        const qint64 left =
            ms - std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        if (left <= 0)
            return false;
        const bool readable = ready(watch_, pq().PQsocket(conn), POLLIN, left);
        if (!readable && watch_ && watch_->ended())
            return failedLink(QStringLiteral("the notice not awaited"));
    }
}

} // namespace platform
