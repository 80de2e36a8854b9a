/*
 * Runs a store's write in one transaction and turns the way it ended into an outcome for the
 * window. saveInTransaction and both writeInTransaction overloads wrap runInTransaction in a
 * lambda and hand it to throughSeam, which connects first and translates the exceptions it knows.
 * A returned outcome that is not a success is rolled back by throwing RollBack, which is caught
 * outside the transaction so that the outcome itself survives. A commit whose answer was lost
 * becomes an UnsettledCommit, which can ask the database about it later.
 */
#include "common/store_transaction.h"

#include "common/document_numbers.h"
#include "common/read_or.h"
#include "common/stock_posting.h"
#include "platform/db/db.h"
#include "platform/db/timelines_seen.h"

#include <type_traits>

namespace common {

using platform::DbError;

namespace {

// Leaves the transaction of a write that returned something other than
// success: nothing it wrote may stay.
struct RollBack {};

// The two outcome types name their failure differently. Any type other than SaveOutcome takes the
// WriteOutcome branch.
template <class Outcome>
Outcome failedWith(const QString& message)
{
    if constexpr (std::is_same_v<Outcome, SaveOutcome>)
        return SaveOutcome::failed(message);
    else
        return WriteOutcome::failure(message);
}

// A write refused with the connection gone: why, where that is not the
// server being away.
QString serverAwayMessage(const platform::Db& db)
{
    const QString why = whyNoConnection(db, kServerAway);
    return why == kServerAway ? why : why + kNothingDoneEntryKept;
}

// What every write answers alike, whatever it wrote. A server that cannot
// be reached is told as such before anything is sent; `unknown` answers a
// commit whose answer was lost while the server cannot say what became of it.
template <class Outcome, class Write, class Unknown>
Outcome throughSeam(platform::Db& db, const Write& write, const Unknown& unknown)
{
    try {
        // Inside the try, so a DbError thrown while connecting also ends as an outcome.
        db.ensureConnection();
        if (!db.isOpen())
            return failedWith<Outcome>(serverAwayMessage(db));
        return write();
    } catch (const platform::CommitOutcomeUnknown& e) {
        // Called for its log line only; the text it returns is dropped because `unknown` words the
        // answer.
        failureMessage(e);
        return unknown(unsettledCommit(db, e.transactionId()));
    } catch (const Refused& e) {
        // A refusal is an answer to the user rather than a failure, so it is not logged.
        return Outcome::refused(e.refusal());
    } catch (const platform::UnstorableText& e) {
        return Outcome::refused(Refusal(e.text()));
    } catch (const DbError& e) {
        const QString message = failureMessage(e);
        // The error is already logged. If the connection is gone, that explains more to the user
        // than the statement that happened to fail, so its message takes over.
        return failedWith<Outcome>(db.isOpen() ? message : serverAwayMessage(db));
    }
}

WriteOutcome writeUnknown(UnsettledCommit unsettled)
{
    // The wording asks `unsettled` for its reason, so it has to be taken before the move below.
    const QString told = notKnownMessage(unsettled, false);
    return WriteOutcome::outcomeUnknown(told, std::move(unsettled));
}

} // namespace

UnsettledCommit unsettledCommit(platform::Db& db, const QString& transactionId)
{
    // Without an id there is nothing to ask the server about, so none of the callbacks is set.
    if (transactionId.isEmpty())
        return {};
    UnsettledCommit unsettled;
    // The callbacks copy the id but keep `db` by reference: the Db must outlive every copy of the
    // result.
    unsettled.ask = [&db, transactionId] { return db.commitFate(transactionId); };
    unsettled.recorded = [&db, transactionId] { return db.recordedCommitFate(transactionId); };
    unsettled.why = [&db, transactionId] { return db.whyNotKnown(transactionId); };
    unsettled.hereOnly = [&db, transactionId] { return db.committedOnThisServerOnly(transactionId); };
    unsettled.transaction = transactionId;
    return unsettled;
}

NotKnownWords notKnownWordsOf(platform::NotKnownWhy why)
{
    using platform::NotKnownWhy;
    static const QString none;
    switch (why) {
    case NotKnownWhy::NotAsked: return {kNotKnownNotAsked, none, none};
    case NotKnownWhy::StillRunning: return {kNotKnownStillRunning, none, kKeptWhyStillRunning};
    case NotKnownWhy::NoLongerSays: return {kNotKnownNoLongerSays, kLookItUpBeforeTypingAgain, kKeptWhyNoLongerSays};
    case NotKnownWhy::Restarted:
        return {kNotKnownServerStartedAgain, kLookItUpOnTheServerThatRanIt, kKeptWhyServerStartedAgain};
    case NotKnownWhy::Elsewhere:
        return {kNotKnownAnotherServer, kLookItUpInTheDatabaseThatRanIt, kKeptWhyAnotherServer};
    case NotKnownWhy::OlderRecord: return {kNotKnownOlderRecord, kLookItUpWhereItWasSaved, kKeptWhyOlderRecord};
    }
    // Only a value outside the cases gets here, and it is answered like NotAsked. With no default
    // label, a compiler can warn when a new reason is added.
    return {kNotKnownNotAsked, none, none};
}

QString stillNotKnownMessage(const UnsettledCommit& unsettled, const QString& whether)
{
    const NotKnownWords words = notKnownWordsOf(unsettled.whyNotKnown());
    // For NotAsked and StillRunning there is no look-up advice, and the message ends with the
    // reason.
    return words.because.arg(whether) + words.lookUp;
}

QString notKnownMessage(const UnsettledCommit& unsettled, bool save, const QString& toldAs)
{
    // With no reason to give, a general text serves. `toldAs` counts only for a write; a save has
    // its own wording in both branches.
    if (unsettled.whyNotKnown() == platform::NotKnownWhy::NotAsked)
        return save ? kSaveNotKnown : toldAs.isEmpty() ? kWriteOutcomeUnknown : kWriteOnOutcomeUnknown.arg(toldAs);
    const QString whether = save            ? QStringLiteral("这次保存是否已经存入")
                            : toldAs.isEmpty() ? QStringLiteral("这次操作是否已经生效")
                                               : toldAs + QStringLiteral("是否已经生效");
    return stillNotKnownMessage(unsettled, whether);
}

QString failureMessage(const std::exception& error)
{
    // Null for an exception that is not a DbError, hence the tests of `db` below.
    const auto* db = dynamic_cast<const DbError*>(&error);
    qWarning("write failed: %s", db ? qPrintable(db->logText()) : error.what());
    if (dynamic_cast<const platform::UnstorableText*>(&error))
        return platform::kUnstorableText;
    // Uses `db` untested, relying on TimelineRefusal being a kind of DbError.
    if (dynamic_cast<const platform::TimelineRefusal*>(&error))
        return db->text();
    if (dynamic_cast<const platform::CommitOutcomeUnknown*>(&error))
        return kWriteOutcomeUnknown;
    // This and the read-only test stand before isRetryable, so an error that also counts as
    // retryable keeps the more exact text.
    if (db && db->isLockWaitTimeout())
        return kLockWaitedTooLong;
    if (db && db->isReadOnlyRefusal())
        return platform::kServerTakesNoWrites;
    return db && db->isRetryable() ? platform::kDatabaseBusy : kWriteFailed;
}

SaveOutcome saveInTransaction(platform::Db& db, const std::function<SaveOutcome()>& write)
{
    const NumbersDrawn drawn;
    // Outside the lambda, like `drawn`, because the unknown answer needs both after the
    // transaction has ended. write() has filled in the number before COMMIT is sent, so a lost
    // answer can still say which document is in doubt.
    SaveOutcome outcome;
    const auto save = [&] {
        try {
            platform::runInTransaction(db, [&] {
                outcome = write();
                // A question is asked only of what can be saved: a write
                // that asks after writing is refused first where its
                // COMMIT would be.
                if (outcome.status == SaveOutcome::Status::NeedsAnswers)
                    db.runCommitChecksNow();
                if (!outcome.saved())
                    throw RollBack{};
            });
        } catch (const RollBack&) {
        } catch (const StockRowsMissing& e) {
            // The posting threw out of write(), so `outcome` was not assigned by it; the questions
            // are built from the exception's rows.
            return SaveOutcome::needsAnswers(stockQuestions(e.rows()));
        }
        // saved() is asked first because a write that was rolled back has no commit of its own to
        // report on.
        if (outcome.saved() && db.lastCommitOnThisServerOnly())
            outcome.notices << kStoredOnThisServerOnly;
        return outcome;
    };
    return throughSeam<SaveOutcome>(db, save, [&](UnsettledCommit unsettled) {
        const QString& number = outcome.number;
        SaveOutcome unknown = SaveOutcome::unknown(notKnownMessage(unsettled, true), number);
        unknown.level = outcome.level;
        unknown.toldAs = outcome.toldAs;
        // Moved only after the message was worded from it; the number and name are then set on the
        // moved copy.
        unknown.unsettled = std::move(unsettled);
        unknown.unsettled.number = number;
        unknown.unsettled.toldAs = outcome.toldAs;
        unknown.unsettled.numberDrawn = drawn.drew(number);
        return unknown;
    });
}

// This write has no way to return a refusal: coming back at all means success, and it must throw
// to be rolled back.
WriteOutcome writeInTransaction(platform::Db& db, const std::function<QStringList()>& write)
{
    const auto run = [&] {
        QStringList notices;
        platform::runInTransaction(db, [&] { notices = write(); });
        if (db.lastCommitOnThisServerOnly())
            notices << kStoredOnThisServerOnly;
        return WriteOutcome::done(notices);
    };
    return throughSeam<WriteOutcome>(db, run, writeUnknown);
}

WriteOutcome writeInTransaction(platform::Db& db, const std::function<WriteOutcome()>& write)
{
    const auto run = [&] {
        // Local to the lambda, unlike in saveInTransaction: writeUnknown needs nothing from the
        // outcome.
        WriteOutcome outcome;
        try {
            platform::runInTransaction(db, [&] {
                outcome = write();
                if (!outcome.ok)
                    throw RollBack{};
            });
        } catch (const RollBack&) {
        }
        if (outcome.ok && db.lastCommitOnThisServerOnly())
            outcome.notices << kStoredOnThisServerOnly;
        return outcome;
    };
    return throughSeam<WriteOutcome>(db, run, writeUnknown);
}

} // namespace common
