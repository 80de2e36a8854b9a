#include "platform/db/commit_receipts.h"

#include "platform/db/pg_text.h"

#include <QRandomGenerator>

namespace platform::commit_receipts {

namespace {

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

// The timeline the server writes on, from the name of the WAL file it
// writes now: right from its promotion, where the last checkpoint's record
// may still name the timeline before it. A server in recovery writes none.
const QString kTimeline = QStringLiteral(
    "CASE WHEN pg_is_in_recovery() THEN '' ELSE substr(pg_walfile_name(pg_current_wal_lsn()), 1, 8) END");

const QString kSystemIdentifier =
    QStringLiteral("(SELECT CAST(system_identifier AS TEXT) FROM pg_control_system())");

const QString kDatabase = QStringLiteral("(SELECT CAST(oid AS TEXT) FROM pg_database WHERE datname = current_database())");

// The server's start, to the microsecond: a copy started from the server's
// files starts at a moment of its own.
const QString kStartedNumber = QStringLiteral("CAST(EXTRACT(EPOCH FROM pg_postmaster_start_time()) * 1000000 AS BIGINT)");
const QString kStarted = QStringLiteral("CAST(%1 AS TEXT)").arg(kStartedNumber);

// The server's own numbers, never the client library's: behind a pooler
// that one is the pooler's.
const QString kRunBy =
    QStringLiteral("pg_backend_pid(), %1, %2, %3, %4").arg(kSystemIdentifier, kTimeline, kDatabase, kStarted);

// The bound texts of a question, in a row of their own (p), each an empty
// text where none was kept (an older build's text names no database nor
// start): the columns server, timeline, database and started.
QString runColumns()
{
    return QStringLiteral("COALESCE(CAST(? AS TEXT), '') AS server, COALESCE(CAST(? AS TEXT), '') AS timeline, "
                          "COALESCE(CAST(? AS TEXT), '') AS database, COALESCE(CAST(? AS TEXT), '') AS started");
}

// The server that ran the transaction (its identifier and timeline in p),
// running as itself. A CASE, so that a server in recovery is never asked
// for the WAL it writes (it has none, and would fail).
QString sameServer()
{
    return QStringLiteral("COALESCE(CASE WHEN pg_is_in_recovery() THEN FALSE ELSE %1 = p.server "
                          "AND substr(pg_walfile_name(pg_current_wal_lsn()), 1, 8) = p.timeline END, FALSE)")
        .arg(kSystemIdentifier);
}

// The very run of the server and database that ran it: the same start
// too. A later start of the same server, or a copy started from its files
// (to PostgreSQL the server after a crash, whatever its own record says),
// cannot tell that the transaction did not commit: only this run can.
QString veryRun()
{
    return QStringLiteral("(%1 AND %2 = p.database AND %3 = p.started)").arg(sameServer(), kDatabase, kStarted);
}

// Separates the receipt from who ran it in a lost transaction's text: no
// receipt, id, identifier or timeline holds it.
constexpr char16_t kRunByMark = u'@';

// The transaction's full id, the first part of its receipt.
QString fullIdOf(const QString& receiptOrId)
{
    return receiptOrId.section(u':', 0, 0);
}

} // namespace

QString readyProbe()
{
    return QStringLiteral("CASE WHEN EXISTS (SELECT 1 FROM pg_attribute WHERE attrelid = to_regclass('提交凭据') "
                          "AND attname = '写入时间' AND NOT attisdropped) "
                          "AND to_regclass('提交凭据清除') IS NOT NULL "
                          "THEN 1 ELSE 0 END");
}

QString newSession()
{
    return randomHex(4);
}

RunBy runByOfAnswer(const QStringList& answer)
{
    return {answer.value(1).toInt(), answer.value(2), answer.value(3), answer.value(4), answer.value(5)};
}

bool readyInAnswer(const QStringList& answer)
{
    return answer.value(6) == QLatin1String("1");
}

QString lostTransactionId(const QString& receiptOrId, const RunBy& runBy)
{
    return receiptOrId + kRunByMark
           + QStringList{runBy.server, runBy.timeline, QString::number(runBy.process), runBy.database, runBy.started}
                 .join(u'/');
}

RunBy runByOf(const QString& transactionId)
{
    const QString by = transactionId.section(kRunByMark, 1);
    return {by.section(u'/', 2, 2).toInt(), by.section(u'/', 0, 0), by.section(u'/', 1, 1), by.section(u'/', 3, 3),
            by.section(u'/', 4, 4)};
}

QString receiptOf(const QString& transactionId)
{
    return transactionId.section(kRunByMark, 0, 0);
}

namespace {

QString removalLimit()
{
    return QStringLiteral("CURRENT_TIMESTAMP - INTERVAL '%1 days'").arg(kKeptDays);
}

} // namespace

// The session's own rows are locked by nobody else, but one kept long may
// be removed by another's sweep still open, and is left to it. A sweep of
// expired receipts, once a connection, leaves the highest transaction it
// took in 提交凭据清除 (and removes the record that says less, skipping one
// another sweep holds): the same one round trip whatever was removed. Every
// value bound: each statement is one text for every connection and
// transaction, prepared once and kept (server_session.h).
std::vector<Step> receiptSteps(const QString& session, const QStringList& kept, Sweep sweep)
{
    QStringList keep;
    for (const QString& id : kept)
        keep << receiptOf(id);
    const QString earlier = QStringLiteral("会话 = ? AND 凭据 <> ALL (CAST(? AS TEXT[]))");
    const QString removal =
        sweep == Sweep::Own
            ? QStringLiteral("DELETE FROM 提交凭据 WHERE 凭据 IN (SELECT 凭据 FROM 提交凭据 WHERE %1 "
                             "FOR UPDATE SKIP LOCKED)")
                  .arg(earlier)
            : QStringLiteral(
                  "WITH gone AS (DELETE FROM 提交凭据 WHERE 凭据 IN (SELECT 凭据 FROM 提交凭据 "
                  "WHERE (%1) OR 写入时间 < %2 FOR UPDATE SKIP LOCKED) RETURNING 凭据, 写入时间), "
                  "aged AS (SELECT MAX(CAST(split_part(凭据, ':', 1) AS BIGINT)) AS upto FROM gone "
                  "WHERE 写入时间 < %2 AND split_part(凭据, ':', 1) ~ '^[0-9]{1,18}$'), "
                  "marked AS (INSERT INTO 提交凭据清除(事务上限, 清除时间) SELECT upto, CURRENT_TIMESTAMP "
                  "FROM aged WHERE upto IS NOT NULL RETURNING 事务上限) "
                  "DELETE FROM 提交凭据清除 WHERE 序号 IN (SELECT 序号 FROM 提交凭据清除 "
                  "WHERE 事务上限 < (SELECT MAX(事务上限) FROM marked) FOR UPDATE SKIP LOCKED)")
                  .arg(earlier, removalLimit());
    const QString insert =
        QStringLiteral("INSERT INTO 提交凭据(凭据, 会话, 写入时间) VALUES (CAST(pg_current_xact_id() AS TEXT) || ':' || "
                       "CAST(? AS TEXT) || ':' || CAST(? AS TEXT), ?, CURRENT_TIMESTAMP) RETURNING 凭据, %1")
            .arg(kRunBy);
    return {{removal, {session, pgArray(keep)}}, {insert, {session, randomHex(2), session}}};
}

std::vector<Step> beginSteps(const QString& begin, const QString& session, const QStringList& kept, Sweep sweep)
{
    std::vector<Step> steps{{begin, {}}};
    for (Step& step : receiptSteps(session, kept, sweep))
        steps.push_back(std::move(step));
    return steps;
}

std::vector<Step> receiptlessBeginSteps(const QString& begin, const QString& idQuery)
{
    return {{begin, {}}, {idQuery + QStringLiteral(", %1, %2").arg(kRunBy, readyProbe()), {}}};
}

// Leaving receipts behind is harmless (a later BEGIN sweeps them), so the
// deletion commits once written here: under a synchronous standby that is
// away its COMMIT would otherwise wait without end, and the program's close
// with it. The setting ends with the transaction.
std::vector<Step> closingSteps(const QString& session)
{
    return {{QStringLiteral("BEGIN"), {}},
            {QStringLiteral("SET LOCAL synchronous_commit = local"), {}},
            {QStringLiteral("DELETE FROM 提交凭据 WHERE 会话 = ?"), {session}},
            {QStringLiteral("COMMIT"), {}}};
}

bool isReceiptId(const QString& transactionId)
{
    return receiptOf(transactionId).count(u':') == 2;
}

namespace {

// What runColumns binds, in its order.
QStringList runParameters(const QString& transactionId)
{
    const RunBy by = runByOf(transactionId);
    return {by.server, by.timeline, by.database, by.started};
}

} // namespace

// The sessions are picked first and ended after: a condition beside the
// ending call might be weighed after it. Whether the transaction still runs
// is asked once the ending is over (a CASE weighs its conditions in turn)
// of the server's live lock table, not of the sessions' list nor of the
// statement's snapshot, both read before: a transaction holds the lock on
// its own id until it is over and visible to all, its COMMIT's wait on a
// standby included, whatever its process does after. Only the start that
// ran it can still run it, or have a session of it to end: a later one
// ended them all as it started. The lock table alone tells: no other
// reading of the server's record says anything it does not.
QString endTransactionQuery(int boundMs)
{
    return QStringLiteral("WITH p AS MATERIALIZED (SELECT %1, CAST(? AS INTEGER) AS pid, CAST(? AS TEXT) AS xid32), "
                          "here AS MATERIALIZED (SELECT %2 AS same FROM p), "
                          "running AS MATERIALIZED (SELECT a.pid, a.wait_event = 'SyncRep' AS at_standby "
                          "FROM pg_stat_activity a, here, p WHERE here.same "
                          "AND (a.pid = p.pid OR p.pid = 0) "
                          "AND a.pid <> pg_backend_pid() AND CAST(a.backend_xid AS TEXT) = p.xid32) "
                          "SELECT here.same, CASE WHEN (SELECT COUNT(*) FROM running "
                          "WHERE NOT pg_terminate_backend(running.pid, %3)) < 0 OR NOT here.same THEN NULL "
                          "WHEN EXISTS (SELECT 1 FROM pg_locks l WHERE l.locktype = 'transactionid' AND l.granted "
                          "AND l.mode = 'ExclusiveLock' AND CAST(l.transactionid AS TEXT) = p.xid32) THEN TRUE "
                          "ELSE FALSE END, "
                          "EXISTS (SELECT 1 FROM running WHERE running.at_standby) FROM here, p")
        .arg(runColumns(), veryRun())
        .arg(boundMs);
}

// The server's sessions show the transaction's id without its epoch.
QStringList endTransactionParameters(const QString& transactionId)
{
    const RunBy by = runByOf(transactionId);
    const QString full = fullIdOf(receiptOf(transactionId));
    return runParameters(transactionId)
           + QStringList{QString::number(by.process), QString::number(full.toULongLong() & 0xffffffffULL)};
}

namespace {

// The words the status question answers, and what each says: the one
// place both the question and its reading take them from.
struct StatusWord {
    const char* word;
    CommitFate fate;
    NotKnownWhy why;
};
constexpr StatusWord kStatusWords[] = {
    {"committed", CommitFate::Committed, NotKnownWhy::NotAsked},
    {"aborted", CommitFate::Aborted, NotKnownWhy::NotAsked},
    {"restarted", CommitFate::NotKnown, NotKnownWhy::Restarted},
    {"elsewhere", CommitFate::NotKnown, NotKnownWhy::Elsewhere},
    {"older record", CommitFate::NotKnown, NotKnownWhy::OlderRecord},
};

// A word of the answer as a text of the question.
QString said(const StatusWord& word)
{
    return quoted(QLatin1String(word.word));
}

const StatusWord& wordFor(CommitFate fate, NotKnownWhy why = NotKnownWhy::NotAsked)
{
    for (const StatusWord& word : kStatusWords)
        if (word.fate == fate && word.why == why)
            return word;
    qFatal("no status word for that fate");
}

} // namespace

StatusAnswer statusAnswerOf(const QString& answered)
{
    for (const StatusWord& word : kStatusWords)
        if (answered == QLatin1String(word.word))
            return {word.fate, word.why};
    return {CommitFate::NotKnown, NotKnownWhy::NoLongerSays};
}

// A bare id (no receipt: the schema was being built) is read from the
// server's record of transactions, which a later start, or a copy, may
// have given to another transaction since: only the start that ran it
// says.
QString statusQuery(const QString& transactionId)
{
    const QString committed = said(wordFor(CommitFate::Committed));
    const QString aborted = said(wordFor(CommitFate::Aborted));
    const bool receipt = isReceiptId(transactionId);
    const QString stored = receipt ? QStringLiteral("WHEN EXISTS (SELECT 1 FROM 提交凭据 r WHERE r.凭据 = p.id) "
                                                    "THEN %1 ")
                                         .arg(committed)
                                   : QString();
    const QString ofThisRun =
        receipt ? QStringLiteral("CASE WHEN EXISTS (SELECT 1 FROM 提交凭据清除 c WHERE c.事务上限 >= p.xid) THEN NULL "
                                 "ELSE %1 END")
                      .arg(aborted)
                : QStringLiteral("CASE WHEN CAST(p.id AS xid8) < pg_snapshot_xmax(pg_current_snapshot()) "
                                 "THEN CASE pg_xact_status(CAST(p.id AS xid8)) WHEN 'committed' THEN %1 "
                                 "WHEN 'aborted' THEN %2 END END")
                      .arg(committed, aborted);
    return QStringLiteral("SELECT CASE WHEN pg_is_in_recovery() THEN %7 %1"
                          "WHEN %2 THEN %3 "
                          "WHEN p.database = '' AND %4 THEN %8 "
                          "WHEN %4 AND %5 = p.database THEN %9 "
                          "ELSE %7 END "
                          "FROM (SELECT %6, CAST(? AS TEXT) AS id, CAST(? AS BIGINT) AS xid) p")
        .arg(stored, veryRun(), ofThisRun, sameServer(), kDatabase, runColumns(),
             said(wordFor(CommitFate::NotKnown, NotKnownWhy::Elsewhere)),
             said(wordFor(CommitFate::NotKnown, NotKnownWhy::OlderRecord)),
             said(wordFor(CommitFate::NotKnown, NotKnownWhy::Restarted)));
}

QStringList statusParameters(const QString& transactionId)
{
    const QString receipt = receiptOf(transactionId);
    return runParameters(transactionId) + QStringList{receipt, fullIdOf(receipt)};
}

} // namespace platform::commit_receipts
