#pragma once

#include "review/review_window.h"

namespace common { class Session; }
namespace platform { class Db; }

namespace suppliers {

inline const QString kChoosePaymentToReview = QStringLiteral("付款编号不能为空，请选择您要审核的供销合同付款单！");
// The contract payments' reviews ask this; a payment outside contracts is
// no contract payment, and its reviews ask kAskUndoSupplierPaymentReview.
inline const QString kAskUndoPaymentReview = QStringLiteral("您确认要删除该条合同付款审核吗！");
inline const QString kAskUndoSupplierPaymentReview = QStringLiteral("您确认要删除该条付款审核吗！");

// FrmGysFkSh1 (step 1, "供应商付款一级审核") and FrmGysFkSh2 (step 2,
// "供应商付款二级审核"): the review levels of the payments without contract.
// The last level's pass makes the payment effective and writes its ledger
// row in the same transaction; the payment store holds every rule.
review::ReviewWindowConfig supplierPaymentReview(platform::Db& db, const common::Session& session, int step);

} // namespace suppliers
