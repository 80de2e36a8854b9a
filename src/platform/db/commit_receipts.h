#pragma once

// The receipt a PostgreSQL transaction writes in its own first round trip
// (db/schema/0140_commit_receipts.sql), and how a lost COMMIT's fate is read
// from it: the receipt found, the transaction is in this database; not
// found, it is not, whatever the server's transaction id says (the server
// may have been switched or restored underneath, and the id reused there).
// An id without a receipt part is asked by its transaction id alone.
//
// Only the server that ran the transaction can say it did not commit, and
// only that very run of it: a standby (in recovery) may not have applied
// the COMMIT yet, and another server never saw it. A copy of the server
// promoted to run on its own shares the server's system identifier and is
// not in recovery, but it writes on a timeline of its own from its
// promotion on: the server is known by both. Neither tells apart two
// databases of one server, nor a base backup of the server started as a
// server of its own (it shares the identifier and the timeline, and goes
// on giving out the same ids): a transaction is known too by its database
// (its oid, which a second database or one copied from it as a template
// does not share) and by the server's start it ran under
// (pg_postmaster_start_time, which a copy started does not share). To
// PostgreSQL a copy started from the server's files is the server after a
// crash, whatever it inherited of the server's own records: so once the
// server has started again, and from any copy, a receipt found says
// "committed" and nothing else is said; the rest stays not known, with why.
//
// Each transaction learns with its BEGIN which server runs it and in which
// of its processes, as the server itself tells them: a connection pooler
// between shows the client library a process number of its own.

#include "platform/db/commit_fate.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace platform::commit_receipts {

// One statement of a script sent in one round trip, its values bound.
struct Step {
    QString sql;
    QStringList values;
};

// Whether the database keeps receipts (its schema has the table, its time
// column and the record of receipts removed): 1 or 0, as a select-list
// expression.
QString readyProbe();

// A new random session key (hex) for one connection's receipts.
QString newSession();

// Who runs the transaction just begun, as the BEGIN steps below answer
// it after the transaction's id: the server process, the server's system
// identifier (which a standby and a promoted copy share with it), the
// timeline it writes on (which a promoted copy does not), the database's
// oid and the server's start (which a base backup started does not). A
// text kept by an older build names no database nor start: no run can be
// proven its own, and only "committed" is told of it.
struct RunBy {
    int process = 0;
    QString server;
    QString timeline;
    QString database;
    QString started;
};
RunBy runByOfAnswer(const QStringList& answer);
// Whether the receiptless BEGIN's answer says the database keeps
// receipts by now.
bool readyInAnswer(const QStringList& answer);

// The one text that names a transaction whose COMMIT answer was lost, all
// a question about it needs: its receipt (or its bare id), then the server
// and the process that ran it. It outlives the connection and the program's
// run alike: kept as text and handed back, it is asked as it was.
QString lostTransactionId(const QString& receiptOrId, const RunBy& runBy);
RunBy runByOf(const QString& transactionId);
// The receipt (or the bare id) of such a text.
QString receiptOf(const QString& transactionId);

// After `begin`: the receipt of this transaction written under a new id,
// which the script answers (then RunBy), and the session's earlier
// receipts removed but those of `kept` (transactions whose fate is still
// asked after).
// Receipts older than this many days are removed too by each connection's
// first transaction (Sweep::Expired; the later ones remove their session's
// own alone, a statement of less to plan each time): a workstation that
// ended without closing leaves its last one, and nothing else would remove
// it. Long enough that no workstation away with a question still open (a
// site office's link down over the new year's holiday, a laptop closed
// with the program open, a program quit with one unsettled and started
// again) comes back after it. A receipt another transaction is removing
// meanwhile is left to it: no BEGIN waits for another's work. What such a
// removal took is recorded (the highest transaction it took), so that a
// question after it reads "not known", never "not stored".
constexpr int kKeptDays = 366;
enum class Sweep { Own, Expired };
std::vector<Step> beginSteps(const QString& begin, const QString& session, const QStringList& kept, Sweep sweep);
// The same receipt for a transaction begun already (receiptlessBeginSteps
// found the database keeps receipts).
std::vector<Step> receiptSteps(const QString& session, const QStringList& kept, Sweep sweep);
// `begin` where the database may not keep receipts yet (its schema is being
// built): answers the transaction's id alone (`idQuery`, a SELECT of one
// value and no FROM), RunBy, then readyProbe().
std::vector<Step> receiptlessBeginSteps(const QString& begin, const QString& idQuery);

// As a connection closes with no fate left to ask: its receipts go with it.
std::vector<Step> closingSteps(const QString& session);

bool isReceiptId(const QString& transactionId);

// Before a lost COMMIT's fate is read: its transaction must be unable to
// commit any more. Its session is ended and awaited for at most `boundMs`
// (a COMMIT the server received may still be on its way: held by a link,
// waiting for a lock or a standby). The parameters are those of
// endTransactionParameters; the query's form is the id's (a receipt's or
// not). Answers three values: whether this is that server, running as itself
// (nothing is ended otherwise, and nothing can be said here), whether
// the transaction still runs (false, and its fate can be read by the next
// statement), and whether the session ended was waiting for a synchronous
// standby to confirm its COMMIT (committed here, then, and maybe not on
// the standby). Still running is what the server's live record says once the
// ending is over: a process held past the bound (stuck in I/O, stopped, on
// a starved host) still runs it, a COMMIT waiting on a synchronous standby
// (written locally, not yet visible) is still running, and so is the
// newest transaction of all, which a snapshot's bounds would take for one
// never given out (their upper bound is one past the last *completed*).
QString endTransactionQuery(int boundMs);
QStringList endTransactionParameters(const QString& transactionId);

// Asked once its transaction can no longer commit (endTransactionQuery),
// with statusParameters: one word, read back by statusAnswerOf. Committed
// when its receipt is in this database (on any server that is not in
// recovery); aborted only where this is the very run of the server and
// database that ran it and its receipt is not there; otherwise why nothing
// more can be said: restarted (the same server and database, another
// start: started again, or a copy started from its files), elsewhere
// (another server, a standby or another database), older record (a text
// that names no run). NULL where that very run cannot say either: its
// receipt may have been removed since (kKeptDays), or it no longer knows
// an id without a receipt.
QString statusQuery(const QString& transactionId);
QStringList statusParameters(const QString& transactionId);
// What statusQuery's answer says, as text (empty for NULL).
struct StatusAnswer {
    CommitFate fate = CommitFate::NotKnown;
    NotKnownWhy why = NotKnownWhy::NotAsked;
};
StatusAnswer statusAnswerOf(const QString& word);

} // namespace platform::commit_receipts
