#pragma once

// The one review level of claims, rewards and changes, in front of the
// review service (which checks the user's sites, decides only from the state
// it read and makes the reviewer the logged-in user). Each decision locks
// the contract first, as the saves do, and a settled contract is neither
// passed on nor taken back. No decision leaves the contract's payments
// above what may be paid (adjustmentEffects).

#include "common/outcome.h"
#include "contracts/adjustment_store.h"

#include <QString>

namespace common { class Session; }
namespace platform { class Db; }

namespace contracts {

class AdjustmentReviewStore {
public:
    AdjustmentReviewStore(platform::Db& db, const common::Session& session, AdjustmentKind kind);

    // The permission of each kind's review window.
    static int functionOf(AdjustmentKind kind);

    common::WriteOutcome pass(const QString& contract, int serial, const QString& opinion);
    common::WriteOutcome reject(const QString& contract, int serial, const QString& opinion);
    common::WriteOutcome undo(const QString& contract, int serial);

    static inline const QString kSettled = QStringLiteral("该合同已经结算，不能审核或反审核！");
    // An undo on a settled contract, or on none.
    static inline const QString kSettledUndo = QStringLiteral("该合同已经结算不能反审核，请检查!");
    static inline const QString kSettledChangeUndo = QStringLiteral("该合同变更的合同已经结算不能反审核，请检查!");
    static const QString& settledUndo(AdjustmentKind kind);

private:
    enum class Step { Pass, Reject, Undo };
    common::WriteOutcome decide(const QString& contract, int serial, Step step, const QString& opinion);

    platform::Db& db_;
    const common::Session& session_;
    const AdjustmentConfig& config_;
};

} // namespace contracts
