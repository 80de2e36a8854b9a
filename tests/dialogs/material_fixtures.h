#pragma once

#include "common/session.h"
#include "platform/db/db.h"

#include <QStringList>

// The stock the material picker tests list: two stores of the user (the
// first with a comma in its name), one store that is not his, rows of every
// class, a NULL name, a NULL sub-class, NULL price and quantity, quantities
// at and below zero and a name full of LIKE and quote characters.
namespace fixtures {

inline const QString kCommaStore = QStringLiteral("一号,库");
inline const QString kSecondStore = QStringLiteral("二号库");
inline const QString kForeignStore = QStringLiteral("外地库");
inline const QString kOddName = QStringLiteral("钢%_'板");

inline common::Session storekeeper(QList<int> stores = {1, 2})
{
    common::Session session;
    session.personId = QStringLiteral("000001");
    session.personName = QStringLiteral("张三");
    session.sites = {QStringLiteral("一号工地")};
    session.stores = stores;
    session.functionList = QString(166, u'1');
    return session;
}

inline void addMaterialStock(platform::Db& db)
{
    const QString store = QStringLiteral("INSERT INTO 库房信息表 (编号, 名称) VALUES (?, ?)");
    db.exec(store, {1, kCommaStore});
    db.exec(store, {2, kSecondStore});
    db.exec(store, {3, kForeignStore});
    const QVariant none(QMetaType(QMetaType::QString));
    const QVariant noNumber(QMetaType(QMetaType::Double));
    const QString row = QStringLiteral(
        "INSERT INTO 材料规格表 (编号, 类别, 类别2, 品名, 规格, 单位, 数量, 单位平均价格, 库房编号) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const auto add = [&](int id, const char* category, const QVariant& subclass, const QVariant& name,
                         const char* spec, const char* unit, const QVariant& quantity, const QVariant& price,
                         int storeId) {
        db.exec(row, {id, QString::fromUtf8(category), subclass, name, QString::fromUtf8(spec),
                      QString::fromUtf8(unit), quantity, price, storeId});
    };
    add(1, "大材", QStringLiteral("钢材"), QStringLiteral("钢筋"), "Φ12", "吨", 10, 2.5, 1);
    add(2, "大材", QStringLiteral("钢材"), QStringLiteral("盘条"), "Φ6", "吨", 0, noNumber, 1);
    add(3, "大材", none, QStringLiteral("水泥"), "P42.5", "吨", -2, 300, 1);
    add(4, "零星材料", QStringLiteral("五金"), QStringLiteral("钉子"), "2寸", "斤", 5, 12, 1);
    add(5, "租赁材料", QStringLiteral("模板"), QStringLiteral("钢模板"), "1m", "块", noNumber, noNumber, 1);
    add(6, "大材", QStringLiteral("钢材"), none, "Φ8", "吨", 3, 2, 1);
    add(7, "大材", QStringLiteral("特种"), kOddName, "方", "方", 4, 1, 2);
    add(8, "大材", QStringLiteral("木材"), QStringLiteral("钢筋板"), "方", "方", 4, 1, 2);
    add(9, "大材", QStringLiteral("木材"), QStringLiteral("方木"), "方", "方", 4, 1, 2);
    add(10, "大材", QStringLiteral("钢材"), QStringLiteral("钢筋"), "Φ12", "吨", 9, 2, 3);
    db.exec(QStringLiteral("INSERT INTO 材料品名表 (编号, 类别, 类别2, 品名) VALUES (1, '大材', '钢材', '钢筋')"));
    db.exec(QStringLiteral("INSERT INTO 材料品名表 (编号, 类别, 类别2, 品名) VALUES (2, '零星材料', NULL, '钉子')"));
}

// The 编号 of each listed row (list position 0).
inline QStringList numbersOf(const std::vector<QStringList>& rows)
{
    QStringList numbers;
    for (const QStringList& cells : rows)
        numbers << cells.value(0);
    return numbers;
}

} // namespace fixtures
