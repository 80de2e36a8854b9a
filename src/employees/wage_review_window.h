#pragma once

#include "review/review_window.h"

namespace common { class Session; }
namespace platform { class Db; }

namespace employees {

inline const QString kChooseWageToReview = QStringLiteral("工资编号不能为空，请选择您要审核的员工工资单！");
inline const QString kAskUndoWageReview = QStringLiteral("您确认要反审核该工资单！");

// FrmGzSh1 (step 1, "员工工资一级审核") and FrmGzSh2 (step 2, "员工工资二级审核"):
// the review levels of wages, slips and batch sheets alike, two
// configurations of the one review window. The last level's pass makes the
// sheet effective and writes one ledger row per stored line in the same
// transaction; the sheet store holds every rule.
review::ReviewWindowConfig wageReview(platform::Db& db, const common::Session& session, int step);

} // namespace employees
