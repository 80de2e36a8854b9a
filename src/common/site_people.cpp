/*
 * Builds the choice lists for a site from the registers and returns them as plain texts. The
 * department and person lists first resolve the site name to one number within the session's
 * scope, then append staff data that needs no such number, so a site that resolves to nothing
 * still yields the staff half. The halves are concatenated as they come: a text found in both
 * appears twice.
 */
#include "common/site_people.h"

#include "common/employee_sites.h"
#include "common/session.h"
#include "platform/db/db.h"

namespace common {

namespace {

// Of several sites in scope sharing the name, the highest number wins: 3 and 8 give 8. The scope's
// values follow the name in params because its SQL comes after the first placeholder.
QVariant siteNumber(platform::Db& db, const Session& session, const QString& site)
{
    const SqlFragment scope = session.siteScope();
    QVariantList params{platform::trimmedText(site)};
    params += scope.params;
    return db.scalar(QStringLiteral("SELECT 工地编号 FROM 工地名称 WHERE 工地名称 = ? AND") + scope.sql +
                         QStringLiteral(" ORDER BY 工地编号 DESC LIMIT 1"),
                     params);
}

} // namespace

QStringList siteDepartments(platform::Db& db, const Session& session, const QString& site)
{
    const QVariant number = siteNumber(db, session, site);
    QStringList result;
    if (number.isValid())
        result = db.query(QStringLiteral("SELECT 承包商名称 FROM 承包商 WHERE 工地编号 = ? ORDER BY 承包商编号"), {number})
                     .texts();
    return result + db.query(QStringLiteral("SELECT DISTINCT 名称 FROM 工种 ORDER BY 名称")).texts();
}

QStringList siteStages(platform::Db& db, const QString& site)
{
    // Takes in every site of this name, without the session's scope or the highest-number choice.
    return db
        .query(QStringLiteral("SELECT 进度标志 FROM 工程进度表 WHERE 工地编号 IN "
                              "(SELECT 工地编号 FROM 工地名称 WHERE 工地名称 = ?) ORDER BY 进度标志"),
               {platform::trimmedText(site)})
        .texts();
}

QStringList departmentPeople(platform::Db& db, const Session& session, const QString& site, const QString& department)
{
    const QVariant number = siteNumber(db, session, site);
    QStringList result;
    if (number.isValid())
        result = db.query(QStringLiteral("SELECT p.提货人姓名 FROM 提货人 p JOIN 承包商 c ON c.工地编号 = p.工地编号 "
                                         "AND c.承包商编号 = p.承包商编号 WHERE p.工地编号 = ? AND c.承包商名称 = ? "
                                         "ORDER BY p.提货人编号"),
                          {number, platform::trimmedText(department)})
                     .texts();
    const SqlFragment staff = EmployeesOf({QStringLiteral("工种 = ? AND 工地名称 = ?"),
                                           {platform::trimmedText(department), platform::trimmedText(site)}});
    return result
        + db.query(QStringLiteral("SELECT 姓名 FROM 员工表 WHERE") + staff.sql + QStringLiteral(" ORDER BY 编号"), staff.params)
              .texts();
}

} // namespace common
