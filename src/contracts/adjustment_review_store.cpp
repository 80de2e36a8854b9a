/*
 * Guards review decisions on a claim, reward or change with a permission check, a contract lock
 * and the settlement rule. The three public calls differ only in the step they hand to decide,
 * which refuses a missing permission before a transaction opens, then locks the contract, tests
 * whether it is still open and lets ReviewService decide at level 1. The permission refusal is
 * returned as an outcome, while those found inside the transaction are thrown as Refused.
 */
#include "contracts/adjustment_review_store.h"

#include "common/store_rights.h"
#include "common/messages.h"
#include "common/session.h"
#include "common/store_transaction.h"
#include "contracts/contract_seam.h"
#include "platform/db/db.h"
#include "review/review_service.h"

namespace contracts {

using common::Refused;
using common::WriteOutcome;

AdjustmentReviewStore::AdjustmentReviewStore(platform::Db& db, const common::Session& session, AdjustmentKind kind)
    : db_(db), session_(session), config_(adjustmentConfig(kind))
{
}

int AdjustmentReviewStore::functionOf(AdjustmentKind kind)
{
    switch (kind) {
    case AdjustmentKind::Claim: return 128;
    case AdjustmentKind::Reward: return 127;
    case AdjustmentKind::Change: return 126;
    }
    return 128;
}

const QString& AdjustmentReviewStore::settledUndo(AdjustmentKind kind)
{
    return kind == AdjustmentKind::Change ? kSettledChangeUndo : kSettledUndo;
}

WriteOutcome AdjustmentReviewStore::pass(const QString& contract, int serial, const QString& opinion)
{
    return decide(contract, serial, Step::Pass, opinion);
}

WriteOutcome AdjustmentReviewStore::reject(const QString& contract, int serial, const QString& opinion)
{
    return decide(contract, serial, Step::Reject, opinion);
}

WriteOutcome AdjustmentReviewStore::undo(const QString& contract, int serial)
{
    return decide(contract, serial, Step::Undo, QString());
}

WriteOutcome AdjustmentReviewStore::decide(const QString& contract, int serial, Step step, const QString& opinion)
{
    if (auto refusal = common::functionRefusal(db_, session_, functionOf(config_.kind)))
        return WriteOutcome::refused(*refusal);
    return common::writeInTransaction(db_, [&]() -> WriteOutcome {
        const std::optional<ContractRow> row = lockContract(db_, contract);
        // Must come before the not-found test below: an undo answers a missing contract with the
        // same message as a settled one, while a pass or a rejection gets kNotFoundRefusal.
        if (step == Step::Undo && (!row || !row->open))
            throw Refused(settledUndo(config_.kind));
        if (!row)
            throw Refused(review::kNotFoundRefusal);
        // A rejection takes nothing from a settlement; a pass or an undo would.
        if (!row->open && step != Step::Reject)
            throw Refused(kSettled);
        const review::ReviewDecision decision = step == Step::Pass     ? review::ReviewDecision::Pass
                                                : step == Step::Reject ? review::ReviewDecision::Reject
                                                                       : review::ReviewDecision::Undo;
        review::DecisionRules rules;
        rules.effects = adjustmentEffects();
        // The key is contract first, serial second, because adjustmentEffects reads the contract
        // at position 0. It carries the number from the locked row, not the caller's text.
        review::ReviewService(db_, session_)
            .decide(review::kindNamed(config_.reviewKind), {row->number, serial}, 1, decision, opinion, rules);
        return WriteOutcome::done();
    });
}

} // namespace contracts
