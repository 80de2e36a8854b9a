#pragma once

// What the 出库 and 退库 store tests set up alike: the stores 一号库 and
// 二号库 with stock rows, a storekeeper of 一号工地, and reading back stock,
// table rows and saves.

#include "common/outcome.h"
#include "common/session.h"
#include "platform/db/db.h"
#include "register_grants.h"

#include <QDate>
#include <QTest>
#include <QDebug>
#include <QString>
#include <vector>

namespace material_store_fixture {

inline const QString kSite = QStringLiteral("一号工地");
inline const QString kMaker = QStringLiteral("张三");

// 一号库 and 二号库, then the stock rows: VALUES tuples of (编号, 类别, 类别2,
// 品名, 规格, 单位, 库房编号, 数量, 金额, 单位平均价格).
inline void addStock(platform::Db& db, const char* stockRows)
{
    db.exec(QStringLiteral("INSERT INTO 库房信息表(编号, 名称) VALUES (1, '一号库'), (2, '二号库')"));
    db.exec(QStringLiteral("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量, 金额, 单位平均价格) VALUES ") +
            QString::fromUtf8(stockRows));
}

// A user of 一号工地 over both stores who registers but decides nothing; the maker is
// person 7, anyone else person 8.
inline common::Session user(const QString& name = kMaker)
{
    common::Session s;
    s.personId = name == kMaker ? QStringLiteral("7") : QStringLiteral("8");
    s.personName = name;
    s.sites = {kSite};
    s.stores = {1, 2};
    s.functionList = registerGrants();
    return s;
}

// 数量/金额/单位平均价格 of a stock row.
inline QString stockOf(platform::Db& db, int id)
{
    const platform::Rows rows =
        db.query(QStringLiteral("SELECT 数量, 金额, 单位平均价格 FROM 材料规格表 WHERE 编号 = ?"), {id});
    return QStringLiteral("%1/%2/%3").arg(rows.at(0, 0).toDouble()).arg(rows.at(0, 1).toDouble()).arg(rows.at(0, 2).toDouble());
}

inline int rowsIn(platform::Db& db, const char* table)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromUtf8(table))).toInt();
}

// Today's document numbers start with the prefix and the server's yyMMdd.
inline QString today(platform::Db& db, const QString& prefix = QString())
{
    return prefix + db.serverToday().toString(QStringLiteral("yyMMdd"));
}

// A 出库 document of 一号工地 made by kMaker, over the given lines.
template <class Document, class Line>
Document pickingOf(std::vector<Line> lines)
{
    Document r;
    r.date = QDate(2024, 3, 15);
    r.site = kSite;
    r.department = QStringLiteral("木工班");
    r.stage = QStringLiteral("基础");
    r.picker = QStringLiteral("王五");
    r.remark = QStringLiteral("一层");
    r.maker = kMaker;
    r.lines = std::move(lines);
    return r;
}

// The number a save drew; empty, with the refusal logged, when it did not save.
template <class Store, class Document>
QString saved(Store& store, const Document& document)
{
    const common::SaveOutcome result = store.save(document);
    if (result.status != common::SaveOutcome::Status::Saved)
        qWarning() << "save refused:" << result.refusal.message;
    return result.status == common::SaveOutcome::Status::Saved ? result.number : QString();
}

// An issue of 1.111 from stock row 4 (3.333 worth 9797.92 at 2939.67),
// its line picked (no amount) or typed as the product (3265.97337), saved
// and deleted: the line keeps 3265.97, the row's value falls by just that
// and the delete gives back the same figure.
inline void addAmountToTheFenRows()
{
    QTest::addColumn<double>("amount");
    QTest::newRow("picked") << 0.0;
    QTest::newRow("typed as the product") << 3265.97337;
}

template <class Store, class Document>
void checkKeptToTheFen(platform::Db& db, Store& store, const Document& issue, const char* table)
{
    const QString number = saved(store, issue);
    QVERIFY(!number.isEmpty());
    QCOMPARE(db.scalar(QStringLiteral("SELECT 金额 FROM %1").arg(QString::fromUtf8(table))).toDouble(), 3265.97);
    QCOMPARE(db.scalar(QStringLiteral("SELECT 金额 FROM 材料规格表 WHERE 编号 = 4")).toDouble(), 6531.95);
    QVERIFY(store.remove(number, store.load(number)->version).ok);
    QCOMPARE(db.scalar(QStringLiteral("SELECT 金额 FROM 材料规格表 WHERE 编号 = 4")).toDouble(), 9797.92);
}

} // namespace material_store_fixture
