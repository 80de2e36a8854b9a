#pragma once

#include "platform/db/db_target.h"

#include <QString>

namespace platform {

// The oldest PostgreSQL the program works with, as the server numbers its
// versions: 14 ends the session of a COMMIT whose answer was lost and waits
// for it to go (pg_terminate_backend with a timeout); 13 names a
// transaction by pg_current_xact_id(). An older server is refused as the
// connection opens (Db::open), its lastError() starting with kServerTooOld.
constexpr int kLowestPostgres = 140000;
inline const QString kServerTooOld = QStringLiteral("server version too old");
// A connection whose server session is not its own (a pooler in
// transaction or statement mode in front of the server) is refused as it
// opens, its lastError() starting with this.
inline const QString kSessionNotKept = QStringLiteral("server session not kept for the connection");
// A connection let in that ended before its first statements were
// answered (no server version told, or the link gone under them) is
// refused as it opens, its lastError() starting with this.
inline const QString kEndedAsMade = QStringLiteral("the connection ended as it was made");
// A connection whose login, or its first statements after it (the second
// connection's that proves its session behind a pooler included), went
// unanswered past the program's bound or were given up, and which the
// program ended, is refused as it opens, its lastError() starting with one
// of these.
inline const QString kLoginNotAnswered = QStringLiteral("the login not answered in time");
inline const QString kFirstStatementsHeld = QStringLiteral("the connection's first statements not answered in time");

// Why a connection could not be opened, as far as a user can act on it.
enum class ConnectionFailure {
    HostNotReached,      // no server answers at that address and port
    LoginRefused,        // the server refused the login or its password
    DatabaseMissing,     // the server has no database of that name
    DatabaseNotOpen,     // no line of the server's access list lets this host and login reach
                         // that database: misspelt, or not open to this workstation
    CertificateMissing,  // the server's certificate is not on this workstation
    ServerNotProven,     // the server could not prove who it is (TLS, SCRAM)
    FileNotOpened,       // the database file (SQLite) could not be opened
    ServerTooOld,        // a PostgreSQL older than kLowestPostgres
    SessionNotKept,      // a pooler between lends the connection's server session to others
    ServerFull,          // the server takes no more connections (SQLSTATE 53300): other
                         // workstations hold every one it allows (max_connections)
    LoginAtItsLimit,     // the login holds every connection its role allows (53300, CONNECTION LIMIT)
    DatabaseAtItsLimit,  // the database holds every connection it allows (53300, CONNECTION LIMIT)
    PoolerFull,          // a pooler in front takes no more clients (pgbouncer's max_client_conn)
    PoolerWaitEnded,     // a pooler held the connection for a server process and gave up
                         // (pgbouncer's query_wait_timeout)
    EndedAsMade,         // let in, then ended before its first statements were answered: a
                         // pooler giving up its wait, its words lost with the link
    NoAnswerInTime,      // something answers at the address but did not let the connection in
                         // within the program's bound: a pooler queueing it, a stalled server
    FirstStatementsHeld, // let in, and its first statements not answered within the program's
                         // bound: a pooler queueing them for a server process, a stalled server
    ServerNotReady,      // the server is starting, recovering or shutting down (57P03)
    Other,
};

// Reads the text of a failed open: the server's SQLSTATE, which the program's
// connection has the client library give with every refusal (its messages
// in full), whatever the language of the server's words; its words in
// English or in the Chinese of the client library and the server, a
// pooler's; when that names nothing known, a plain TCP connection tells
// whether the host is reached at all.
ConnectionFailure connectionFailure(const DbTarget& target, const QString& driverText);

// Why a connection to `target` failed, in words the user can act on; the
// driver's own text goes to the log only.
QString connectionFailureText(const DbTarget& target, const QString& driverText);

} // namespace platform
