#pragma once

// The decisions of the four review windows of purchase plans and material
// budgets: one document kind (plan or budget) at one level (1 or 2). The
// review row of both kinds is in 采购计划审核表; the review service writes
// it (a second-level rejection marks both sets, a second-level undo sends
// the document back to the first level). Only users granted the window's
// function decide, and a first-level undo is refused while the second level
// stands passed, with the window's own message.

#include "common/outcome.h"
#include "review/review_kinds.h"
#include "review/review_service.h"

#include <QString>

namespace common { class Session; }
namespace platform { class Db; }

namespace purchasing {

enum class PlanReviewDocument { Plan, Budget };

inline const QString kPlanSecondPassedRefusal = QStringLiteral("该计划二级审核已经通过，无法删除！");
inline const QString kBudgetSecondPassedRefusal = QStringLiteral("该计划二级审核已经通过，无法反审核！");

class PlanReviewStore {
public:
    PlanReviewStore(platform::Db& db, const common::Session& session, PlanReviewDocument document, int step);

    common::WriteOutcome pass(const QString& number, const QString& opinion);
    common::WriteOutcome reject(const QString& number, const QString& opinion);
    common::WriteOutcome undo(const QString& number);

    const review::ReviewKind& kind() const;
    // The function whose grant opens the window and lets its user decide.
    int function() const;
    QString secondPassedRefusal() const;

private:
    using Decision = review::ReviewDecision;
    common::WriteOutcome decide(Decision decision, const QString& number, const QString& opinion);

    platform::Db& db_;
    const common::Session& session_;
    PlanReviewDocument document_;
    int step_;
};

} // namespace purchasing
