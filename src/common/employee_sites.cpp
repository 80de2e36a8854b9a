#include "common/employee_sites.h"

#include "platform/db/db.h"
#include "common/text_checks.h"

namespace common {

namespace {

QString siteColumn(const QString& alias)
{
    const QString column = QStringLiteral("工地名称");
    return alias.isEmpty() ? column : platform::Db::checkedIdentifier(alias) + u'.' + column;
}

} // namespace

SqlFragment EmployeesOf(const SqlFragment& ofSite, const QString& alias)
{
    const QString column = siteColumn(alias);
    // Concatenated, not arg(): a condition may carry a placeholder of its own.
    return {QStringLiteral(" (") + platform::trimmedText(ofSite.sql) + QStringLiteral(" OR ") + column
                + QStringLiteral(" = '' OR ") + column + QStringLiteral(" IS NULL)"),
            ofSite.params};
}

SqlFragment EmployeesOfUser(const Session& session, const QString& alias)
{
    return EmployeesOf(session.siteScope(siteColumn(alias)), alias);
}

SqlFragment EmployeesOfSite(const QString& site, const QString& alias)
{
    return EmployeesOf({siteColumn(alias) + QStringLiteral(" = ?"), {platform::trimmedText(site)}}, alias);
}

// As EmployeesOf compares them: the texts as bound and as stored, both
// trimmed (platform::trimmedText; a database is brought up to this build
// with its stored texts so).
bool IsEmployeeOfSite(const QString& employeeSite, const QString& site)
{
    return common::isBlank(employeeSite) || platform::trimmedText(employeeSite) == platform::trimmedText(site);
}

} // namespace common
