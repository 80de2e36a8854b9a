#pragma once

// Stores and stock rows the loss and transfer tests share: 一号库 holds
// 钢筋 Φ12 (row 1: 20 吨, 200 元, average 10) and 砂 中砂 (row 3: 30, 90, 3);
// 二号库 holds 钢筋 Φ12 too (row 2: 5, 60, 12).

#include "common/session.h"
#include "platform/db/db.h"

#include <QString>

namespace loss_transfer_fixture {

inline const QString kSite = QStringLiteral("一号工地");
inline const QString kMaker = QStringLiteral("张三");

inline void addStock(platform::Db& db)
{
    db.exec(QStringLiteral("INSERT INTO 库房信息表(编号, 名称) VALUES (1, '一号库'), (2, '二号库'), (3, '三号库')"));
    db.exec(QStringLiteral("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量, 金额, 单位平均价格) VALUES "
                           "(1, '大材', NULL, '钢筋', 'Φ12', '吨', 1, 20, 200, 10), "
                           "(2, '大材', NULL, '钢筋', 'Φ12', '吨', 2, 5, 60, 12), "
                           "(3, '大材', NULL, '砂', '中砂', '方', 1, 30, 90, 3)"));
}

inline common::Session user(const QString& name = kMaker)
{
    common::Session s;
    s.personId = name == kMaker ? QStringLiteral("7") : QStringLiteral("8");
    s.personName = name;
    s.sites = {kSite};
    s.stores = {1, 2, 3};
    s.functionList = QString(200, u'1');
    return s;
}

// 数量/金额/单位平均价格 of a stock row.
inline QString stockOf(platform::Db& db, int id)
{
    const platform::Rows rows =
        db.query(QStringLiteral("SELECT 数量, 金额, 单位平均价格 FROM 材料规格表 WHERE 编号 = ?"), {id});
    if (rows.isEmpty())
        return QStringLiteral("none");
    return QStringLiteral("%1/%2/%3").arg(rows.at(0, 0).toDouble()).arg(rows.at(0, 1).toDouble()).arg(rows.at(0, 2).toDouble());
}

inline QString today(platform::Db& db)
{
    return db.serverToday().toString(QStringLiteral("yyMMdd"));
}

} // namespace loss_transfer_fixture
