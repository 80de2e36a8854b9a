/*
 * Writes supplier documents straight into their tables and supplies the session that tests act
 * under. The rows skip the stores, so no store rule is checked while a test builds its starting
 * state. They are tied together by the supplier's name and the site, which must match exactly
 * between calls. Goods and payments also carry a review state, made in one place by reviewValues.
 */
#pragma once

#include "common/session.h"
#include "platform/db/db.h"

#include <QDate>
#include <QString>

// Rows of the documents a supplier's amounts are read from, and a user who
// manages one site.
namespace supplier_fixtures {

inline const QString kSite = QStringLiteral("一号工地");
inline const QString kOtherSite = QStringLiteral("二号工地");

inline common::Session user()
{
    common::Session s;
    s.personId = QStringLiteral("7");
    s.personName = QStringLiteral("张三");
    s.sites = {kSite};
    // One character per function, all 200 granted; a test takes a right away by setting its
    // character to '0'.
    s.functionList = QString(200, u'1');
    return s;
}

// limit is a percentage of what is owed: at 80, goods of 500 allow payments of 400. The name fills
// both name columns.
inline void addSupplier(platform::Db& db, int number, const QString& name, const QString& kinds, double limit = 100)
{
    db.exec(QStringLiteral("INSERT INTO 原材料供应商(编号, 类别, 供应商名称, 姓名, 付款限额, 核算标志) VALUES (?, ?, ?, ?, ?, 1)"),
            {number, kinds, name, name, limit});
}

// How a fixture document stands with its review: effective at level 0
// (the default), waiting at level 1, or rejected there.
enum class Review { Effective, Pending, Rejected };

// The order is 审核状态, 状态, 级别, and both callers append the list to their own values, so those must
// stay the last three columns of their INSERT.
inline QVariantList reviewValues(Review review)
{
    switch (review) {
    case Review::Pending:
        return {QStringLiteral("未审核"), 0, 1};
    case Review::Rejected:
        return {QStringLiteral("未通过"), 0, 1};
    case Review::Effective:
        break;
    }
    // A null of type QString, bound as SQL NULL: at level 0 there is no review text at all.
    return {QVariant(QMetaType(QMetaType::QString)), 1, 0};
}

// One document line of a goods table ("材料入库表", "大材直进直出表",
// "零星材料入库表", "零星材料直进直出表").
inline void addGoods(platform::Db& db, const QString& table, const QString& supplier, double amount,
                     const QDate& date, const QString& paid = QStringLiteral("未付"), const QString& site = kSite,
                     const QString& contract = {}, Review review = Review::Effective)
{
    // A placeholder can't stand for a table name, so it is put into the text. Every row has the
    // number 'X' and can't be told apart by it.
    db.exec(QStringLiteral("INSERT INTO %1(编号, 日期, 姓名, 品名, 金额, 付款标志, 工地名称, 合同编号, 审核状态, 状态, 级别) "
                           "VALUES ('X', ?, ?, '钢筋', ?, ?, ?, ?, ?, ?, ?)")
                .arg(table),
            QVariantList{date, supplier, amount, paid, site, contract} + reviewValues(review));
}

inline void addFixedAsset(platform::Db& db, const QString& supplier, double amount, const QDate& date)
{
    db.exec(QStringLiteral("INSERT INTO 固定资产管理表(编号, 日期, 资产名称, 金额, 供应商名称, 付款标志, 工地名称) "
                           "VALUES ('ZC001', ?, '吊车', ?, ?, '未付', ?)"),
            {date, amount, supplier, kSite});
}

inline void addHaulage(platform::Db& db, const QString& number, const QString& supplier, double amount, const QDate& date)
{
    // 付款标志 is the number 0 here, not the text 未付 of the goods tables.
    db.exec(QStringLiteral("INSERT INTO 运力明细表(编号, 日期, 姓名, 金额, 付款标志, 工地名称) VALUES (?, ?, ?, ?, 0, ?)"),
            {number, date, supplier, amount, kSite});
}

inline void addRentalLine(platform::Db& db, const QString& supplier, const QString& type, double quantity, double rent,
                          const QDate& date, const QString& name = QStringLiteral("钢管"))
{
    // 天数 and 总额 are 0, so the row gives a quantity and a day rent but no finished amount.
    db.exec(QStringLiteral("INSERT INTO 租赁明细表(日期, 姓名, 工地名称, 业务类型, 品名, 总量, 日租金, 天数, 总额) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0)"),
            {date, supplier, kSite, type, name, quantity, rent});
}

inline void addMachineryRental(platform::Db& db, const QString& supplier, double amount, const QDate& date,
                               const QString& paid = QStringLiteral("未付"))
{
    db.exec(QStringLiteral("INSERT INTO 设备租赁表(日期, 供应商名称, 工地名称, 金额, 付款标志) VALUES (?, ?, ?, ?, ?)"),
            {date, supplier, kSite, amount, paid});
}

// A payment made by the fixture user 张三.
inline void addPayment(platform::Db& db, const QString& number, const QString& supplier, double amount,
                       const QString& site = kSite, int settled = 0, const QString& contract = {},
                       Review review = Review::Effective)
{
    // The date is fixed, so a test's period must include 1 March 2024 to cover it. 张三 is also the
    // name user() gives.
    db.exec(QStringLiteral("INSERT INTO 供应商帐目明细(工资编号, 日期, 姓名, 类别, 支取金额, 付款类别, 工地名称, 结算标志, 合同编号, "
                           "经办人, 审核状态, 状态, 级别) VALUES (?, '2024-03-01', ?, '现金', ?, '应付', ?, ?, ?, '张三', ?, ?, ?)"),
            QVariantList{number, supplier, amount, site, settled, contract} + reviewValues(review));
}

} // namespace supplier_fixtures
