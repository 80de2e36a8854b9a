#include "platform/db/postgres_dialect.h"

#include "platform/db/collation.h"
#include "platform/db/db.h"
#include "platform/db/pg_driver.h"

#include <QDateTime>
#include <QSqlDatabase>

#include <utility>

namespace platform {

namespace {

// A value of the client library's connection string: quoted, its quotes and
// backslashes escaped.
QString libpqQuoted(QString value)
{
    value.replace(u'\\', QStringLiteral("\\\\"));
    value.replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + value + u'\'';
}

} // namespace

// Made by Db over the client library itself (pg_connection.h), not by
// Qt's PostgreSQL driver.
QSqlDatabase PostgresDialect::addConnection(const QString& name, const DbTarget&) const
{
    return QSqlDatabase::addDatabase(new PgDriver, name);
}

bool listsSeveralHosts(const DbTarget& target)
{
    return target.host.contains(u',');
}

QStringList hostsOf(const DbTarget& target)
{
    QStringList hosts;
    for (const QString& host : target.host.split(u','))
        if (!host.trimmed().isEmpty())
            hosts << host.trimmed();
    if (hosts.isEmpty())
        hosts << QString();
    return hosts;
}

std::vector<std::pair<QByteArray, QByteArray>> postgresConnectParameters(const DbTarget& target, const QString& host,
                                                                        ServerRole role)
{
    std::vector<std::pair<QByteArray, QByteArray>> parameters;
    const auto add = [&](const QString& keyword, const QString& value) {
        if (!value.isEmpty())
            parameters.emplace_back(keyword.toUtf8(), value.toUtf8());
    };
    add(QStringLiteral("host"), host);
    add(QStringLiteral("port"), QString::number(target.port));
    add(QStringLiteral("user"), target.user);
    add(QStringLiteral("dbname"), target.databaseName);
    add(QStringLiteral("password"), target.password);
    add(QStringLiteral("client_encoding"), QStringLiteral("UTF8"));
    for (const ConnectionDemand& demand : connectionDemands(target)) {
        // Each server of the line is tried by itself; one that takes
        // writes, where that is asked for.
        if (demand.keyword == QLatin1String("target_session_attrs"))
            continue;
        add(demand.keyword, demand.value);
    }
    if (role == ServerRole::Primary)
        add(QStringLiteral("target_session_attrs"), QStringLiteral("read-write"));
    return parameters;
}

// The server proves who it is before any password goes out: its
// certificate against the one given, then SCRAM bound to that TLS channel.
// A server that asks for the password in clear or as MD5, or offers no
// TLS, gets nothing. GSS encryption is not TLS: not tried.
std::vector<ConnectionDemand> connectionDemands(const DbTarget& target)
{
    std::vector<ConnectionDemand> demands{{QStringLiteral("connect_timeout"), QStringLiteral("PGCONNECT_TIMEOUT"),
                                           QString::number(kConnectTimeoutS)}};
    // A link whose far end is gone (the server's host switched off, a cable
    // pulled, the link cut half-open) ends within half a minute instead of
    // holding the workstation as long as the system's own TCP would: probes
    // after ten idle seconds, and unacknowledged data given up after
    // twenty. A peer whose system still acknowledges everything and that
    // answers nothing (a relay that stalls, a server process that froze) is
    // not found so: the program bounds its wait for an answer itself
    // (server_waits.h, answer_watch.h). The client tools have no variable
    // for these.
    for (const auto& [keyword, value] : {std::pair{"keepalives", "1"}, std::pair{"keepalives_idle", "10"},
                                         std::pair{"keepalives_interval", "5"}, std::pair{"keepalives_count", "3"},
                                         std::pair{"tcp_user_timeout", "20000"}})
        demands.push_back({QString::fromLatin1(keyword), QString(), QString::fromLatin1(value)});
    // Of several servers on the host line, the one that takes writes: a
    // standby (or a server that only reads for now) is passed over while
    // another answers as a primary.
    if (listsSeveralHosts(target))
        demands.push_back({QStringLiteral("target_session_attrs"), QStringLiteral("PGTARGETSESSIONATTRS"),
                           QStringLiteral("read-write")});
    if (target.serverCertificate.isEmpty())
        return demands;
    demands.push_back({QStringLiteral("sslmode"), QStringLiteral("PGSSLMODE"), QStringLiteral("verify-full")});
    demands.push_back({QStringLiteral("sslrootcert"), QStringLiteral("PGSSLROOTCERT"), target.serverCertificate});
    demands.push_back(
        {QStringLiteral("channel_binding"), QStringLiteral("PGCHANNELBINDING"), QStringLiteral("require")});
    demands.push_back({QStringLiteral("gssencmode"), QStringLiteral("PGGSSENCMODE"), QStringLiteral("disable")});
    return demands;
}

namespace {

// The client library's settings of how and where it connects and how it
// proves the server, beyond host, port, login and database.
bool saysHowToConnect(const QString& variable)
{
    static const QStringList prefixes{QStringLiteral("PGSSL"), QStringLiteral("PGSERVICE"), QStringLiteral("PGGSS")};
    static const QStringList names{QStringLiteral("PGHOSTADDR"), QStringLiteral("PGREQUIREPEER"),
                                   QStringLiteral("PGREQUIREAUTH"), QStringLiteral("PGCHANNELBINDING"),
                                   QStringLiteral("PGKRBSRVNAME"), QStringLiteral("PGSYSCONFDIR"),
                                   QStringLiteral("PGPASSFILE"), QStringLiteral("PGPASSWORD"),
                                   QStringLiteral("PGOPTIONS"), QStringLiteral("PGCONNECT_TIMEOUT"),
                                   QStringLiteral("PGTARGETSESSIONATTRS"), QStringLiteral("PGLOADBALANCEHOSTS")};
    for (const QString& prefix : prefixes)
        if (variable.startsWith(prefix))
            return true;
    return names.contains(variable);
}

} // namespace

QProcessEnvironment clientToolEnvironment(const DbTarget& target, QProcessEnvironment inherited)
{
    for (const QString& variable : inherited.keys())
        if (saysHowToConnect(variable))
            inherited.remove(variable);
    for (const ConnectionDemand& demand : connectionDemands(target))
        if (!demand.variable.isEmpty())
            inherited.insert(demand.variable, demand.value);
    if (!target.password.isEmpty())
        inherited.insert(QStringLiteral("PGPASSWORD"), target.password);
    return inherited;
}

QString clientToolConnectionString(const DbTarget& target)
{
    QStringList parts;
    const auto add = [&](const QString& keyword, const QString& value) {
        if (!value.isEmpty())
            parts << keyword + u'=' + libpqQuoted(value);
    };
    add(QStringLiteral("host"), target.host);
    add(QStringLiteral("port"), QString::number(target.port));
    add(QStringLiteral("user"), target.user);
    add(QStringLiteral("dbname"), target.databaseName);
    for (const ConnectionDemand& demand : connectionDemands(target))
        add(demand.keyword, demand.value);
    return parts.join(u' ');
}

// Sent with the collation's check below: one round trip for both.
QStringList PostgresDialect::sessionSetup() const
{
    return {};
}

// The server's autovacuum keeps the planner's statistics.
QStringList PostgresDialect::sessionClosing() const
{
    return {};
}

// The movement ledger sorts every line of a material's history in one go:
// the server's default of 4 MB would sort a long history on disk. No
// statement of this program runs long enough to repay compiling it: the
// cost view's one statement of forty sums over a site of some years passed
// the server's threshold for JIT and spent more compiling its five hundred
// functions than reading the rows.
//
// The bounds of server_waits.h, and the probe, ride along in the same
// round trip.
QVariant PostgresDialect::installPinyinCollation(Db& db, const QString& probe) const
{
    QString settings = QStringLiteral("set_config('client_min_messages', 'warning', false), "
                                      "set_config('work_mem', '32MB', false), set_config('jit', 'off', false), ")
                       + postgresSessionSettings(db.waits());
    if (!probe.isEmpty())
        settings += QStringLiteral(", ") + probe;
    const Rows found = installPinyinOnPostgres(db, settings);
    return probe.isEmpty() ? QVariant() : found.at(0, found.columnCount() - 2);
}

namespace {

// Every server the program takes (kLowestPostgres) knows each of them.
QString sessionSetting(const char* name, qint64 value)
{
    return QStringLiteral("set_config('%1', '%2', false)").arg(QLatin1String(name)).arg(value);
}

} // namespace

// Each for this session alone (set_config(..., false)): what
// tools/setup-server makes the server's defaults, for a server set up by
// hand. The keepalives are the server's side of this session's link (read
// as zero and left alone on a socket folder's).
QString postgresSessionSettings(const ServerWaits& waits)
{
    const QStringList settings{
        sessionSetting("idle_in_transaction_session_timeout", waits.idleInTransactionMs),
        sessionSetting("lock_timeout", waits.lockMs),
        sessionSetting("statement_timeout", waits.statementMs),
        sessionSetting("tcp_keepalives_idle", waits.keepaliveIdleS),
        sessionSetting("tcp_keepalives_interval", waits.keepaliveIntervalS),
        sessionSetting("tcp_keepalives_count", waits.keepaliveCount),
        sessionSetting("tcp_user_timeout", waits.tcpUserTimeoutMs),
        sessionSetting("client_connection_check_interval", waits.clientCheckMs),
    };
    return settings.join(QStringLiteral(", "));
}

QString PostgresDialect::versionProbe() const
{
    return QStringLiteral("SELECT version()");
}

std::optional<qint64> PostgresDialect::serverClockOffsetMs(Db& db) const
{
    const QString text =
        db.scalar(QStringLiteral("SELECT to_char(LOCALTIMESTAMP, 'YYYY-MM-DD HH24:MI:SS.MS')")).toString();
    const QDateTime server = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (!server.isValid())
        return std::nullopt;
    return QDateTime::currentDateTime().msecsTo(server);
}

QString PostgresDialect::beginStatement() const
{
    return QStringLiteral("BEGIN");
}

bool PostgresDialect::writeLockTakenAtBegin() const
{
    return false;
}

bool PostgresDialect::readsForwardOnly() const
{
    return false;
}

bool PostgresDialect::sortsInProcessMemory() const
{
    return false;
}

bool PostgresDialect::sortsNullsFirst() const
{
    return false;
}

QString PostgresDialect::nullsFirst() const
{
    return QStringLiteral(" NULLS FIRST");
}

bool PostgresDialect::readsEitherRangeAlongAnIndex() const
{
    return true;
}

QString PostgresDialect::sortedAfterReading(const QString& column) const
{
    return column;
}

bool PostgresDialect::writesInWith() const
{
    return true;
}

// A failed statement aborts the transaction whole; there is nothing to choose.
QString PostgresDialect::insertOfManyRows() const
{
    return QStringLiteral("INSERT INTO");
}

QString PostgresDialect::jsonRowsSelect(const QStringList& types) const
{
    QStringList values;
    for (int i = 0; i < types.size(); ++i)
        values << QStringLiteral("CAST(r.v ->> %1 AS %2)").arg(i).arg(types.at(i));
    return QStringLiteral("SELECT %1 FROM jsonb_array_elements(CAST(? AS jsonb)) WITH ORDINALITY AS r(v, n) ORDER BY r.n")
        .arg(values.join(QStringLiteral(", ")));
}

QString PostgresDialect::forUpdateClause() const
{
    return QStringLiteral(" FOR UPDATE");
}

// Two 32-bit keys: the table's hash and the number's. A rare collision only
// makes two documents wait for each other.
QString PostgresDialect::namedLockQuery() const
{
    return QStringLiteral("SELECT 1 FROM (SELECT pg_advisory_xact_lock(hashtext(CAST(? AS TEXT)), "
                          "hashtext(CAST(? AS TEXT)))) AS locked");
}

QString PostgresDialect::namedLocksQuery(int count) const
{
    QStringList rows(count, QStringLiteral("(?)"));
    rows[0] = QStringLiteral("(CAST(? AS TEXT))");
    return QStringLiteral("SELECT COUNT(*) FROM (SELECT pg_advisory_xact_lock(hashtext(t.name), hashtext(v.number)) "
                          "FROM (SELECT CAST(? AS TEXT) AS name) AS t, (VALUES %1) AS v(number) ORDER BY v.number) AS locked")
        .arg(rows.join(u','));
}

QString PostgresDialect::typedParameter(const QString& type) const
{
    return QStringLiteral("CAST(? AS %1)").arg(type);
}

QString PostgresDialect::numberedLockQuery(int key) const
{
    return QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(key);
}

QString PostgresDialect::identityColumn() const
{
    return QStringLiteral("BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
}

QString PostgresDialect::tempSchema() const
{
    return QStringLiteral("pg_temp");
}

// to_regclass follows the search path, which starts with this connection's
// temporary schema.
bool PostgresDialect::tableExists(Db& db, const QString& table) const
{
    return !db.scalar(QStringLiteral("SELECT CAST(to_regclass(CAST(? AS TEXT)) AS TEXT)"),
                      {Db::checkedIdentifier(table)})
                .isNull();
}

bool PostgresDialect::tempTableExists(Db& db, const QString& table) const
{
    return !db.scalar(QStringLiteral("SELECT CAST(to_regclass(CAST(? AS TEXT)) AS TEXT)"),
                      {tempSchema() + u'.' + table})
                .isNull();
}

// The tables of the connection's schema, columns of text and of varchar,
// generated ones left out (nothing writes them).
QString PostgresDialect::textColumnsQuery() const
{
    return QStringLiteral(
        "SELECT CAST(t.relname AS TEXT), CAST(c.attname AS TEXT), "
        "CASE WHEN EXISTS (SELECT 1 FROM pg_index i WHERE i.indrelid = t.oid AND i.indisunique) THEN 1 ELSE 0 END "
        "FROM pg_class t JOIN pg_attribute c ON c.attrelid = t.oid "
        "WHERE t.relnamespace = (SELECT oid FROM pg_namespace WHERE nspname = current_schema()) "
        "AND t.relkind IN ('r', 'p') AND c.attnum > 0 AND NOT c.attisdropped AND c.attgenerated = '' "
        "AND c.atttypid IN (CAST('text' AS regtype), CAST('varchar' AS regtype)) ORDER BY t.relname, c.attnum");
}

// A text that begins or ends with one of the characters: the server's
// regular expression takes half the time of trim() with them all. In code
// point order, whatever the column's collation.
QString PostgresDialect::untrimmedText(const QString& column) const
{
    QString any;
    for (const QChar c : blanksAndInvisibles()) {
        if (c == u'\\' || c == u']' || c == u'^' || c == u'-')
            any += u'\\';
        any += c;
    }
    return QStringLiteral("%1 COLLATE \"C\" ~ '^[%2]|[%2]$'").arg(column, any);
}

// Where the whole UPDATE meets a unique key, its rows one at a time, each
// in a block of its own: the server undoes the one that fails and goes on,
// and the transaction stays whole. A dollar quote of its own: the texts
// spliced hold no dollar sign.
QString PostgresDialect::updateOfEachRowItCan(const QString& table, const QString& set, const QString& where) const
{
    return QStringLiteral("DO $trim$ DECLARE r record; BEGIN UPDATE %1 SET %2 WHERE %3; "
                          "EXCEPTION WHEN unique_violation THEN "
                          "FOR r IN SELECT ctid AS at FROM %1 WHERE %3 LOOP "
                          "BEGIN UPDATE %1 SET %2 WHERE ctid = r.at; EXCEPTION WHEN unique_violation THEN NULL; END; "
                          "END LOOP; END $trim$")
        .arg(table, set, where);
}

// The program's connection binds values apart from the text in the
// protocol itself, which CREATE TABLE … AS takes as any statement does.
bool PostgresDialect::bindsValuesInCreateAsSelect() const
{
    return true;
}

// "C" compares bytes, whatever collation the server was created with.
QString PostgresDialect::codePointCollation() const
{
    return QStringLiteral(" COLLATE \"C\"");
}

namespace {

constexpr qint64 kItemsPerBlock = 65536;

} // namespace

// A ctid reads "(block,item)", which is also how a point is written.
// A text is read for a plain decimal or a date as the program writes them,
// as SortKey reads it (a decimal of more than 300 characters stays a text,
// which would not fit a double).
SqlDialect::SortKeyTerms PostgresDialect::sortKeyTerms(const QString& value) const
{
    const QString t = QStringLiteral("btrim(%1)").arg(value);
    const QString numberText =
        QStringLiteral("(%1 ~ '^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)$' AND length(%1) <= 300)").arg(t);
    const QString dateText =
        QStringLiteral("(%1 ~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}( [0-9]{2}:[0-9]{2}(:[0-9]{2})?)?$')").arg(t);
    SortKeyTerms terms;
    terms.kind = QStringLiteral("(CASE WHEN %1 IS NULL OR %1 = '' THEN 0 WHEN %2 THEN 1 WHEN %3 THEN 2 ELSE 3 END)")
                     .arg(t, numberText, dateText);
    terms.number = QStringLiteral("(CASE WHEN %1 THEN CAST(%2 AS DOUBLE PRECISION) END)").arg(numberText, t);
    terms.date = QStringLiteral("(CASE WHEN %1 THEN %2 END)%3").arg(dateText, t, codePointCollation());
    terms.text = QStringLiteral("(CASE WHEN %1 <> '' AND NOT %2 AND NOT %3 THEN %1 END)").arg(t, numberText, dateText);
    return terms;
}

// By the column's type: numbers and dates are what they are; texts (and
// whatever else) are read in the key table.
SqlDialect::SortKeyPlan PostgresDialect::sortKeyPlan(const QString& column, int valueType) const
{
    const QString c = column;
    SortKeyPlan plan;
    if (isNumberType(valueType)) {
        plan.kind = QStringLiteral("(CASE WHEN %1 IS NULL THEN 0 ELSE 1 END)").arg(c);
        plan.number = QStringLiteral("CAST(%1 AS DOUBLE PRECISION)").arg(c);
        return plan;
    }
    switch (valueType) {
    case QMetaType::Bool:
        plan.kind = QStringLiteral("(CASE WHEN %1 IS NULL THEN 0 ELSE 1 END)").arg(c);
        plan.number = QStringLiteral("(CASE WHEN %1 THEN 1 ELSE 0 END)").arg(c);
        return plan;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        plan.kind = QStringLiteral("(CASE WHEN %1 IS NULL THEN 0 ELSE 2 END)").arg(c);
        plan.rank = c;
        return plan;
    default:
        break;
    }
    plan.value = QStringLiteral("CAST(%1 AS TEXT)").arg(c);
    plan.kind = QStringLiteral("(CASE WHEN %1 IS NULL THEN 0 ELSE %2.类 END)").arg(c, QStringLiteral("%1"));
    plan.number = QStringLiteral("%1.数");
    plan.rank = QStringLiteral("%1.名次");
    return plan;
}

QString PostgresDialect::wrappableLength(const QString& column, int valueType) const
{
    if (isNumberType(valueType) || valueType == QMetaType::Bool || valueType == QMetaType::QDate
        || valueType == QMetaType::QDateTime || valueType == QMetaType::QTime)
        return {};
    return QStringLiteral("(CASE WHEN strpos(CAST(%1 AS TEXT), chr(10)) > 0 THEN %2 ELSE char_length(CAST(%1 AS TEXT)) END)")
        .arg(column)
        .arg(kBrokenTextLength);
}

QString PostgresDialect::rowLocator() const
{
    return QStringLiteral("(CAST((CAST(CAST(ctid AS TEXT) AS POINT))[0] AS BIGINT) * %1 "
                          "+ CAST((CAST(CAST(ctid AS TEXT) AS POINT))[1] AS BIGINT))")
        .arg(kItemsPerBlock);
}

// An array of tids, which the server reads by a TID scan.
QString PostgresDialect::rowLocatorColumn() const
{
    return QStringLiteral("ctid");
}

// A ctid reads "(block,item)".
qint64 PostgresDialect::rowLocatorOf(const QVariant& column) const
{
    const QString text = column.toString();
    const qsizetype comma = text.indexOf(u',');
    if (!text.startsWith(u'(') || !text.endsWith(u')') || comma < 0)
        return -1;
    return QStringView(text).mid(1, comma - 1).toLongLong() * kItemsPerBlock
           + QStringView(text).mid(comma + 1, text.size() - comma - 2).toLongLong();
}

QString PostgresDialect::rowLocatorCondition() const
{
    return QStringLiteral("ctid = ANY(CAST(? AS TID[]))");
}

QVariant PostgresDialect::rowLocatorList(const std::vector<qint64>& locators) const
{
    QStringList tids;
    for (const qint64 locator : locators)
        tids << QStringLiteral("\"(%1,%2)\"").arg(locator / kItemsPerBlock).arg(locator % kItemsPerBlock);
    return QStringLiteral("{%1}").arg(tids.join(u','));
}

// A TID range scan: only the blocks between the two are read.
QString PostgresDialect::rowLocatorRangeCondition() const
{
    return QStringLiteral("ctid >= CAST(? AS TID) AND ctid <= CAST(? AS TID)");
}

// Left to itself the planner hands whole parts of a union to its workers,
// one each, and the largest table is then read by one process; behind OFFSET
// 0 a part is its own plan and its table is read by every worker.
QString PostgresDialect::plannedApart(const QString& select) const
{
    return QStringLiteral("SELECT * FROM (%1 OFFSET 0) part").arg(select);
}

QVariant PostgresDialect::rowLocatorValue(qint64 locator) const
{
    return QStringLiteral("(%1,%2)").arg(locator / kItemsPerBlock).arg(locator % kItemsPerBlock);
}

// Naming the transaction gives it its id at once, as its first write would.
QString PostgresDialect::transactionIdQuery() const
{
    return QStringLiteral("SELECT CAST(pg_current_xact_id() AS TEXT)");
}


} // namespace platform
