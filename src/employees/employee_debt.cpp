#include "employees/employee_debt.h"

#include "common/outcome.h"
#include "platform/db/db.h"

namespace employees {

QString debtHolderNumber(platform::Db& db, const DebtHolder& holder, const QString& field)
{
    const QString site = holder.site.trimmed();
    const QString department = holder.department.trimmed();
    const QString name = holder.name.trimmed();
    const platform::Rows rows = db.query(
        QStringLiteral("SELECT 编号 FROM 员工表 WHERE 工种 = ? AND 姓名 = ? "
                       "AND (工地名称 = ? OR 工地名称 IS NULL OR 工地名称 = '') ORDER BY 编号"),
        {department, name, site});
    if (rows.size() != 1)
        throw common::Refused((rows.isEmpty() ? kNoSuchEmployee : kSeveralEmployees).arg(site, department, name), field);
    return platform::textOf(rows.at(0, 0));
}

QStringList debtHolderNames(platform::Db& db, const QString& site, const QString& department)
{
    return db.query(QStringLiteral("SELECT 姓名 FROM 员工表 WHERE 工种 = ? AND 姓名 IS NOT NULL "
                                   "AND (工地名称 = ? OR 工地名称 IS NULL OR 工地名称 = '') ORDER BY 编号"),
                    {department.trimmed(), site.trimmed()})
        .texts();
}

void changeEmployeeDebt(platform::Db& db, const DebtHolder& holder, double amount, const QString& field)
{
    const QString number = debtHolderNumber(db, holder, field);
    db.lockRow(QStringLiteral("员工表"), QStringLiteral("编号"), number);
    db.exec(QStringLiteral("UPDATE 员工表 SET 欠款金额 = COALESCE(欠款金额, 0) + ? WHERE 编号 = ?"), {amount, number});
}

QString debtHolderDepartment(platform::Db& db, const QString& site, const QString& name, const QString& field)
{
    const platform::Rows rows = db.query(QStringLiteral("SELECT 工种 FROM 员工表 WHERE 姓名 = ? "
                                                        "AND (工地名称 = ? OR 工地名称 IS NULL OR 工地名称 = '') ORDER BY 编号"),
                                         {name.trimmed(), site.trimmed()});
    if (rows.size() != 1)
        throw common::Refused((rows.isEmpty() ? kNoEmployeeAtSite : kSeveralEmployeesAtSite).arg(site.trimmed(), name.trimmed()),
                              field);
    return platform::textOf(rows.at(0, 0)).trimmed();
}

} // namespace employees
