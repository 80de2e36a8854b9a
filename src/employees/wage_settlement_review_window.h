#pragma once

#include "review/review_window.h"
#include "ui/report_frame.h"

namespace app { struct WindowContext; }
namespace common { class Session; }
namespace platform { class Db; }

namespace employees {

inline const QString kChooseSettlementToReview = QStringLiteral("工资编号不能为空，请选择您要审核的员工工资单！");
inline const QString kAskUndoSettlementReview = QStringLiteral("您确认要反审核该工资结算单！");

// FrmGzJsSh1 (step 1, "员工工资结算一级审核") and FrmGzJsSh2 (step 2,
// "员工工资结算二级审核"): the review levels of wage settlements, two
// configurations of the one review window. The last level's pass makes the
// settlement effective, writing its ledger row and lowering the employee's
// debt in the same transaction; the settlement store holds every rule.
review::ReviewWindowConfig wageSettlementReview(platform::Db& db, const common::Session& session, int step);

// 员工工资结算报表: the effective settlements of the user's sites by site,
// department, person (a namesake offered and found by his number) and
// settlement date, through the template yggzjsmx.
common::ReportDeclaration wageSettlementReport(const app::WindowContext& context);

} // namespace employees
