#pragma once

// The two review levels of contract receipts and payments, in front of the
// review service (which checks the user's sites, decides only from the
// state it read and makes the reviewer the logged-in user). Each decision
// locks the contract first, as the payment store does, so that a decision,
// a save on the same contract and the settlement's paid state take turns.
//
// The final pass makes the payment effective with its one fund-flow row,
// once the save's own limits hold again (contractPaymentEffects); a
// second-level rejection marks both levels; an undo of the final level
// takes the ledger row back. The undo guards are read under the lock: the
// first level not while the second has passed it, the final level not on
// a settled contract unless the payment is itself a settlement payment.
// After every decision the settlement's paid state follows its effective
// settlement payments.

#include "common/outcome.h"
#include "review/review_service.h"

#include <QString>

namespace common { class Session; }
namespace platform { class Db; }

namespace contracts {

struct ContractRow;

class ContractPaymentReviewStore {
public:
    // step 1: 工程合同付款审核管理, step 2: FrmFbhtFkSh2.
    ContractPaymentReviewStore(platform::Db& db, const common::Session& session, int step);

    static constexpr int kFunction1 = 129;
    static constexpr int kFunction2 = 130;
    static int functionOf(int step) { return step == 2 ? kFunction2 : kFunction1; }

    static inline const QString kSecondLevelPassed = QStringLiteral("该付款二级审核已经通过，无法反审核！");
    static inline const QString kSettledNoUndo = QStringLiteral("该合同已经结算不能进行反审核！");

    int step() const { return step_; }
    const review::ReviewKind& kind() const;

    common::WriteOutcome decide(const QString& contract, int serial, review::ReviewDecision decision,
                                const QString& opinion);

private:
    void refuseUndo(const QString& contract, int serial, bool contractOpen);

    platform::Db& db_;
    const common::Session& session_;
    int step_;
};

} // namespace contracts
