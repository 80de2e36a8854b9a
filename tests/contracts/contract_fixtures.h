/*
 * Supplies the session, the parties, the review level and a ready contract from which the tests
 * start. contract() only builds the document and saved() puts it through a ContractStore, while
 * column() and itemCount() read the tables directly, so a test sees what was stored and not what
 * the store reports.
 */
#pragma once

// What the contract tests share: users, parties, a site's level and a
// contract to save.

#include "common/session.h"
#include "contracts/contract_store.h"
#include "contracts/party_store.h"
#include "platform/db/db.h"

namespace contract_fixtures {

inline const QString kSite = QStringLiteral("一号工地");
inline const QString kMaker = QStringLiteral("张三");
inline const QString kCompany = QStringLiteral("本公司");
inline const QString kBuilder = QStringLiteral("宏达劳务");

inline common::Session user(const QString& name = kMaker, QStringList sites = {kSite})
{
    common::Session s;
    // Every name but kMaker gets id 8: a reviewer differs from the maker, but two other names
    // share one id.
    s.personId = name == kMaker ? QStringLiteral("7") : QStringLiteral("8");
    s.personName = name;
    s.sites = std::move(sites);
    s.functionList = QString(200, u'1');
    return s;
}

inline void addParty(platform::Db& db, const QString& number, const QString& name)
{
    db.exec(QStringLiteral("INSERT INTO 分包商(编号, 分包商名称, 法人代表, 法人职务, 电话, 地址) VALUES (?, ?, '李法人', '经理', "
                           "'0571-1', '杭州')"),
            {number, name});
}

// The two names are those contract() uses as its parties.
inline void addParties(platform::Db& db)
{
    addParty(db, QStringLiteral("FBS001"), kCompany);
    addParty(db, QStringLiteral("FBS002"), kBuilder);
}

// Only inserts; a level already stored for the site is not replaced.
inline void setLevel(platform::Db& db, int level, const QString& site = kSite)
{
    db.exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, ?, ?)"),
            {site, contracts::ContractStore::kKindName, level});
}

inline contracts::ContractLine item(const char* name, const char* quantity, const char* price, const char* amount)
{
    return {QString(), QString::fromUtf8(name), QString::fromUtf8(quantity), QString::fromUtf8(price),
            QStringLiteral("平方米"), QString::fromUtf8(amount), QString()};
}

inline contracts::Contract contract()
{
    contracts::Contract c;
    c.isNew = true;
    c.kind = QStringLiteral("分包合同");
    c.site = kSite;
    c.partyA = kCompany;
    c.partyB = kBuilder;
    c.paymentLimit = QStringLiteral("80");
    c.retention = QStringLiteral("500");
    // Deliberately unlike the lines, which add up to 250 + 50 = 300: a stored 合同金额 shows which of
    // the two was used.
    c.amount = QStringLiteral("1");
    c.signedText = QStringLiteral("2024-03-05");
    c.maker = kMaker;
    c.lines = {item("瓦工", "10", "25", "250"), item("木工", "4", "12.5", "50")};
    return c;
}

inline QVariant column(platform::Db& db, const QString& number, const char* name)
{
    // The column name goes into the text because only values can be bound.
    return db.scalar(QStringLiteral("SELECT %1 FROM 合同表 WHERE 编号 = ?").arg(QString::fromUtf8(name)), {number});
}

inline int itemCount(platform::Db& db, const QString& number)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM 合同明细表 WHERE 合同编号 = ?"), {number}).toInt();
}

// The new number, or an empty text after a refusal, whose reason is logged so that the caller's
// failure can be understood.
inline QString saved(contracts::ContractStore& store, const contracts::Contract& c)
{
    const common::SaveOutcome outcome = store.save(c);
    if (!outcome.saved())
        qWarning("save refused: %s", qPrintable(outcome.refusal.message));
    return outcome.saved() ? outcome.number : QString();
}

} // namespace contract_fixtures
