#pragma once

// The one review level of claims, rewards and changes: three
// configurations of the one review window, each document named by its
// contract and serial; AdjustmentReviewStore decides.

#include "contracts/adjustment_store.h"
#include "review/review_window.h"

namespace common { class Session; }
namespace platform { class Db; }

namespace contracts {

QString adjustmentReviewName(AdjustmentKind kind);
review::ReviewWindowConfig adjustmentReviewConfig(AdjustmentKind kind, platform::Db& db,
                                                  const common::Session& session);

} // namespace contracts
