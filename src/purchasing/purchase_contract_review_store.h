#pragma once

// The decisions of the two review windows of purchase contracts (供销合同审核管理
// and FrmGxHtSh2): the window's right, then the review service on the
// contract's own review columns. A second-level rejection marks both sets and
// a second-level undo sends the contract back to the first level. A
// first-level pass is not taken back while the second level stands passed,
// and no pass is taken back once the contract is settled; both refusals in
// the windows' own words, read under the contract's lock. What stands on a
// contract is the effective payments on it (purchaseContractEffects): an
// undo or a rejection is refused while they stand, naming them.

#include "common/outcome.h"
#include "review/review_service.h"

#include <QString>

namespace common { class Session; }
namespace platform { class Db; }

namespace purchasing {

inline const QString kChooseContractToReview = QStringLiteral("合同编号不能为空，请选择您要审核的供销合同！");
inline const QString kAskUndoContractReview = QStringLiteral("您确认要删除该条合同审核吗！");
inline const QString kContractSecondPassedRefusal = QStringLiteral("该合同二级审核已经通过，该级别无法反审核！");
inline const QString kContractSettledUndoRefusal = QStringLiteral("该合同已经结算无法进行反审核！");
// %1: the payments, "、" between them.
inline const QString kContractPaidRefusal =
    QStringLiteral("该供销合同已有生效的付款单（%1），请先反审核或删除这些付款单！");

// A contract that is undone, rejected or saved again would leave the money
// already paid on it standing on a contract nobody agreed to, or on figures
// since changed: while effective payments stand on it, each of those steps
// is refused naming them. Its reviews and its register declare the same.
review::ReviewEffects purchaseContractEffects();

class PurchaseContractReviewStore {
public:
    // step 1 or 2: the level the window decides.
    PurchaseContractReviewStore(platform::Db& db, const common::Session& session, int step);

    common::WriteOutcome decide(const QString& number, review::ReviewDecision decision, const QString& opinion);

    // The function whose grant opens the window and lets its user decide.
    int function() const;
    static const review::ReviewKind& kind();

private:
    platform::Db& db_;
    const common::Session& session_;
    int step_;
};

} // namespace purchasing
