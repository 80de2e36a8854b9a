#pragma once

// The receipt a PostgreSQL transaction writes in its own first round trip
// (db/schema/0140_commit_receipts.sql), and how a lost COMMIT's fate is read
// from it: the receipt found, the transaction is in this database; not
// found, it is not, whatever the server's transaction id says (the server
// may have been switched or restored underneath, and the id reused there).
// An id without a receipt part is asked by its transaction id alone.

#include <QString>
#include <QStringList>

namespace platform::commit_receipts {

// Whether the database keeps receipts (its schema has the table): 1 or 0,
// as a select-list expression, asked with the session's first statement.
QString readyProbe();

// A new random session key (hex) for one connection's receipts.
QString newSession();

// After `begin`: the receipt of this transaction written under a new id,
// which the script answers, and the session's earlier receipts removed
// but those of `kept` (transactions whose fate is still asked after).
// Receipts older than this many days are removed by any transaction: no
// workstation still asks after one (it asks as soon as it reaches the
// server again), and one that ended without closing leaves its last.
constexpr int kKeptDays = 7;
QString beginScript(const QString& begin, const QString& session, const QStringList& kept);

// As a connection closes with no fate left to ask: its receipts go with it.
QString closingStatement(const QString& session);

bool isReceiptId(const QString& transactionId);

// Before a lost COMMIT's fate is read: its transaction must be unable to
// commit any more. Its session is ended and awaited for at most `boundMs`
// (a COMMIT the server received may still be on its way: held by a link,
// waiting for a lock or a standby). Three parameters: twice the server
// process that ran it (0: not known, any that runs it), then the server's
// short id of the transaction (shortTransactionId). Answers how many
// sessions still run it: 0, and its fate can be read.
QString endTransactionQuery(int boundMs);
QString shortTransactionId(const QString& transactionId);

// One parameter, the id, asked once its transaction can no longer commit
// (endTransactionQuery): 'committed' when its receipt is here, else
// 'aborted' (never committed in this database).
QString statusQuery();

} // namespace platform::commit_receipts
