/*
 * Describes the review window for bulk-material receipts as configuration: captions, column names
 * and list notes go into a ReceiptReviewSpec, receiptReview turns that into a window config, and
 * reviewedBy joins it to a BulkReceiptStore.
 */
#include "materials/bulk_receipt_review_window.h"

#include "common/names.h"
#include "materials/bulk_receipt_store.h"
#include "materials/receipt_review_window.h"

#include <memory>

namespace materials {

review::ReviewWindowConfig bulkReceiptReview(platform::Db& db, const common::Session& session)
{
    // Designated initialisers must keep the declaration order of ReceiptReviewSpec.
    const ReceiptReviewSpec spec{
        .name = names::window::kBulkReceiptReview,
        .caption = QStringLiteral("大材入库审核管理"),
        .kind = kReceiptReviewKind,
        .documentTitle = QStringLiteral("大材入库单"),
        .sheetTitle = QStringLiteral("大材入库审核单"),
        .sourceNumberColumn = QStringLiteral("原始单号"),
        .buyerColumn = QStringLiteral("采购人"),
        .quantityColumn = QStringLiteral("总量"),
        // The window's own words, its doubled 的 included.
        .listNotes = {QStringLiteral("注：待审核显示本用户有权限审核的单据"),
                      QStringLiteral("注：已审核显示由本用户所审核的的单据")},
    };
    // Shared ownership can keep the store alive after this function returns.
    return reviewedBy(receiptReview(spec), std::make_shared<BulkReceiptStore>(db, session));
}

} // namespace materials
