/*
 * Supplies the starting data shared by the fixed-asset tests and small readers for what the store
 * has written. A test first calls addSitesAndSuppliers, then builds a store for a session from
 * user or userWithout, and saves what purchase and stay return, changed where the test needs it.
 * The number that saved unwraps from the outcome is the key for the lookups that follow.
 */
#pragma once

#include "assets/fixed_asset_store.h"
#include "common/session.h"
#include "platform/db/db.h"

#include <QString>

// Sites, suppliers, purchases and stays for the fixed-asset tests.
namespace asset_fixtures {

inline const QString kSite = QStringLiteral("一号工地");
inline const QString kOtherSite = QStringLiteral("二号工地");
// Registered in the database but left out of the user's sites, which makes it the case for
// refusals and for rows that must stay hidden.
inline const QString kForeignSite = QStringLiteral("三号工地");
inline const QString kSupplier = QStringLiteral("机械供应商");

// A user of the first two sites with every right.
inline common::Session user(const QString& name = QStringLiteral("张三"))
{
    common::Session s;
    s.personId = QStringLiteral("7");
    s.personName = name;
    // One character for each function, '1' meaning granted.
    s.functionList = QString(300, u'1');
    s.sites = {kSite, kOtherSite};
    return s;
}

// The same user without one function.
inline common::Session userWithout(int function)
{
    common::Session s = user();
    // Functions count from 1 and the string from 0, so function 2 is the character at index 1.
    s.functionList[function - 1] = u'0';
    return s;
}

inline void addSitesAndSuppliers(platform::Db& db)
{
    int number = 0;
    for (const QString& site : {kSite, kOtherSite, kForeignSite})
        db.exec(QStringLiteral("INSERT INTO 工地名称(工地编号, 工地名称) VALUES (?, ?)"), {++number, site});
    // Both suppliers are in the register, but the purchase tests expect only the first to be
    // accepted; the second covers the case of a registered supplier of the wrong kind.
    db.exec(QStringLiteral("INSERT INTO 原材料供应商(编号, 类别, 供应商名称) VALUES (1, '00100', ?), (2, '10000', '大材供应商')"),
            {kSupplier});
}

// The amount is not worked out from the quantity: purchase("2") still costs 5000 at a price of
// 1000.
inline assets::Purchase purchase(const QString& quantity = QStringLiteral("5"), const QString& flag = assets::kUnpaid,
                                 const QString& amount = QStringLiteral("5000"))
{
    assets::Purchase p;
    p.date = QDate(2024, 3, 1);
    p.invoice = QStringLiteral("FP-1");
    p.supplier = kSupplier;
    p.name = QStringLiteral("塔吊");
    p.spec = QStringLiteral("QTZ40");
    p.unit = QStringLiteral("台");
    p.quantity = quantity;
    p.price = QStringLiteral("1000");
    p.amount = amount;
    p.paidFlag = flag;
    // A paid purchase needs a way, so the default follows the flag; a test that sets paidFlag
    // afterwards has to set the way itself.
    p.way = flag == assets::kPaid ? QStringLiteral("支票") : QString();
    p.bank = QStringLiteral("工商银行");
    p.account = QStringLiteral("6222");
    p.site = kSite;
    return p;
}

inline assets::Stay stay(const QString& asset, const QString& quantity, const QDate& entry, const QDate& exit = {},
                         const QString& site = kSite)
{
    assets::Stay s;
    s.site = site;
    s.asset = asset;
    s.name = QStringLiteral("塔吊");
    s.spec = QStringLiteral("QTZ40");
    s.unit = QStringLiteral("台");
    s.quantity = quantity;
    s.dailyRate = QStringLiteral("1.5");
    s.entry = entry;
    // An open stay has an empty exit text, which is what leaving out the argument gives.
    s.exit = exit.isValid() ? exit.toString(Qt::ISODate) : QString();
    return s;
}

// The stored row's version, as a list would show it.
inline QString purchaseVersion(assets::FixedAssetStore& store, const QString& number)
{
    for (const assets::ListedPurchase& l : store.purchases())
        if (l.purchase.number == number)
            return l.purchase.version;
    // Empty when the session's list does not hold the number.
    return {};
}

inline assets::Stay storedStay(assets::FixedAssetStore& store, const QString& number)
{
    for (const assets::Stay& s : store.stays())
        if (s.number == number)
            return s;
    // A missing stay ends the test program here, as there is no stay to return.
    qFatal("stay not stored");
}

inline QString saved(const common::SaveOutcome& outcome)
{
    // For saves that a test takes for granted; one that expects a refusal must look at the outcome
    // itself.
    if (!outcome.saved())
        qFatal("save refused: %s", qPrintable(outcome.refusal.message));
    return outcome.number;
}

// 状态 and 已提折旧 of a purchase as "状态/已提折旧".
inline QString bookkeeping(platform::Db& db, const QString& number)
{
    const platform::Rows rows =
        db.query(QStringLiteral("SELECT 状态, 已提折旧 FROM 固定资产管理表 WHERE 编号 = ?"), {number});
    return QStringLiteral("%1/%2").arg(rows.at(0, 0).toInt()).arg(rows.at(0, 1).toDouble());
}

} // namespace asset_fixtures
