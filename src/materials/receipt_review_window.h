#pragma once

#include "review/review_window.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace materials {

inline const QString kChooseReceiptToReview = QStringLiteral("请在列表中选择要审核的入库单！");

// Where the review windows of the receipts differ: their names and titles,
// and the columns that hold the source number, the buyer and the quantity.
struct ReceiptReviewSpec {
    QString name;
    QString caption;
    QString kind;
    QString documentTitle;     // the document's title on the window
    QString sheetTitle;        // the printed review sheet's title
    QString sourceNumberColumn;
    QString buyerColumn;
    QString quantityColumn;
    QStringList listNotes = {};   // each page's note, where the window's own differ from the usual
};

// The one receipt review window: its boxes, line columns and sheet; the
// decisions are the store's (reviewedBy).
review::ReviewWindowConfig receiptReview(const ReceiptReviewSpec& spec);

// Each decision is one transaction of the receipt store.
template <class Store>
review::ReviewWindowConfig reviewedBy(review::ReviewWindowConfig c, std::shared_ptr<Store> store)
{
    c.pass = [store](const QString& number, const QString& opinion) { return store->pass(number, opinion); };
    c.reject = [store](const QString& number, const QString& opinion) { return store->reject(number, opinion); };
    c.undo = [store](const QString& number, const QString&) { return store->undo(number); };
    return c;
}

} // namespace materials
