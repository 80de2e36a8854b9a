#pragma once

#include <QString>
#include <QStringList>

class QSqlDatabase;

namespace platform {

// What a script of several statements sent to PostgreSQL in one round trip
// answered: the first row of its last statement's result (none when that
// statement returns no rows, as a CREATE), or why it failed (the driver's
// words, for the log only). A last statement that reads no row failed.
struct ScriptAnswer {
    bool ok = false;
    QStringList lastRow;
    QString sqlState;
    QString detail;
};

// Sends `script` as one simple query on the QPSQL connection, through the
// client library rather than the driver, whose answers are to be walked
// one statement at a time. A script that fails
// leaves no transaction open behind it. The client library is the one the
// driver loaded; without it the script fails.
ScriptAnswer runPostgresScript(QSqlDatabase& connection, const QString& script);

// True when the client library found the QPSQL connection gone (a
// statement failed on a dropped or timed-out link): Qt still calls it open.
bool postgresConnectionLost(QSqlDatabase& connection);
// The connection's socket; -1 when there is none.
int postgresSocket(QSqlDatabase& connection);
// The server's version as it told it when the connection was made
// (150004 for 15.4); 0 when there is none.
int postgresServerVersion(QSqlDatabase& connection);
// The server process the client library was told of as the connection was
// made (a pooler tells one of its own making); 0 when there is none.
int postgresClientSidePid(QSqlDatabase& connection);
// The host and port of the host line the connection was made to (libpq
// tries each host of a line in turn); empty and 0 when there is none.
QString postgresConnectedHost(QSqlDatabase& connection);
int postgresConnectedPort(QSqlDatabase& connection);
// Waits, sending nothing, for a notice on `channel` to reach the
// connection; false when none came within `boundMs`.
bool awaitPostgresNotice(QSqlDatabase& connection, const QString& channel, int boundMs);

// Connects once as `connectionString` says, the client library's messages
// in full: a refusal then names the server's SQLSTATE and the place in the
// server that raised it ("FATAL:  53300: ...\nLOCATION:  ..."), which a
// failed QPSQL open does not keep. Given up after `boundMs`. Empty when the
// connection was made (it is ended at once) or the client library is not
// loaded.
QString postgresRefusalInFull(const QString& connectionString, int boundMs);

} // namespace platform
