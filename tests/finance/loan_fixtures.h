#pragma once

#include "common/fund_ledger.h"
#include "common/session.h"
#include "finance/loan_store.h"
#include "finance/money_document_store.h"
#include "finance/repayment_store.h"
#include "platform/db/db.h"

#include <QDate>
#include <QString>

// Loans and repayments of 一号工地: its users, its carpenters and a document
// as the register fills it. Kind 0 is the loan, 1 the repayment.
namespace loan_fixtures {

inline const QString kSite = QStringLiteral("一号工地");
inline const QString kOtherSite = QStringLiteral("二号工地");
inline const QString kTrade = QStringLiteral("木工");

inline common::Session person(const QString& name, const QString& id = QStringLiteral("7"))
{
    common::Session s;
    s.personId = id;
    s.personName = name;
    s.sites = {kSite};
    s.functionList = QString(300, u'1');
    return s;
}

inline common::Session maker() { return person(QStringLiteral("张三")); }
inline common::Session otherUser() { return person(QStringLiteral("李四"), QStringLiteral("8")); }
inline common::Session superuser() { return person(common::Session::kSuperuserName, QStringLiteral("1")); }

inline const finance::MoneyDocumentKind& kindOf(int kind)
{
    return kind == 0 ? finance::loanKind() : finance::repaymentKind();
}

// 王五 and 赵六 are carpenters of the site; 孙七 has no site.
inline void addPeople(platform::Db& db)
{
    const auto add = [&db](const char* number, const char* name, const QVariant& site) {
        db.exec(QStringLiteral("INSERT INTO 员工表(编号, 姓名, 工种, 工地名称, 欠款金额) VALUES (?, ?, ?, ?, 0)"),
                {QString::fromUtf8(number), QString::fromUtf8(name), kTrade, site});
    };
    add("E1", "王五", kSite);
    add("E2", "赵六", kSite);
    add("E3", "孙七", QVariant(QMetaType(QMetaType::QString)));
}

inline double debtOf(platform::Db& db, const QString& name = QStringLiteral("王五"))
{
    return db.scalar(QStringLiteral("SELECT 欠款金额 FROM 员工表 WHERE 姓名 = ?"), {name}).toDouble();
}

inline void setLevel(platform::Db& db, const finance::MoneyDocumentKind& kind, int level, const QString& site = kSite)
{
    db.exec(QStringLiteral("DELETE FROM 功能审核级别表 WHERE 工地名称 = ? AND 功能名称 = ?"), {site, kind.reviewKind});
    db.exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, ?, ?)"),
            {site, kind.reviewKind, level});
}

// The debt category of the kind (借出 / 收入) unless `category` says otherwise.
inline finance::MoneyDocument document(const finance::MoneyDocumentKind& kind, const QString& amount = QStringLiteral("1000"),
                                       const QString& category = {})
{
    finance::MoneyDocument d;
    d.date = QDate(2024, 3, 5);
    d.amount = amount;
    d.remark = QStringLiteral("三月");
    d.site = kSite;
    d.category = category.isEmpty() ? kind.person->debtCategory : category;
    d.department = kTrade;
    d.person = QStringLiteral("王五");
    d.way = common::kCashWay;
    return d;
}

inline QString saveNew(platform::Db& db, const common::Session& session, const finance::MoneyDocumentKind& kind,
                       const finance::MoneyDocument& d)
{
    const common::SaveOutcome outcome = finance::MoneyDocumentStore(db, session, kind).save(d);
    return outcome.saved() ? outcome.number : QString();
}

} // namespace loan_fixtures
