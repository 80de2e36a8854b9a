#pragma once

#include "common/names.h"
#include "materials/receipt_review_window.h"

namespace common { class Session; }
namespace platform { class Db; }

namespace materials {

// FrmDcRkSh (caption 大材入库审核管理): the one review level of bulk-material
// receipts. The reviewer picks a waiting receipt, sees it whole and passes or
// rejects it; a passed receipt can be reviewed back until it is settled. The
// receipt store makes each decision one transaction with its ledger row.
review::ReviewWindowConfig bulkReceiptReview(platform::Db& db, const common::Session& session);

} // namespace materials
