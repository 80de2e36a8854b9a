#pragma once

#include "finance/money_document_store.h"
#include "review/review_window.h"

namespace common { class Session; }
namespace platform { class Db; }

namespace finance {

// The review levels of loans (FrmJkSh1/2) and of repayments (FrmHkSh1/2):
// configurations of the one review window over the money document store,
// which decides every step.
review::ReviewWindowConfig loanReview(platform::Db& db, const common::Session& session, const MoneyDocumentKind& kind,
                                      int step);

} // namespace finance
