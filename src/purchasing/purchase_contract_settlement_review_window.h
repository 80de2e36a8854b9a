#pragma once

// 供销合同结算审核管理 / FrmGxHtJsSh2: the two review levels of purchase-contract
// settlements, as configurations of the one review window. The decisions
// are the contract settlement store's and change the settlement row only.

#include "review/review_window.h"

namespace purchasing {

review::ReviewWindowConfig purchaseContractSettlementReview(platform::Db& db, const common::Session& session, int step);

} // namespace purchasing
