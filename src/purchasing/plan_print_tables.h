#pragma once

// The print work tables of the plan windows: the user's work table
// ("find" + id) rebuilt as an empty copy of 采购计划表 and filled from what
// the window shows, outside any transaction. Failures throw DbError.

#include "purchasing/plan_queries.h"
#include "purchasing/purchase_plan_store.h"

#include <QString>
#include <vector>

namespace common { class Session; }
namespace platform { class Db; }

namespace purchasing {

inline const QString kPlanReport = QStringLiteral("jh");
// The plan with its review: the receipts' review sheet already prints as
// "jhsh", so the plan's own template takes a name of its own.
inline const QString kPlanReviewReport = QStringLiteral("jhshjh");
inline const QString kPlanExecutionReport = QStringLiteral("jhFind");
inline const QString kPlanComprehensiveReport = QStringLiteral("jhZh");
inline const QString kMergedReport = QStringLiteral("jhhb");

// The plan's lines up to the first without 品名; with the four review
// columns when `review` is given.
void fillPlanPrintTable(platform::Db& db, const common::Session& session, const PurchasePlan& plan,
                        const ReviewText* review);

// The shown plan's lines with what arrived (到货数量, 到货平均单价, 到货金额)
// and 未到货数量.
void fillExecutionPrintTable(platform::Db& db, const common::Session& session, const PurchasePlan& header,
                             const std::vector<PlanProgressLine>& lines);

// The merged view of a site and category.
void fillMergedPrintTable(platform::Db& db, const common::Session& session, const QString& site,
                          const QString& category, const std::vector<MergedPlanLine>& lines);

} // namespace purchasing
