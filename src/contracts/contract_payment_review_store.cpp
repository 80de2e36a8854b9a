#include "contracts/contract_payment_review_store.h"

#include "common/store_rights.h"
#include "common/messages.h"
#include "common/names.h"
#include "common/session.h"
#include "common/store_transaction.h"
#include "contracts/contract_payment_store.h"
#include "contracts/contract_seam.h"
#include "contracts/works_settlement_store.h"
#include "platform/db/db.h"

namespace contracts {

using common::Refused;
using common::WriteOutcome;
using platform::Db;

namespace {

review::ReviewEffects paymentReviewEffects()
{
    review::ReviewEffects effects;
    effects.apply = [](Db& db, const review::DocumentKey& key) {
        writePaymentLedgerRow(db, key.value(0).toString(), key.value(1).toInt());
    };
    effects.reverse = [](Db& db, const review::DocumentKey& key) {
        removePaymentLedgerRow(db, key.value(0).toString(), key.value(1).toInt());
    };
    return effects;
}

} // namespace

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
    if (step_ == 1 && platform::textOf(row.at(0, 0)).trimmed() == review::kPassed)
        throw Refused(kSecondLevelPassed);
    const bool finalLevel = row.at(0, 2).toInt() == step_;
    if (finalLevel && !contractOpen && platform::textOf(row.at(0, 1)).trimmed() != kSettlementPayment)
        throw Refused(kSettledNoUndo);
}

// A settlement payment or retention return pays on the contract's effective
// settlement: passed while there is none, it would book money for nothing.
void ContractPaymentReviewStore::refuseSettlementGone(const ContractRow& contract, int serial)
{
    const QString kind = platform::textOf(db_.scalar(QStringLiteral("SELECT 付款类别 FROM 合同付款表 WHERE 合同编号 = ? AND 机器编号 = ?"),
                                                     {contract.number, serial}))
                             .trimmed();
    if ((kind == kSettlementPayment || kind == kRetentionReturn) && !effectiveWorksSettlementAmount(db_, contract.number))
        throw Refused(ContractPaymentStore::kSettlementNotEffective);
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
        if (decision == review::ReviewDecision::Pass)
            refuseSettlementGone(*contract, serial);
        review::DecisionRules rules;
        rules.effects = paymentReviewEffects();
        rules.refuseUndo = [&] { refuseUndo(contract->number, serial, contract->open); };
        rules.afterDecision = [&] { refreshSettlementPaidState(db_, contract->number); };
        review::ReviewService(db_, session_)
            .decide(kind(), {contract->number, serial}, step_, decision, opinion, rules);
        return WriteOutcome::done();
    });
}

} // namespace contracts
