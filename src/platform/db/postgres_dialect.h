#pragma once

#include "platform/db/sql_dialect.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <utility>
#include <vector>

namespace platform {

// PostgreSQL, shared by several workstations: row locks, advisory locks and
// the server's clock.
class PostgresDialect final : public SqlDialect {
public:
    QSqlDatabase addConnection(const QString& name, const DbTarget& target) const override;
    QStringList sessionSetup() const override;
    QStringList sessionClosing() const override;
    QVariant installPinyinCollation(Db& db, const QString& probe) const override;
    QString versionProbe() const override;
    std::optional<qint64> serverClockOffsetMs(Db& db) const override;

    QString beginStatement() const override;
    QString transactionIdQuery() const override;
    bool writeLockTakenAtBegin() const override;
    bool readsForwardOnly() const override;
    bool sortsInProcessMemory() const override;
    bool sortsNullsFirst() const override;
    QString nullsFirst() const override;
    bool readsEitherRangeAlongAnIndex() const override;
    QString sortedAfterReading(const QString& column) const override;
    bool writesInWith() const override;
    QString insertOfManyRows() const override;
    QString jsonRowsSelect(const QStringList& types) const override;
    QString forUpdateClause() const override;
    QString namedLockQuery() const override;
    QString namedLocksQuery(int count) const override;
    QString typedParameter(const QString& type) const override;
    QString numberedLockQuery(int key) const override;

    QString identityColumn() const override;
    QString tempSchema() const override;
    bool tableExists(Db& db, const QString& table) const override;
    bool tempTableExists(Db& db, const QString& table) const override;
    QString textColumnsQuery() const override;
    QString untrimmedText(const QString& column) const override;
    QString updateOfEachRowItCan(const QString& table, const QString& set, const QString& where) const override;
    bool bindsValuesInCreateAsSelect() const override;

    QString codePointCollation() const override;
    QString rowLocator() const override;
    QString rowLocatorColumn() const override;
    qint64 rowLocatorOf(const QVariant& column) const override;
    QString rowLocatorCondition() const override;
    QVariant rowLocatorList(const std::vector<qint64>& locators) const override;
    QString rowLocatorRangeCondition() const override;
    QString plannedApart(const QString& select) const override;
    QVariant rowLocatorValue(qint64 locator) const override;
    SortKeyTerms sortKeyTerms(const QString& value) const override;
    SortKeyPlan sortKeyPlan(const QString& column, int valueType) const override;
    QString wrappableLength(const QString& column, int valueType) const override;
};

// One demand of the client library on a connection to the target: its
// connection keyword, the environment variable that says the same to a
// client tool (empty where there is none), and the value.
struct ConnectionDemand {
    QString keyword;
    QString variable;
    QString value;
};
// Whether the host line names several servers, which the client library
// tries in turn.
bool listsSeveralHosts(const DbTarget& target);

// The servers of the host line, each tried by itself in turn.
QStringList hostsOf(const DbTarget& target);

// The client library's parameters of the program's own connection to one
// server of the target's line (`host`), its password included (for the
// client library only: never logged or stored): its demands, and of a
// server that takes writes (Primary), or of whichever answers (Any: a
// standby to read from while no primary answers).
enum class ServerRole { Primary, Any };
std::vector<std::pair<QByteArray, QByteArray>> postgresConnectParameters(const DbTarget& target, const QString& host,
                                                                        ServerRole role);

// What every connection to the target demands, the program's own and the
// server tools' it runs (pg_dump, pg_restore) alike.
std::vector<ConnectionDemand> connectionDemands(const DbTarget& target);

// The environment of a client tool run against the target: the inherited
// one without what could loosen the demands or send the tool elsewhere (a
// service file, another address, other TLS settings), then the demands and
// the password.
QProcessEnvironment clientToolEnvironment(const DbTarget& target, QProcessEnvironment inherited);

// The whole connection of a client tool as one connection string (its
// --dbname): host, port, login, database and the demands, each value
// quoted. The tools read a database name that holds "=" as a connection
// string of its own; quoted inside this one it is a name and nothing else,
// and no part of it can loosen a demand. The password stays out: it goes
// through the environment, never on a command line.
QString clientToolConnectionString(const DbTarget& target);

// How long a connection may take to be made: to reach the server and be
// let in (the program's own bound on its login; the client tools' too).
constexpr int kConnectTimeoutS = 10;

} // namespace platform
