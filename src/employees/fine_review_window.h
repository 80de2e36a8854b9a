#pragma once

#include "review/review_window.h"

namespace common { class Session; }
namespace platform { class Db; }

namespace employees {

inline const QString kChooseFineToReview = QStringLiteral("罚款编号不能为空，请选择您要审核的罚款单！");
// 反审核 takes the decision back; the fine itself stays.
inline const QString kAskUndoFineReview = QStringLiteral("您确认要撤销该罚款单的审核吗？");

// FrmFkSh1 (step 1, "罚款一级审核") and FrmFkSh2 (step 2, "罚款二级审核"):
// the review levels of fines, two configurations of the one review window.
// The last level's pass makes the fine effective and applies its effect in
// the same transaction; the fine store holds every rule.
review::ReviewWindowConfig fineReview(platform::Db& db, const common::Session& session, int step);

} // namespace employees
