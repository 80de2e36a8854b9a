#include "common/store_transaction.h"

#include "common/stock_posting.h"
#include "platform/db/db.h"

namespace common {

using platform::DbError;

namespace {

// Leaves the transaction of a write that returned something other than
// success: nothing it wrote may stay.
struct RollBack {};

} // namespace

QString failureMessage(const std::exception& error)
{
    const auto* db = dynamic_cast<const DbError*>(&error);
    qWarning("write failed: %s", db ? qPrintable(db->logText()) : error.what());
    if (dynamic_cast<const platform::UnstorableText*>(&error))
        return platform::kUnstorableText;
    return db && db->isRetryable() ? platform::kDatabaseBusy : kWriteFailed;
}

SaveOutcome saveInTransaction(platform::Db& db, const std::function<SaveOutcome()>& write)
{
    try {
        db.ensureConnection();
        SaveOutcome outcome;
        try {
            platform::runInTransaction(db, [&] {
                outcome = write();
                if (!outcome.saved())
                    throw RollBack{};
            });
        } catch (const RollBack&) {
        }
        return outcome;
    } catch (const StockRowsMissing& e) {
        return SaveOutcome::needsAnswers(stockQuestions(e.rows()));
    } catch (const Refused& e) {
        return SaveOutcome::refused(e.refusal());
    } catch (const platform::UnstorableText& e) {
        return SaveOutcome::refused(Refusal(e.text()));
    } catch (const DbError& e) {
        return SaveOutcome::failed(failureMessage(e));
    }
}

WriteOutcome writeInTransaction(platform::Db& db, const std::function<QStringList()>& write)
{
    try {
        db.ensureConnection();
        QStringList notices;
        platform::runInTransaction(db, [&] { notices = write(); });
        return WriteOutcome::done(notices);
    } catch (const Refused& e) {
        return WriteOutcome::refused(e.refusal());
    } catch (const platform::UnstorableText& e) {
        return WriteOutcome::refused(Refusal(e.text()));
    } catch (const DbError& e) {
        return WriteOutcome::failure(failureMessage(e));
    }
}

WriteOutcome writeInTransaction(platform::Db& db, const std::function<WriteOutcome()>& write)
{
    try {
        db.ensureConnection();
        WriteOutcome outcome;
        try {
            platform::runInTransaction(db, [&] {
                outcome = write();
                if (!outcome.ok)
                    throw RollBack{};
            });
        } catch (const RollBack&) {
        }
        return outcome;
    } catch (const Refused& e) {
        return WriteOutcome::refused(e.refusal());
    } catch (const platform::UnstorableText& e) {
        return WriteOutcome::refused(Refusal(e.text()));
    } catch (const DbError& e) {
        return WriteOutcome::failure(failureMessage(e));
    }
}

} // namespace common
