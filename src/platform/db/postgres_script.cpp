/*
 * Reaches beneath an open QPSQL connection to the libpq handle Qt holds, and runs scripts or reads
 * connection facts on it. The functions that take a QSqlDatabase get that handle from handleOf and
 * answer with a neutral value (false, -1, 0, empty) when there is none. That handle stays the
 * driver's and is not finished here; only postgresRefusalInFull opens a connection of its own, and
 * it ends that one itself.
 */
#include "platform/db/postgres_script.h"

#include "platform/late_library.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <QElapsedTimer>

#include <libpq-fe.h>
#include <poll.h>

namespace platform {

namespace {

// The client library QPSQL brought along, bound by name: the program links
// no client library of its own, and a second copy would not know the
// driver's connection.
template <class Function>
Function libpq(const char* name)
{
    return reinterpret_cast<Function>(lateSymbol("libpq.so.5", "libpq.so", name));
}

// decltype takes each signature from libpq's header without calling the function, so no link to
// the library arises.
struct Libpq {
    decltype(&PQexec) exec = libpq<decltype(&PQexec)>("PQexec");
    decltype(&PQresultStatus) status = libpq<decltype(&PQresultStatus)>("PQresultStatus");
    decltype(&PQntuples) rows = libpq<decltype(&PQntuples)>("PQntuples");
    decltype(&PQnfields) columns = libpq<decltype(&PQnfields)>("PQnfields");
    decltype(&PQgetvalue) value = libpq<decltype(&PQgetvalue)>("PQgetvalue");
    decltype(&PQresultErrorField) errorField = libpq<decltype(&PQresultErrorField)>("PQresultErrorField");
    decltype(&PQerrorMessage) connectionError = libpq<decltype(&PQerrorMessage)>("PQerrorMessage");
    decltype(&PQtransactionStatus) transactionStatus = libpq<decltype(&PQtransactionStatus)>("PQtransactionStatus");
    decltype(&PQclear) clear = libpq<decltype(&PQclear)>("PQclear");

