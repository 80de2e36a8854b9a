#pragma once

// The edge every store's write passes: one transaction (retried as a whole
// on a deadlock or serialization failure), and whatever the write threw
// turned into the one answer a window understands.
//
//   an outcome other than Saved / done returned by the write -> rolled
//        back, returned as it is (a store's own refusals are returned)
//   common::Refused (thrown by the document lock, the stock posting or the
//        review service)                                 -> Refused, its field
//   common::StockRowsMissing                             -> NeedsAnswers
//   platform::DbError                                    -> Failed with a plain
//        message ("数据库繁忙..." after the retries, "连接不上数据库服务器..."
//        when the server is away, and then before anything is sent, "另一台
//        工作站正在保存…" after a lock waited its bound); the
//        driver's text goes to the log, never to the user
//   platform::CommitOutcomeUnknown (the answer to COMMIT lost, the server
//        not to be asked)                                -> Unknown (a save,
//        with its number) or not known yet (a write): how to see whether it
//        went through, never "not saved"
//
// The write runs again from scratch on a retry: it reads what it needs
// inside, and keeps no state between tries.

#include "common/outcome.h"

#include <functional>

namespace platform { class Db; }

namespace common {

// A save: `write` returns the Saved outcome once its rows are written; the
// transaction commits after it returns. Any other outcome rolls back; one
// with questions first runs the checks its COMMIT would (Db::
// runCommitChecksNow), so that a write that asks after writing is refused
// rather than asked where it could not be saved.
SaveOutcome saveInTransaction(platform::Db& db, const std::function<SaveOutcome()>& write);
// A delete, a review decision or any other single write: `write` returns
// the notices to show after the commit.
WriteOutcome writeInTransaction(platform::Db& db, const std::function<QStringList()>& write);
// The same for a write that may refuse on what it reads: a refused outcome
// rolls back.
WriteOutcome writeInTransaction(platform::Db& db, const std::function<WriteOutcome()>& write);

// How an entry learns later what became of the transaction `transactionId`
// whose COMMIT answer was lost on `db` (also one lost in an earlier run,
// once `db` follows it): empty for an empty id.
UnsettledCommit unsettledCommit(platform::Db& db, const QString& transactionId);

// The plain message for a failed write, its driver text logged.
QString failureMessage(const std::exception& error);

} // namespace common
