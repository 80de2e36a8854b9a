/*
 * Seeds the rows and sessions the employee tests start from and reads single figures back. The
 * helpers use plain SQL on the tables, so seeding does not pass through the stores being tested.
 * Functions and constants are inline because several test sources include this header.
 */
#pragma once

#include "common/session.h"
#include "common/write_scope.h"
#include "platform/db/db.h"

#include <QString>

// Sites, employees, review levels and users for the employee tests.
namespace employee_fixtures {

inline const QString kSite = QStringLiteral("一号工地");
inline const QString kOtherSite = QStringLiteral("二号工地");
// Stored by addSites but absent from the sites of user() and superuser().
inline const QString kForeignSite = QStringLiteral("三号工地");
inline const QString kTrade = QStringLiteral("木工");

// A user of the first two sites with every right.
inline common::Session user(const QString& name = QStringLiteral("张三"), const QString& id = QStringLiteral("7"))
{
    common::Session s;
    s.personId = id;
    s.personName = name;
    s.functionList = QString(300, u'1');
    s.sites = {kSite, kOtherSite};
    return s;
}

inline common::Session superuser()
{
    common::Session s = user(common::Session::kSuperuserName, QStringLiteral("1"));
    return s;
}

// Numbers the sites 1, 2, 3 in list order. The counter is local, so a second call on one database
// would insert the same three again.
inline void addSites(platform::Db& db)
{
    int number = 0;
    for (const QString& site : {kSite, kOtherSite, kForeignSite})
        db.exec(QStringLiteral("INSERT INTO 工地名称(工地编号, 工地名称) VALUES (?, ?)"), {++number, site});
}

// An employee; an empty site stores NULL (one without a site).
inline void addEmployee(platform::Db& db, const QString& number, const QString& name, const QString& site,
                        double debt = 0, const QString& trade = kTrade)
{
    db.exec(QStringLiteral("INSERT INTO 员工表(编号, 姓名, 工种, 工地名称, 欠款金额) VALUES (?, ?, ?, ?, ?)"),
            {number, name, trade, site.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(site), debt});
}

inline double debtOf(platform::Db& db, const QString& number)
{
    return db.scalar(QStringLiteral("SELECT 欠款金额 FROM 员工表 WHERE 编号 = ?"), {number}).toDouble();
}

// Deleting first leaves one 罚款 level per site however often it is set; other sites and functions
// keep theirs.
inline void setFineLevel(platform::Db& db, const QString& site, int level)
{
    db.exec(QStringLiteral("DELETE FROM 功能审核级别表 WHERE 工地名称 = ? AND 功能名称 = '罚款'"), {site});
    db.exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, '罚款', ?)"), {site, level});
}

inline int ledgerRowCount(platform::Db& db, const QString& number)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM 资金流水表 WHERE 单据编号 = ?"), {number}).toInt();
}

} // namespace employee_fixtures
