#pragma once

#include "common/names.h"
#include "review/review_window.h"

namespace common { class Session; }
namespace platform { class Db; }

namespace materials {

// FrmLxRkSh (caption 零星材料入库审核管理): the one review level of sundry
// receipts, a configuration of the one review window; each decision is one
// transaction of the receipt store with its ledger row.
review::ReviewWindowConfig sundryReceiptReview(platform::Db& db, const common::Session& session);

} // namespace materials
