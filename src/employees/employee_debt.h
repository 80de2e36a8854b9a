#pragma once

// The one way a document changes an employee's running debt
// (员工表.欠款金额): by an amount added to what is stored, on exactly one
// employee. Loans, repayments, fines and settlements name their person by
// department (工种) and name at their site; an employee without a site
// belongs to every site. When that names nobody, or more than one person,
// the document is refused naming the person: a debt is never spread over
// namesakes nor silently dropped.
//
// Runs inside the caller's transaction (the document's save, delete or
// review). The row is locked before it changes, and the change is relative,
// so two workstations changing one debt at once both count.

#include <QString>
#include <QStringList>

namespace platform {
class Db;
}

namespace employees {

// Whose debt a document changes.
struct DebtHolder {
    QString site;
    QString department;   // 工种
    QString name;         // 姓名
};

inline const QString kNoSuchEmployee =
    QStringLiteral("员工表中没有工地“%1”部门“%2”的员工“%3”，无法计入欠款！");
inline const QString kSeveralEmployees =
    QStringLiteral("员工表中工地“%1”部门“%2”有多名员工叫“%3”，无法确定计入谁的欠款！");

inline const QString kNoEmployeeAtSite = QStringLiteral("员工表中没有工地“%1”的员工“%2”，无法计入欠款！");
inline const QString kSeveralEmployeesAtSite =
    QStringLiteral("员工表中工地“%1”有多名员工叫“%2”，无法确定计入谁的欠款！");

// Adds `amount` (negative: takes it off) to the one employee's debt. Throws
// common::Refused naming `field` when none or several employees match.
void changeEmployeeDebt(platform::Db& db, const DebtHolder& holder, double amount,
                        const QString& field = QStringLiteral("person"));

// The names the service accepts for a department at a site, in employee
// order: the lists a document offers its person from.
QStringList debtHolderNames(platform::Db& db, const QString& site, const QString& department);

// The employee number of the one employee the holder names; the refusal as
// above otherwise.
QString debtHolderNumber(platform::Db& db, const DebtHolder& holder, const QString& field = QStringLiteral("person"));

// The department (工种) of the one employee of that name at the site or
// without a site, for a document that names its person by name alone; the
// refusal naming `field` when none or several match.
QString debtHolderDepartment(platform::Db& db, const QString& site, const QString& name,
                             const QString& field = QStringLiteral("person"));

} // namespace employees
