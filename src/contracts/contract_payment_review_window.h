#pragma once

#include "review/review_window.h"

namespace common { class Session; }
namespace platform { class Db; }

namespace contracts {

// 工程合同付款审核管理 (step 1) and FrmFbhtFkSh2 (step 2): the one review
// window configured for contract receipts and payments, keyed on the
// contract and the serial.
review::ReviewWindowConfig contractPaymentReviewConfig(int step, platform::Db& db, const common::Session& session);

} // namespace contracts
