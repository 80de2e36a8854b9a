/*
 * Turns a pass, a rejection or an undo of a plan or budget review into one call of the review
 * service inside a transaction. The three public decisions differ only in the value they hand to
 * decide(), which takes the document's kind from kind() and the level fixed at construction. The
 * database and the session are held by reference, so both must outlive the store.
 */
#include "purchasing/plan_review_store.h"

#include "common/messages.h"
#include "common/names.h"
#include "common/session.h"
#include "common/store_transaction.h"
#include "platform/db/db.h"
#include "purchasing/plan_review_rows.h"
#include "review/review_service.h"

namespace purchasing {

namespace {

// 采购计划一级审核管理, 采购计划二级审核管理, 预算一级审核管理, 预算二级审核管理.

} // namespace

// Any step other than 2 becomes level 1, so a step of 0 or 3 gives a first-level store.
PlanReviewStore::PlanReviewStore(platform::Db& db, const common::Session& session, PlanReviewDocument document,
                                 int step)
    : db_(db), session_(session), document_(document), step_(step == 2 ? 2 : 1)
{
}

const review::ReviewKind& PlanReviewStore::kind() const
{
    namespace K = names::review_kind;
    return review::kindNamed(document_ == PlanReviewDocument::Plan ? K::kPurchasePlan : K::kBudget);
}

int PlanReviewStore::function() const
{
    // The right depends on document and level together: a budget at level 2 asks for Review2 among
    // the budget kind's rights.
    return common::functionOf(*kind().rights, step_ == 2 ? common::StoreAction::Review2 : common::StoreAction::Review1);
}

QString PlanReviewStore::secondPassedRefusal() const
{
    return document_ == PlanReviewDocument::Plan ? kPlanSecondPassedRefusal : kBudgetSecondPassedRefusal;
}

common::WriteOutcome PlanReviewStore::pass(const QString& number, const QString& opinion)
{
    return decide(Decision::Pass, number, opinion);
}

common::WriteOutcome PlanReviewStore::reject(const QString& number, const QString& opinion)
{
    return decide(Decision::Reject, number, opinion);
}

common::WriteOutcome PlanReviewStore::undo(const QString& number)
{
    // An undo carries no opinion, so an empty one goes down.
    return decide(Decision::Undo, number, {});
}

common::WriteOutcome PlanReviewStore::decide(Decision decision, const QString& number, const QString& opinion)
{
    // The review service checks the level's right, which the plans and
    // budgets declare.
    return common::writeInTransaction(db_, [&] {
        review::DecisionRules rules;
        rules.secondLevelPassed = common::Refusal{secondPassedRefusal(), {}, 0, false};
        rules.effects = reviewEffects(kind());
        review::ReviewService(db_, session_)
            .decide(kind(), {platform::trimmedText(number)}, step_, decision, opinion, rules);
        return QStringList();
    });
}

} // namespace purchasing
