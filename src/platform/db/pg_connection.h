#pragma once

// One connection of the program's own to PostgreSQL, on the client library
// (libpq) itself: made without blocking (PQconnectStartParams,
// PQconnectPoll), every wait on the socket the library names (PQsocket)
// bounded by the watch in force (answer_watch.h), the library's messages in
// full from the start (verbose: the SQLSTATE and the place in the server
// that raised it), values bound apart from the text, and several statements
// in one pipeline: one round trip, however many. A wait past its bound, or
// given up, ends the connection there. The library is loaded with the first
// connection (late_library.h): a program on SQLite never loads it.

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

class AnswerWatch;

// One statement's answer, as the server gave it: its rows and columns, or
// how many rows it changed. Owns what the client library returned.
class PgRows {
public:
    ~PgRows();
    PgRows(const PgRows&) = delete;
    PgRows& operator=(const PgRows&) = delete;

    int rowCount() const;
    int columnCount() const;
    QString columnName(int column) const;
    // The column's type as the server numbers types (its oid).
    unsigned columnType(int column) const;
    bool isNull(int row, int column) const;
    // The value as the server wrote it (text), and its length in bytes.
    const char* text(int row, int column) const;
    int length(int row, int column) const;
    // The rows the statement changed or gave, as the server counted them;
    // -1 where it says nothing.
    int affected() const;
    // Whether the statement gives rows (a read, or a write with RETURNING).
    bool givesRows() const;
    // bytea as the server writes it, unescaped.
    QByteArray bytes(int row, int column) const;

private:
    friend class PgConnection;
    explicit PgRows(void* result) : result_(result) {}
    void* result_;
};

// One statement of a round trip.
struct PgStep {
    enum class Kind {
        Run,           // `text` (placeholders $1, $2, ...) with `values`, not kept
        Prepare,       // `text` prepared under `name`, not run
        RunPrepared,   // the statement prepared under `name`, with `values`
    };
    Kind kind = Kind::Run;
    QByteArray name;
    QByteArray text;
    // Each value as its text; nullopt for NULL.
    std::vector<std::optional<QByteArray>> values;
};

// What the server said of one step.
struct PgAnswer {
    enum class Status {
        Ok,
        Failed,    // the server refused it: sqlState, message
        Skipped,   // a step before it in the round trip failed: not run
    };
    Status status = Status::Skipped;
    QString sqlState;
    QString message;
    std::shared_ptr<PgRows> rows;   // Ok: what it gave
};

class PgConnection {
public:
    PgConnection();
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // Whether the client library could be loaded.
    static bool libraryLoaded();

    // Connects as the keyword and value pairs say, waiting as the watch in
    // force lets it. False, with error() saying why in the library's full
    // words, where no connection was made; cut() says whether the watch
    // ended it.
    bool connect(const std::vector<std::pair<QByteArray, QByteArray>>& parameters);
    void close();
    // Made, and not found gone since.
    bool isOpen() const;
    // Why the last connect or round trip failed, in the library's words.
    const QString& error() const { return error_; }
    // Whether the last wait ended by the watch (its bound, a give-up).
    bool cut() const { return cut_; }

    // Bounds every wait from now on (null: none); the caller keeps it.
    void setWatch(AnswerWatch* watch) { watch_ = watch; }
    AnswerWatch* watch() const { return watch_; }

    int socket() const;
    // As the server told them when the connection was made.
    int serverVersion() const;
    int serverProcess() const;
    // The host and port of the host line the connection was made to.
    QString host() const;
    int port() const;
    // Whether a transaction is open on the server (or failed, awaiting its end).
    bool inTransaction() const;

    // One round trip: the steps in one pipeline, with one sync at its end,
    // each answer in their order (after a step that failed the server runs
    // none of the rest: Skipped). `streamLast`: the last step's rows come
    // one at a time (nextRow), and the connection takes nothing else until
    // they are read or the stream is ended. Nullopt (error() says why) where
    // the connection failed or was cut meanwhile: it is closed.
    std::optional<std::vector<PgAnswer>> run(const std::vector<PgStep>& steps, bool streamLast = false);
    // The stream the last run began, while its rows come; 0 when none.
    quint64 streamNumber() const { return streaming_ ? stream_ : 0; }
    bool streaming() const { return streaming_; }
    // That stream's next row; null at its end (or once another took the
    // connection) or where it failed (then `failure` is Failed, and the
    // connection may be closed).
    std::shared_ptr<PgRows> nextRow(quint64 stream, PgAnswer& failure);
    // Reads what is left of that stream, or of whichever runs (0).
    void endStream(quint64 stream = 0);

    // Waits, sending nothing, for a notice on `channel`, at most `ms`.
    bool awaitNotice(const QByteArray& channel, int ms);

private:
    struct Result;
    std::shared_ptr<PgRows> take(void* result);
    void* nextResult();
    bool flushed();
    bool failedLink(const QString& why);
    bool finishRound();

    void* conn_ = nullptr;
    AnswerWatch* watch_ = nullptr;
    QString error_;
    bool cut_ = false;
    bool streaming_ = false;
    quint64 stream_ = 0;
};

// The numbers of the server's types the program reads.
namespace pg_type {
constexpr unsigned kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kOid = 26,
                   kFloat4 = 700, kFloat8 = 701, kVarchar = 1043, kDate = 1082, kTime = 1083, kTimestamp = 1114,
                   kTimestampTz = 1184, kTimeTz = 1266, kNumeric = 1700;
}

} // namespace platform
