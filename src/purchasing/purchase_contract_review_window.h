#pragma once

#include "review/review_window.h"

namespace purchasing {

// The review window of purchase contracts at one level (供销合同审核管理,
// FrmGxHtSh2): the one review window configured with the contract sheet,
// the contract's lines from their own table, and the decisions through the
// purchase contract review store.
review::ReviewWindowConfig purchaseContractReviewConfig(int step, platform::Db& db, const common::Session& session);
// The window of that configuration, whose 打印 stays hidden: a contract's
// review prints nothing.
review::ReviewWindow* newPurchaseContractReview(int step, platform::Db& db, platform::Prompter& prompter,
                                                const common::Session& session, QWidget* parent = nullptr);

} // namespace purchasing
