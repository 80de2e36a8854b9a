#pragma once

#include "review/review_window.h"

namespace common { class Session; }
namespace platform { class Db; }

namespace purchasing {

inline const QString kChoosePurchaseContractPaymentToReview =
    QStringLiteral("合同付款编号不能为空，请选择您要审核的供销合同付款单！");

// 供销合同付款审核管理 (step 1, "供销合同付款一级审核管理") and FrmGxHtFkSh2
// (step 2, "供销(采购)合同付款二级审核"): the review levels of the payments
// on purchase contracts. The last level's pass makes the payment effective
// and books its ledger row in the same transaction; the payment store (its
// contract book) holds every rule.
review::ReviewWindowConfig purchaseContractPaymentReview(platform::Db& db, const common::Session& session, int step);

} // namespace purchasing
