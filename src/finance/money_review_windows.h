#pragma once

#include "finance/money_document_store.h"
#include "review/review_window.h"

namespace common { class Session; }
namespace platform { class Db; }

namespace finance {

// The review levels of other expenses (其它支出审核管理, FrmQtZcSh2) and of
// receipts (收款审核与反审核, FrmSkSh2): configurations of the one review
// window over the money document store, which decides every step.
review::ReviewWindowConfig moneyDocumentReview(platform::Db& db, const common::Session& session,
                                               const MoneyDocumentKind& kind, int step);

} // namespace finance
