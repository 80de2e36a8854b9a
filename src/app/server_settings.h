#pragma once

#include "platform/db/db.h"

#include <QString>

namespace app {

// The four lines of the connection settings file SQLServer.txt: database
// name, login, password (sealed with the installation key; a plain line is
// still read), server address "host[,port]" of a PostgreSQL server, or
// "sqlite:<path>" for a database file.
struct ServerSettings {
    QString dbName;
    QString dbUser;
    QString dbPassword;
    QString dbServer;

    static inline const QString kSqlitePrefix = QStringLiteral("sqlite:");
    bool usesSqliteFile() const { return dbServer.startsWith(kSqlitePrefix); }
    // What start-up cannot connect without.
    bool isIncomplete() const;
    // A server reached over TCP, this machine's loopback included, must
    // prove itself against the certificate file; one reached through socket
    // folders alone is trusted as far as its folder is.
    platform::DbTarget target(const QString& serverCertificate) const;
    // Whether both reach the same server (the same host line and port, or
    // the same file): a kept password goes to no other.
    bool sameServer(const ServerSettings& other) const;
    // Whether both log in as the same login on the same server: a password
    // is that login's there, whatever database it opens.
    bool sameLoginOn(const ServerSettings& other) const;
};

// The shared server's certificate, as its set-up printed it: a file beside
// the settings file.
QString serverCertificateFile(const QString& settingsPath);

// Reads the file into `settings`; lines that are missing keep what the
// settings held. False when the file is missing or unreadable.
bool readServerSettings(const QString& path, const QString& keyFile, ServerSettings& settings);
// Writes the four lines as entered (CR LF ended), the password sealed.
bool writeServerSettings(const QString& path, const QString& keyFile, const ServerSettings& entered);

// The settings used when there is no settings file: a database file in the
// data root, no window shown.
ServerSettings embeddedSettings();

// "host,port" split at the last comma; a port that is no whole number gives -1.
struct ServerAddress {
    QString host;
    int port = -1;
    bool hasPort = false;
};
ServerAddress splitServerAddress(const QString& server);

} // namespace app
