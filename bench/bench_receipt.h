#pragma once

// The bulk receipt the benchmarks save: `lines` materials named 材料0…,
// alternating between 一号库 and 二号库, paid in cash.

#include "materials/bulk_receipt_store.h"

#include <QDate>
#include <QString>

namespace bench {

inline materials::BulkReceipt benchReceipt(const QString& site, int lines)
{
    materials::BulkReceipt r;
    r.date = QDate(2024, 3, 15);
    r.site = site;
    r.supplier = QStringLiteral("宏达建材");
    r.paidFlag = materials::kPaid;
    r.paymentWay = QStringLiteral("现金");
    r.buyer = QStringLiteral("李四");
    for (int i = 0; i < lines; ++i) {
        materials::BulkReceiptLine line;
        line.name = QStringLiteral("材料%1").arg(i);
        line.spec = QStringLiteral("Φ12");
        line.unit = QStringLiteral("吨");
        line.quantity = 2 + i % 7;
        line.price = 10.5;
        line.amount = line.quantity * line.price;
        line.storeName = i % 2 ? QStringLiteral("二号库") : QStringLiteral("一号库");
        r.lines.push_back(line);
    }
    return r;
}

} // namespace bench
