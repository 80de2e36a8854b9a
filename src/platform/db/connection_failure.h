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
                         // workstations hold every one it allows
    ServerNotReady,      // the server is starting, recovering or shutting down (57P03)
    Other,
};

// Reads the driver's text of a failed open (in English or in the Chinese
// of the client library and the server); when that names nothing known, a
// plain TCP connection tells whether the host is reached at all.
ConnectionFailure connectionFailure(const DbTarget& target, const QString& driverText);

// Why a connection to `target` failed, in words the user can act on; the
// driver's own text goes to the log only.
QString connectionFailureText(const DbTarget& target, const QString& driverText);

} // namespace platform
