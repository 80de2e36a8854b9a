#pragma once

// The program's own Qt SQL driver for PostgreSQL, over its own connection on
// the client library (pg_connection.h): the QSqlQuery that Db::exec and
// Db::scan hand out, and one a caller makes on Db::connection(), read what
// the server answered through it. Db sends its statements through the
// connection itself (several in one round trip, values bound apart); a
// QSqlQuery made by hand runs one statement a round trip, its values bound
// apart too, a statement it prepares under a name of the connection's own.

#include "platform/db/pg_connection.h"

#include <QByteArray>
#include <QSqlDriver>
#include <QSqlResult>
#include <QVariant>

#include <optional>

class QSqlDatabase;

namespace platform {

class PgDriver final : public QSqlDriver {
public:
    PgDriver();
    ~PgDriver() override;

    PgConnection& connection() { return connection_; }
    const PgConnection& connection() const { return connection_; }
    // The names of what a QSqlQuery made by hand prepares start so (the
    // connection's tag: server_session.h).
    void setNamePrefix(const QByteArray& prefix) { prefix_ = prefix; }
    QByteArray newStatementName();
    // A statement a QSqlQuery made by hand prepared is done with: freed with
    // the next one such a query prepares.
    void release(const QByteArray& name) { frees_.push_back(name); }
    std::vector<QByteArray> takeReleased() { return std::exchange(frees_, {}); }

    // The rows of a round trip's answer, as a QSqlQuery reads them; a
    // stream's first row, read on from the connection (PgConnection::run).
    QSqlResult* resultOf(const std::shared_ptr<PgRows>& rows, const QString& sql) const;

    bool hasFeature(DriverFeature feature) const override;
    // A connection of the program's is made by Db (the client library under
    // its bound): not here.
    bool open(const QString& db, const QString& user, const QString& password, const QString& host, int port,
              const QString& options) override;
    void close() override;
    bool isOpen() const override;
    QSqlResult* createResult() const override;
    QVariant handle() const override;
    bool beginTransaction() override;
    bool commitTransaction() override;
    bool rollbackTransaction() override;

private:
    bool runAlone(const QByteArray& sql);
    mutable PgConnection connection_;
    QByteArray prefix_;
    qint64 count_ = 0;
    std::vector<QByteArray> frees_;
};

// A value bound to a statement, as the server reads it in text; nullopt for
// NULL (a null text, date or number among them).
std::optional<QByteArray> pgText(const QVariant& value);
// A value the server wrote in text, as Qt holds it: the column's type read
// as Qt's PostgreSQL driver read it (numbers, dates and times, bytes, texts).
QVariant pgValue(const PgRows& rows, int row, int column);
QMetaType pgMetaType(unsigned type);

// The program's PostgreSQL connection behind a QSqlDatabase; null for
// another driver's.
PgConnection* pgConnectionOf(const QSqlDatabase& database);
// Its socket; -1 when there is none.
int postgresSocket(const QSqlDatabase& database);

} // namespace platform
