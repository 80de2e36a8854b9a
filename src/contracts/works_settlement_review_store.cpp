/*
 * Carries the settlement's two review levels to the review service and reads the sheet that the
 * reviewer sees. A decision checks the right of its step first, then runs the service in one
 * transaction with two hooks of its own: one locks the contract, the other refuses a result that
 * would leave payments on a settlement that no longer counts. The row reading at the end stands
 * apart from the store and feeds the review window with whichever columns it asks for.
 */
#include "contracts/works_settlement_review_store.h"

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

// A step other than 2 becomes 1, so step_ and the function number taken from it agree: 0 or 3 acts
// as the first level.
WorksSettlementReviewStore::WorksSettlementReviewStore(Db& db, const common::Session& session, int step)
    : db_(db), session_(session), step_(step == 2 ? 2 : 1)
{
}

const review::ReviewKind& WorksSettlementReviewStore::kind()
{
    return review::kindNamed(names::review_kind::kContractSettlement);
}

namespace {

// A settlement payment or retention return, pending ones too, pays on the
// settlement only while it counts: passed afterwards, a pending one would
// pay on a settlement that no longer does.
review::ReviewEffects settlementEffects()
{
    review::ReviewEffects effects;
    effects.lockCountedAgainst = [](Db& db, const review::DocumentKey& key) { lockContract(db, key.value(0).toString()); };
    // Both conditions must hold for the refusal: the settlement does not count and a payment names
    // it. A settlement that still counts skips the payment query.
    effects.checkDependents = [](Db& db, const review::DocumentKey& key) {
        const QString number = key.value(0).toString();
        if (!effectiveWorksSettlementAmount(db, number) && settlementPaidAgainst(db, number))
            throw Refused(WorksSettlementReviewStore::kPaidAgainstNoUndo);
        markWorksContracts(db, {number});
    };
    return effects;
}

} // namespace

WriteOutcome WorksSettlementReviewStore::decide(const QString& contractText, review::ReviewDecision decision,
                                                const QString& opinion)
{
    // Checked before the transaction opens, so a user without the right takes no lock.
    if (auto refusal = common::functionRefusal(db_, session_, functionOf(step_)))
        return WriteOutcome::refused(*refusal);
    return common::writeInTransaction(db_, [&]() -> WriteOutcome {
        review::DecisionRules rules;
        rules.effects = settlementEffects();
        rules.secondLevelPassed = kSecondLevelPassed;
        review::ReviewService(db_, session_)
            .decide(kind(), {platform::trimmedText(contractText)}, step_, decision, opinion, rules);
        return WriteOutcome::done();
    });
}

std::vector<QVariantList> reviewedWorksSettlementRows(Db& db, const QString& contract, const QStringList& columns)
{
    // Column names cannot be bound as parameters, so each goes through checkedIdentifier before it
    // is joined into the SQL text.
    QStringList read;
    for (const QString& column : columns)
        read << Db::checkedIdentifier(column);
    // The line's 金额 and 行ID get names of their own here, so that the outer SELECT can ask for them
    // and sort by them without meeting a settlement column.
    const QString joined = QStringLiteral(
        "SELECT s.*, c.合同名称 AS 合同性质, l.序号, l.项目名称, l.工作量, l.单价, l.单位, l.金额 AS 明细金额, l.实际工作量, "
        "l.实际单价, l.实际金额, l.bz1, l.行ID AS 明细行ID FROM 合同结算表 s LEFT JOIN 合同表 c ON c.编号 = s.合同编号 "
        "LEFT JOIN 合同明细表 l ON l.合同编号 = s.合同编号");
    const platform::Rows rows = db.query(
        QStringLiteral("SELECT %1 FROM (%2) d WHERE 合同编号 = ? ORDER BY 明细行ID").arg(read.join(u','), joined),
        {platform::trimmedText(contract)});
    std::vector<QVariantList> result;
    result.reserve(size_t(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        QVariantList values;
        for (int c = 0; c < columns.size(); ++c)
            values << rows.at(r, c);
        result.push_back(values);
    }
    return result;
}

} // namespace contracts
