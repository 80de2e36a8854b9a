/*
 * Carries out a review decision on one contract payment for the level the store was made for.
 * decide tests the level's right, then opens a transaction, locks the contract and passes the
 * review service a set of rules: the payment's effects, the undo guard and the refresh of the
 * settlement's paid state. The guard uses the locked contract's open flag.
 */
#include "contracts/contract_payment_review_store.h"

#include "common/store_rights.h"
#include "common/messages.h"
#include "common/names.h"
#include "common/session.h"
#include "common/store_transaction.h"
#include "contracts/contract_payment_store.h"
#include "contracts/contract_seam.h"
#include "platform/db/db.h"

namespace contracts {

using common::Refused;
using common::WriteOutcome;
using platform::Db;

// A step other than 2 counts as level 1, the same reading functionOf uses.
ContractPaymentReviewStore::ContractPaymentReviewStore(Db& db, const common::Session& session, int step)
    : db_(db), session_(session), step_(step == 2 ? 2 : 1)
{
}

const review::ReviewKind& ContractPaymentReviewStore::kind() const
{
    return review::kindNamed(names::review_kind::kContractPayment);
}

// Read under the contract's lock, from the stored row, not from the screen.
void ContractPaymentReviewStore::refuseUndo(const QString& contract, int serial, bool contractOpen)
{
    const platform::Rows row = db_.query(
        QStringLiteral("SELECT 审核状态2, 付款类别, 级别 FROM 合同付款表 WHERE 合同编号 = ? AND 机器编号 = ?"), {contract, serial});
    if (row.isEmpty())
        throw Refused(review::kNotFoundRefusal);
    if (step_ == 1 && platform::trimmedText(platform::textOf(row.at(0, 0))) == review::kPassed)
        throw Refused(kSecondLevelPassed);
    // The level stored on the payment says which step is final: with level 2, an undo at step 1 is
    // not final and passes the settled test.
    const bool finalLevel = row.at(0, 2).toInt() == step_;
    if (finalLevel && !contractOpen && platform::trimmedText(platform::textOf(row.at(0, 1))) != kSettlementPayment)
        throw Refused(kSettledNoUndo);
}

WriteOutcome ContractPaymentReviewStore::decide(const QString& contractText, int serial, review::ReviewDecision decision,
                                                const QString& opinion)
{
    if (auto refusal = common::functionRefusal(db_, session_, functionOf(step_)))
        return WriteOutcome::refused(*refusal);
    return common::writeInTransaction(db_, [&]() -> WriteOutcome {
        const std::optional<ContractRow> contract = lockContract(db_, contractText);
        if (!contract)
            throw Refused(review::kNotFoundRefusal);
        review::DecisionRules rules;
        rules.effects = contractPaymentEffects();
        // The closures capture locals by reference, which holds because decide runs them before
        // this block ends.
        rules.refuseUndo = [&] { refuseUndo(contract->number, serial, contract->open); };
        rules.afterDecision = [&] { refreshSettlementPaidState(db_, contract->number); };
        review::ReviewService(db_, session_)
            .decide(kind(), {contract->number, serial}, step_, decision, opinion, rules);
        return WriteOutcome::done();
    });
}

} // namespace contracts
