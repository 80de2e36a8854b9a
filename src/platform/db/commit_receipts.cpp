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

} // namespace

QString readyProbe()
{
    return QStringLiteral("CASE WHEN to_regclass('提交凭据') IS NULL THEN 0 ELSE 1 END");
}

QString newSession()
{
    return randomHex(4);
}

QString beginScript(const QString& begin, const QString& session, const QStringList& kept)
{
    if (!isSpliceable(session))
        qFatal("a receipt session that is no key of ours");
    QStringList keep{QStringLiteral("''")};
    for (const QString& id : kept)
        if (isSpliceable(id))
            keep << quoted(id);
    const QString id = QStringLiteral("CAST(pg_current_xact_id() AS TEXT) || ':%1:%2'").arg(session, randomHex(2));
    return begin
           + QStringLiteral("; DELETE FROM 提交凭据 WHERE (会话 = %1 AND 凭据 NOT IN (%2)) OR 写入时间 < %3")
                 .arg(quoted(session), keep.join(u','), QStringLiteral("CURRENT_TIMESTAMP - INTERVAL '%1 days'").arg(kKeptDays))
           + QStringLiteral("; INSERT INTO 提交凭据(凭据, 会话, 写入时间) VALUES (%1, %2, CURRENT_TIMESTAMP) RETURNING 凭据")
                 .arg(id, quoted(session));
}

QString closingStatement(const QString& session)
{
    if (!isSpliceable(session))
        qFatal("a receipt session that is no key of ours");
    return QStringLiteral("DELETE FROM 提交凭据 WHERE 会话 = %1").arg(quoted(session));
}

bool isReceiptId(const QString& transactionId)
{
    return transactionId.count(u':') == 2;
}

// The sessions are picked first and ended after: a condition beside the
// ending call might be weighed after it.
QString endTransactionQuery(int boundMs)
{
    return QStringLiteral("WITH running AS MATERIALIZED (SELECT a.pid FROM pg_stat_activity a "
                          "WHERE (a.pid = CAST(? AS INTEGER) OR CAST(? AS INTEGER) = 0) "
                          "AND a.pid <> pg_backend_pid() AND CAST(a.backend_xid AS TEXT) = CAST(? AS TEXT)) "
                          "SELECT COUNT(*) FROM running WHERE NOT pg_terminate_backend(running.pid, %1)")
        .arg(boundMs);
}

// The server's sessions show the transaction's id without its epoch.
QString shortTransactionId(const QString& transactionId)
{
    return QString::number(transactionId.section(u':', 0, 0).toULongLong() & 0xffffffffULL);
}

QString statusQuery()
{
    return QStringLiteral(
        "SELECT CASE WHEN EXISTS (SELECT 1 FROM 提交凭据 r WHERE r.凭据 = p.id) THEN 'committed' ELSE 'aborted' END "
        "FROM (SELECT CAST(? AS TEXT) AS id) p");
}

} // namespace platform::commit_receipts
