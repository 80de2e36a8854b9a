#pragma once

// The bulk receipt the benchmarks save: `lines` materials named 材料0…,
// alternating between 一号库 and 二号库, paid in cash.

#include "materials/bulk_receipt_store.h"
#include "platform/db/db.h"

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

// `count` receipt lines of `site` written straight into 材料入库表, in one
// statement: 100 materials from 20 suppliers, a hundred lines a document,
// the line n dated 2024-01-01 and `dayOf` (an SQL expression of n) days.
inline void addReceiptLines(platform::Db& db, const QString& site, int count, const QString& dayOf)
{
    platform::Transaction t(db);
    db.exec(QStringLiteral(
                "INSERT INTO 材料入库表(编号, 日期, 姓名, 品名, 规格, 数量, 总量, 付款标志, 单价, 金额, 单位, 工地名称, 采购人, "
                "制单人, 状态, 级别) SELECT 'DR240315' || SUBSTR(CAST(1000 + n / 100 % 1000 AS VARCHAR(4)), 2, 3), "
                "CAST('2024-01-01' AS DATE) + CAST(%2 AS INTEGER), '供应商' || (n % 20), '材料' || (n % 100), "
                "'Φ12', 1, CAST(n % 9 + 1 AS DOUBLE PRECISION), '已付', 10, CAST((n % 9 + 1) * 10 AS DOUBLE PRECISION), "
                "'吨', ?, '李四', '张三', 1, 0 FROM generate_series(0, %1) AS s(n)")
                .arg(count - 1)
                .arg(dayOf),
            {site});
    t.commit();
}

} // namespace bench
