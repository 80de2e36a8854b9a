/*
 * Carries out review decisions on purchase contracts at one of two levels. decide takes the
 * contract's lock inside a transaction, collects the reasons that can refuse the decision, and
 * leaves the state change to the review service. The lock comes first so that what the checks read
 * still holds when the decision is written.
 */
#include "purchasing/purchase_contract_review_store.h"

#include "common/messages.h"
#include "common/names.h"
#include "common/session.h"
#include "common/store_transaction.h"
#include "materials/purchase_contract_lock.h"
#include "platform/db/db.h"

namespace purchasing {

review::ReviewEffects purchaseContractEffects()
{
    review::ReviewEffects effects;
    effects.checkDependents = [](platform::Db& db, const review::DocumentKey& key) {
        // Only payments that meet the payment kind's effective condition block the change. Their
        // numbers, sorted, fill %1 of the refusal, so payments A1 and A2 are named as A1、A2.
        const QStringList paid =
            db.query(QStringLiteral("SELECT 工资编号 FROM 供应商帐目明细 WHERE 合同编号 = ? AND ")
                         + review::effectiveCondition(names::review_kind::kPurchaseContractPayment)
                         + QStringLiteral(" ORDER BY 工资编号"),
                     {platform::trimmedText(key.value(0).toString())})
                .texts(0);
        if (!paid.isEmpty())
            throw common::Refused(kContractPaidRefusal.arg(paid.join(QStringLiteral("、"))));
    };
    return effects;
}

// Any step other than 2 becomes 1, so a 0 or 3 decides at the first level and the two-way choices
// on step_ have no third case.
PurchaseContractReviewStore::PurchaseContractReviewStore(platform::Db& db, const common::Session& session, int step)
    : db_(db), session_(session), step_(step == 2 ? 2 : 1)
{
}

const review::ReviewKind& PurchaseContractReviewStore::kind()
{
    return review::kindNamed(names::review_kind::kPurchaseContract);
}

int PurchaseContractReviewStore::function() const
{
    return common::functionOf(*kind().rights, step_ == 2 ? common::StoreAction::Review2 : common::StoreAction::Review1);
}

common::WriteOutcome PurchaseContractReviewStore::decide(const QString& number, review::ReviewDecision decision,
                                                         const QString& opinion)
{
    // The review service checks the level's right, which the contracts declare.
    return common::writeInTransaction(db_, [&] {
        materials::lockPurchaseContract(db_, number);
        review::ReviewService reviews(db_, session_);
        const review::DocumentKey key{platform::trimmedText(number)};
        review::DecisionRules rules;
        rules.effects = purchaseContractEffects();
        rules.secondLevelPassed = common::Refusal{kContractSecondPassedRefusal, {}, 0, false};
        // Read under the contract's lock: a settlement cannot slip in
        // between this check and the undo.
        rules.refuseUndo = [&] {
            if (reviews.state(kind(), key).settled)
                throw common::Refused(common::Refusal{kContractSettledUndoRefusal, {}, 0, false});
        };
        // refuseUndo holds references to reviews and key, so rules must not outlive this call.
        reviews.decide(kind(), key, step_, decision, opinion, rules);
        return QStringList();
    });
}

} // namespace purchasing
