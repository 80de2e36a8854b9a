/*
 * Builds the sessions, review levels and documents that money tests share. A test sets a site's
 * level first, then saves a filled document through the store, because the expected state and
 * ledger rows depend on the level at the time of saving.
 */
#pragma once

#include "common/fund_ledger.h"
#include "common/session.h"
#include "finance/money_document_store.h"
#include "platform/db/db.h"

#include <QDate>
#include <QString>

// Other expenses and receipts of 一号工地: its users, its review levels and
// a document as the register fills it.
namespace money_fixtures {

inline const QString kSite = QStringLiteral("一号工地");
inline const QString kOtherSite = QStringLiteral("二号工地");

inline common::Session person(const QString& name, const QString& id = QStringLiteral("7"))
{
    common::Session s;
    s.personId = id;
    s.personName = name;
    s.sites = {kSite};
    // 200 flags all set, so a test about rights must replace the string, for example with zeros.
    s.functionList = QString(200, u'1');
    return s;
}

inline common::Session maker() { return person(QStringLiteral("张三")); }
inline common::Session otherUser() { return person(QStringLiteral("李四"), QStringLiteral("8")); }
inline common::Session superuser() { return person(common::Session::kSuperuserName, QStringLiteral("1")); }

inline const finance::MoneyDocumentKind& kindOf(int kind)
{
    return kind == 0 ? finance::otherExpenseKind() : finance::receiptKind();
}

inline void setLevel(platform::Db& db, const finance::MoneyDocumentKind& kind, int level, const QString& site = kSite)
{
    // Deleting first leaves one level row for the site and kind, so a test may change the level
    // midway.
    db.exec(QStringLiteral("DELETE FROM 功能审核级别表 WHERE 工地名称 = ? AND 功能名称 = ?"), {site, kind.reviewKind});
    db.exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, ?, ?)"),
            {site, kind.reviewKind, level});
}

inline finance::MoneyDocument document(const finance::MoneyDocumentKind& kind, const QString& amount = QStringLiteral("100"),
                                       const QString& way = common::kCashWay)
{
    finance::MoneyDocument d;
    d.date = QDate(2024, 3, 5);
    d.amount = amount;
    d.remark = QStringLiteral("三月");
    d.site = kSite;
    // The subject has to suit the kind, and it reappears in ledger memos that tests compare
    // literally.
    d.subject = kind.subjectKind == QStringLiteral("入帐") ? QStringLiteral("工程付款") : QStringLiteral("办公费");
    d.way = way;
    d.handler = QStringLiteral("王五");
    return d;
}

// Saves a new document at the site's level; its number.
inline QString saveNew(platform::Db& db, const common::Session& session, const finance::MoneyDocumentKind& kind,
                       const finance::MoneyDocument& d)
{
    // A refusal and a failure both come back as an empty number, so callers that need the reason
    // must call save themselves.
    const common::SaveOutcome outcome = finance::MoneyDocumentStore(db, session, kind).save(d);
    return outcome.saved() ? outcome.number : QString();
}

} // namespace money_fixtures
