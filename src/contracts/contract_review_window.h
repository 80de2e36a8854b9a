#pragma once

#include "review/review_window.h"

namespace common { class Session; }
namespace platform { class Db; }

namespace contracts {

// 工程合同审核管理 (step 1) and FrmFbHtSh2 (step 2): the one review window
// configured for main contracts and sub-contracts.
review::ReviewWindowConfig contractReviewConfig(int step, platform::Db& db, const common::Session& session);

} // namespace contracts
