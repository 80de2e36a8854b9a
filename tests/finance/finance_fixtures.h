#pragma once

#include "common/fund_ledger.h"
#include "common/session.h"
#include "platform/db/db.h"

#include <QDate>
#include <QString>

// A user who manages one site, and ledger rows written the way a document
// writes them.
namespace finance_fixtures {

inline const QString kSite = QStringLiteral("一号工地");
inline const QString kOtherSite = QStringLiteral("二号工地");
inline const QString kAccount = QStringLiteral("6222001");
inline const QString kBank = QStringLiteral("工商银行");

inline common::Session user()
{
    common::Session s;
    s.personId = QStringLiteral("7");
    s.personName = QStringLiteral("张三");
    s.sites = {kSite};
    s.functionList = QString(200, u'1');
    return s;
}

// One row in its own transaction, as a document's save would write it.
inline void post(platform::Db& db, const QDate& day, double in, double out, const QString& way = common::kCashWay,
                 const QString& document = QStringLiteral("D"), const QString& site = kSite,
                 const QString& account = {})
{
    platform::Transaction tx(db);
    common::postLedgerRow(db, {day, QStringLiteral("摘要"), in, out, way, document, account, site});
    tx.commit();
}

inline void addOpening(platform::Db& db, const QString& site, double amount)
{
    db.exec(QStringLiteral("INSERT INTO 期初金额表(工地名称, 现金余额) VALUES (?, ?)"), {site, amount});
}

inline void addAccount(platform::Db& db, const QString& number, const QString& account, double balance)
{
    db.exec(QStringLiteral("INSERT INTO 银行帐户(编号, 帐户, 开户行, 帐户余额) VALUES (?, ?, ?, ?)"),
            {number, account, kBank, balance});
}

} // namespace finance_fixtures
