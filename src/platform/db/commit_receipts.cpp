#include "platform/db/commit_receipts.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace platform::commit_receipts {

namespace {

// Spliced into the script (it runs as one round trip, without parameters):
// only ids this program made, hex digits and colons.
bool isSpliceable(const QString& text)
{
    static const QRegularExpression safe(QStringLiteral("^[0-9a-f:]{1,80}$"));
    return safe.match(text).hasMatch();
}

QString randomHex(int words)
{
    QString hex;
    for (int i = 0; i < words; ++i)
        hex += QStringLiteral("%1").arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
    return hex;
}

QString quoted(const QString& text)
{
    return u'\'' + text + u'\'';
}

QString checkedSession(const QString& session)
{
    if (!isSpliceable(session))
        qFatal("a receipt session that is no key of ours");
    return session;
}

// The server's own numbers, never the client library's: behind a pooler
// that one is the pooler's.
const QString kRunBy = QStringLiteral(
    "pg_backend_pid(), (SELECT CAST(system_identifier AS TEXT) FROM pg_control_system())");

// The server that ran the transaction (bound), running as itself.
const QString kSameServer = QStringLiteral(
    "(NOT pg_is_in_recovery() AND (SELECT CAST(system_identifier AS TEXT) FROM pg_control_system()) "
    "= CAST(? AS TEXT))");

} // namespace

QString readyProbe()
{
    return QStringLiteral("CASE WHEN EXISTS (SELECT 1 FROM pg_attribute WHERE attrelid = to_regclass('提交凭据') "
                          "AND attname = '写入时间' AND NOT attisdropped) THEN 1 ELSE 0 END");
}

QString newSession()
{
    return randomHex(4);
}

RunBy runByOf(const QStringList& answer)
{
    return {answer.value(1).toInt(), answer.value(2)};
}

// The session's own rows are locked by nobody else; an expired one may be
// removed by another transaction that is still open, and is left to it.
QString receiptScript(const QString& session, const QStringList& kept)
{
    QStringList keep{QStringLiteral("''")};
    for (const QString& id : kept)
        if (isSpliceable(id))
            keep << quoted(id);
    const QString own = quoted(checkedSession(session));
    const QString id = QStringLiteral("CAST(pg_current_xact_id() AS TEXT) || ':%1:%2'").arg(session, randomHex(2));
    return QStringLiteral("DELETE FROM 提交凭据 WHERE 凭据 IN (SELECT 凭据 FROM 提交凭据 "
                          "WHERE (会话 = %1 AND 凭据 NOT IN (%2)) OR 写入时间 < %3 FOR UPDATE SKIP LOCKED)")
               .arg(own, keep.join(u','), QStringLiteral("CURRENT_TIMESTAMP - INTERVAL '%1 days'").arg(kKeptDays))
           + QStringLiteral("; INSERT INTO 提交凭据(凭据, 会话, 写入时间) VALUES (%1, %2, CURRENT_TIMESTAMP) "
                            "RETURNING 凭据, %3")
                 .arg(id, own, kRunBy);
}

QString beginScript(const QString& begin, const QString& session, const QStringList& kept)
{
    return begin + QStringLiteral("; ") + receiptScript(session, kept);
}

QString receiptlessBeginScript(const QString& begin, const QString& idQuery)
{
    return begin + QStringLiteral("; ") + idQuery + QStringLiteral(", %1, %2").arg(kRunBy, readyProbe());
}

QString closingStatement(const QString& session)
{
    return QStringLiteral("DELETE FROM 提交凭据 WHERE 会话 = %1").arg(quoted(checkedSession(session)));
}

bool isReceiptId(const QString& transactionId)
{
    return transactionId.count(u':') == 2;
}

// The sessions are picked first and ended after: a condition beside the
// ending call might be weighed after it. Whether the transaction still runs
// is asked of the server's own record once the ending is over (a CASE
// weighs its condition first), not of the sessions' list, which the
// statement read before: a process told to end may take its time to go
// (it has its temporary tables to remove) after its transaction is over.
// An id past any this server has given (a copy of it from before) never
// ran here.
QString endTransactionQuery(int boundMs)
{
    return QStringLiteral("WITH here AS MATERIALIZED (SELECT %1 AS same), "
                          "running AS MATERIALIZED (SELECT a.pid FROM pg_stat_activity a, here WHERE here.same "
                          "AND (a.pid = CAST(? AS INTEGER) OR CAST(? AS INTEGER) = 0) "
                          "AND a.pid <> pg_backend_pid() AND CAST(a.backend_xid AS TEXT) = CAST(? AS TEXT)) "
                          "SELECT here.same, CASE WHEN (SELECT COUNT(*) FROM running "
                          "WHERE NOT pg_terminate_backend(running.pid, %2)) < 0 OR NOT here.same THEN NULL "
                          "WHEN CAST(? AS xid8) >= pg_snapshot_xmax(pg_current_snapshot()) THEN FALSE "
                          "ELSE pg_xact_status(CAST(? AS xid8)) = 'in progress' END FROM here")
        .arg(kSameServer)
        .arg(boundMs);
}

// The server's sessions show the transaction's id without its epoch.
QString shortTransactionId(const QString& transactionId)
{
    return QString::number(fullTransactionId(transactionId).toULongLong() & 0xffffffffULL);
}

QString fullTransactionId(const QString& transactionId)
{
    return transactionId.section(u':', 0, 0);
}

QString statusQuery(const QString& transactionId)
{
    const QString found = isReceiptId(transactionId)
                              ? QStringLiteral("CASE WHEN EXISTS (SELECT 1 FROM 提交凭据 r WHERE r.凭据 = p.id) "
                                               "THEN 'committed' ELSE 'aborted' END")
                              : QStringLiteral("CASE WHEN CAST(p.id AS xid8) < pg_snapshot_xmax(pg_current_snapshot()) "
                                               "THEN pg_xact_status(CAST(p.id AS xid8)) END");
    return QStringLiteral("SELECT CASE WHEN %1 THEN %2 END FROM (SELECT CAST(? AS TEXT) AS id) p")
        .arg(kSameServer, found);
}

} // namespace platform::commit_receipts
