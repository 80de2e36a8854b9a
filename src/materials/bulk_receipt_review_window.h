#pragma once

#include "common/names.h"
#include "review/review_window.h"

namespace common { class Session; }
namespace platform { class Db; }

namespace materials {

// FrmDcRkSh (caption 大材入库审核管理): the one review level of bulk-material
// receipts. The reviewer picks a waiting receipt, sees it whole and passes or
// rejects it; a passed receipt can be reviewed back until it is settled. The
// receipt store makes each decision one transaction with its ledger row.
inline const QString kChooseReceiptToReview = QStringLiteral("请在列表中选择要审核的入库单！");

review::ReviewWindowConfig bulkReceiptReview(platform::Db& db, const common::Session& session);

} // namespace materials
