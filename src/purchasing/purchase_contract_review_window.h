#pragma once

#include "review/review_window.h"

namespace purchasing {

// The review window of purchase contracts at one level (供销合同审核管理,
// FrmGxHtSh2): the one review window configured with the contract sheet,
// the contract's lines from their own table, and the decisions through the
// purchase contract review store.
review::ReviewWindowConfig purchaseContractReviewConfig(int step, platform::Db& db, const common::Session& session);

} // namespace purchasing
