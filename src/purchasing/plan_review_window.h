#pragma once

#include "purchasing/plan_review_store.h"
#include "review/review_window.h"

namespace purchasing {

inline const QString kChoosePlanToReview = QStringLiteral("计划单号不能为空，请选择您要审核的采购计划！");
inline const QString kAskUndoPlanReview = QStringLiteral("您确认要删除该条计划的审核吗！");

// The review window of plans or budgets at one level (采购计划审核管理,
// Frmjhsh2, 材料预算审核管理, FrmYssh2): the one review window configured
// with the document's boxes and lines, its decisions through the plan
// review store, and a print of the view with the decision as entered.
review::ReviewWindowConfig planReviewConfig(PlanReviewDocument document, int step, platform::Db& db,
                                            const common::Session& session);

} // namespace purchasing
