#pragma once

// FrmGysJsSh1 / FrmGysJsSh2: the two review levels of settlements outside
// contracts, as configurations of the one review window. The decisions are
// the settlement store's.

#include "review/review_window.h"

namespace suppliers {

inline const QString kChooseSettlementLevel1 = QStringLiteral("结算编号不能为空，请选择您要审核的供销合同结算单！");
inline const QString kChooseSettlementLevel2 = QStringLiteral("编号不能为空，请选择您要审核的供销合同结算单！");
inline const QString kAskUndoSettlementLevel1 = QStringLiteral("您确认要删除该条合同结算审核吗！");
inline const QString kAskUndoSettlementLevel2 = QStringLiteral("您确认要删除该条结算审核吗！");

review::ReviewWindowConfig settlementReview(platform::Db& db, const common::Session& session, int step);

} // namespace suppliers
