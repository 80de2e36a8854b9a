#include "purchasing/purchasing_windows.h"

#include "common/names.h"
#include "purchasing/plan_review_window.h"
#include "ui/window_registry.h"

namespace purchasing {

namespace {

void addPlanReview(app::WindowRegistry& registry, const QString& name, PlanReviewDocument document, int step)
{
    registry.add(name, [document, step](app::WindowContext& context, const app::WindowProfile&) -> QWidget* {
        return new review::ReviewWindow(planReviewConfig(document, step, context.db, context.session), context.db,
                                        context.prompter, context.session, context.parent);
    });
}

} // namespace

void registerPurchasingWindows(app::WindowRegistry& registry)
{
    namespace W = names::window;
    addPlanReview(registry, W::kPlanReview1, PlanReviewDocument::Plan, 1);
    addPlanReview(registry, W::kPlanReview2, PlanReviewDocument::Plan, 2);
    addPlanReview(registry, W::kBudgetReview1, PlanReviewDocument::Budget, 1);
    addPlanReview(registry, W::kBudgetReview2, PlanReviewDocument::Budget, 2);
}

} // namespace purchasing
