#pragma once

#include <QString>

namespace platform {

enum class Backend { SQLite, PostgreSQL };

// Where the one business database lives. Built from the connection settings
// file (or its absence), never from a literal in code.
struct DbTarget {
    Backend backend = Backend::SQLite;
    QString sqlitePath;      // SQLite: the database file
    QString databaseName;    // PostgreSQL
    QString user;
    QString password;
    QString host;
    int port = 5432;
    // A server that must prove who it is before the password goes out: TLS
    // checked against this certificate (PEM) and SCRAM with channel binding,
    // or no connection; for the program's own connection and the server
    // tools it runs alike. Empty: the client library's defaults, for a
    // server reached through its socket folder on this machine.
    QString serverCertificate;
};

} // namespace platform
