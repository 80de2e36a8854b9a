#pragma once

#include "review/review_window.h"

namespace common { class Session; }
namespace platform { class Db; }

namespace materials {

struct DirectDeliveryKind;

// FrmDcZjZcSh and FrmLxZjZcSh: the receipt review window with the receiving
// department, picker and stage, printing the shown delivery through its
// voucher template with its review columns.
review::ReviewWindowConfig directDeliveryReview(const DirectDeliveryKind& kind, platform::Db& db,
                                                const common::Session& session);

} // namespace materials
