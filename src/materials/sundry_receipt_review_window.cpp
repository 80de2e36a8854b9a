/*
 * Describes the review of sundry receipts as a set of texts and column names, which
 * receiptReview() turns into a configuration and reviewedBy() joins to the receipt store.
 */
#include "materials/sundry_receipt_review_window.h"

#include "materials/receipt_review_window.h"
#include "materials/sundry_receipt_store.h"

#include <memory>

namespace materials {

review::ReviewWindowConfig sundryReceiptReview(platform::Db& db, const common::Session& session)
{
    const ReceiptReviewSpec spec{
        .name = names::window::kSundryReceiptReview,
        .caption = QStringLiteral("零星材料入库审核管理"),
        .kind = names::review_kind::kSundryReceipt,
        .documentTitle = QStringLiteral("零星材料入库单"),
        .sheetTitle = QStringLiteral("零星材料入库审核单"),
        .sourceNumberColumn = QStringLiteral("发票号码"),
        .buyerColumn = QStringLiteral("经手人"),
        .quantityColumn = QStringLiteral("数量"),
    };
    // The store is created here but used after the return, hence the shared pointer.
    return reviewedBy(receiptReview(spec), std::make_shared<SundryReceiptStore>(db, session));
}

} // namespace materials
