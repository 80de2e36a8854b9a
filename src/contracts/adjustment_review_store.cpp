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
        if (step == Step::Undo && (!row || !row->open))
            throw Refused(settledUndo(config_.kind));
        if (!row)
            throw Refused(review::kNotFoundRefusal);
        // A rejection takes nothing from a settlement; a pass or an undo would.
        if (!row->open && step != Step::Reject)
            throw Refused(kSettled);
        const review::ReviewKind& kind = review::kindNamed(config_.reviewKind);
        const review::DocumentKey key = {row->number, serial};
        review::ReviewService reviews(db_, session_);
        switch (step) {
        case Step::Pass: reviews.pass(kind, key, 1, opinion); break;
        case Step::Reject: reviews.reject(kind, key, 1, opinion); break;
        case Step::Undo: reviews.undo(kind, key, 1); break;
        }
        return WriteOutcome::done();
    });
}

} // namespace contracts