    bool complete() const
    {
        return exec && status && rows && columns && value && errorField && connectionError && transactionStatus && clear;
    }
};

// Bound at the first call and kept for the life of the process, so a name not found then stays
// null.
const Libpq& library()
{
    static const Libpq bound;
    return bound;
}

PGconn* handleOf(QSqlDatabase& connection)
{
    const QVariant handle = connection.isOpen() && connection.driver() ? connection.driver()->handle() : QVariant();
    // Qt names the type by the struct behind the typedef.
    if (!handle.isValid() || (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    // The variant holds the pointer itself, so its data is the address of a PGconn*, read through
    // once more.
    return *static_cast<PGconn* const*>(handle.constData());
}

ScriptAnswer failed(const QString& detail, const QString& sqlState = {})
{
    return {false, {}, sqlState, detail};
}

} // namespace

ScriptAnswer runPostgresScript(QSqlDatabase& connection, const QString& script)
{
    const Libpq& pq = library();
    if (!pq.complete())
        return failed(QStringLiteral("the PostgreSQL client library is not loaded"));
    PGconn* conn = handleOf(connection);
    if (!conn)
        return failed(QStringLiteral("no PostgreSQL connection"));
    // PQexec runs all the statements but hands back only the last result, or that of the one that
    // failed. It is null when nothing could be sent or memory ran out.
    PGresult* result = pq.exec(conn, script.toUtf8().constData());
    ScriptAnswer answer;
    const ExecStatusType status = result ? pq.status(result) : PGRES_FATAL_ERROR;
    // Values come as text: SELECT 1, 'a' gives "1" and "a", and an SQL NULL reads as an empty
    // string. A result without rows falls to the last branch, with no SQLSTATE.
    if (status == PGRES_TUPLES_OK && pq.rows(result) > 0) {
        answer.ok = true;
        for (int column = 0; column < pq.columns(result); ++column)
            answer.lastRow << QString::fromUtf8(pq.value(result, 0, column));
    } else if (status == PGRES_COMMAND_OK) {
        answer.ok = true;
    } else {
        // The field points into the result, so it is copied into the answer before the result is
        // cleared.
        const char* state = result ? pq.errorField(result, PG_DIAG_SQLSTATE) : nullptr;
        answer = failed(QString::fromUtf8(pq.connectionError(conn)).trimmed(), state ? QString::fromLatin1(state) : QString());
    }
    pq.clear(result);
    // A script that opened with BEGIN and then failed leaves the session in a transaction, which
    // would swallow the driver's next statements. After success an open transaction is left as it
    // is.
    const PGTransactionStatusType left = pq.transactionStatus(conn);
    if (!answer.ok && (left == PQTRANS_INTRANS || left == PQTRANS_INERROR))
        pq.clear(pq.exec(conn, "ROLLBACK"));
    return answer;
}

// A connection Qt itself has closed has no handle and so answers false, not lost.
bool postgresConnectionLost(QSqlDatabase& connection)
{
    static const auto status = libpq<decltype(&PQstatus)>("PQstatus");
    PGconn* conn = handleOf(connection);
    return conn && status && status(conn) == CONNECTION_BAD;
}

int postgresSocket(QSqlDatabase& connection)
{
    static const auto socket = libpq<decltype(&PQsocket)>("PQsocket");
    PGconn* conn = handleOf(connection);
    return conn && socket ? socket(conn) : -1;
}

int postgresServerVersion(QSqlDatabase& connection)
{
    static const auto version = libpq<decltype(&PQserverVersion)>("PQserverVersion");
    PGconn* conn = handleOf(connection);
    return conn && version ? version(conn) : 0;
}

int postgresClientSidePid(QSqlDatabase& connection)
{
    static const auto pid = libpq<decltype(&PQbackendPID)>("PQbackendPID");
    PGconn* conn = handleOf(connection);
    return conn && pid ? pid(conn) : 0;
}

QString postgresConnectedHost(QSqlDatabase& connection)
{
    static const auto host = libpq<decltype(&PQhost)>("PQhost");
    PGconn* conn = handleOf(connection);
    const char* name = conn && host ? host(conn) : nullptr;
    return name ? QString::fromUtf8(name) : QString();
}

// libpq gives the port as text: "5432" becomes 5432, and text that is no number becomes 0.
int postgresConnectedPort(QSqlDatabase& connection)
{
    static const auto port = libpq<decltype(&PQport)>("PQport");
    PGconn* conn = handleOf(connection);
    const char* number = conn && port ? port(conn) : nullptr;
    return number ? QByteArray(number).toInt() : 0;
}

// Drives the non-blocking connect by hand, since the verbosity must be set on the handle before
// the server's refusal is read.
QString postgresRefusalInFull(const QString& connectionString, int boundMs)
{
    static const auto start = libpq<decltype(&PQconnectStart)>("PQconnectStart");
    static const auto verbosity = libpq<decltype(&PQsetErrorVerbosity)>("PQsetErrorVerbosity");
    static const auto connectPoll = libpq<decltype(&PQconnectPoll)>("PQconnectPoll");
    static const auto socket = libpq<decltype(&PQsocket)>("PQsocket");
    static const auto finish = libpq<decltype(&PQfinish)>("PQfinish");
    static const auto status = libpq<decltype(&PQstatus)>("PQstatus");
    const Libpq& pq = library();
    if (!start || !verbosity || !connectPoll || !socket || !finish || !status || !pq.connectionError)
        return {};
    PGconn* conn = start(connectionString.toUtf8().constData());
    if (!conn)
        return {};
    verbosity(conn, PQERRORS_VERBOSE);
    QElapsedTimer since;
    since.start();
    // As the client library's own blocking connect polls: writing first.
    PostgresPollingStatusType state = status(conn) == CONNECTION_BAD ? PGRES_POLLING_FAILED : PGRES_POLLING_WRITING;
    while (state != PGRES_POLLING_OK && state != PGRES_POLLING_FAILED && since.elapsed() < boundMs) {
        // The socket is asked for anew each round, as libpq may change it between polls, for
        // instance when it goes on to another host.
        pollfd waiting{socket(conn), short(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        // Waits only for the time left: with a bound of 3000 and 2990 gone, 10 ms. The floor of 1
        // keeps out a negative timeout, which would wait forever.
        if (::poll(&waiting, 1, int(qMax<qint64>(1, boundMs - since.elapsed()))) > 0)
            state = connectPoll(conn);
    }
    // Running out of time leaves the state at reading or writing, so that too gives an empty
    // answer. The message belongs to the connection and is copied before finish frees it.
    const QString said = state == PGRES_POLLING_FAILED ? QString::fromUtf8(pq.connectionError(conn)).trimmed() : QString();
    finish(conn);
    return said;
}

} // namespace platform
