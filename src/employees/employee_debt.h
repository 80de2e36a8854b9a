#pragma once

// The one debt of an employee: 员工表.欠款金额. Every effective document that
// changes what he owes moves it, in the document's own transaction: loans
// and repayments, fines deducted from wages, the 借款归还 a wage slip or a
// wage sheet line withholds, and the debt a wage settlement takes over.
// What the wage windows propose to withhold is this figure too, so the
// register, its delete refusal and the withholding read one number.
//
// Documents show their person by department (工种) and name at their site;
// an employee without a site belongs to every site. At its save that must
// name exactly one employee: none, or namesakes of one department the
// document cannot tell apart, refuse the document naming the person, so a
// debt is never spread over namesakes nor silently dropped. The document
// then keeps his number (员工编号), and every later effect finds him by it:
// a namesake added since, or a rename, changes nothing. A row stored before
// the number existed, and never saved again, is found by its names.
//
// Changes run inside the caller's transaction (the document's save, delete
// or review). The rows are locked in number order before they change, and
// the change is relative, so two workstations changing one debt at once
// both count. Every change that lowers it marks his debt account
// (employee_accounts.h), whose rule runs before the caller's transaction
// commits.

#include "common/session.h"
#include "platform/db/db.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace platform {
class Db;
}

namespace employees {

// Whose debt a document changes.
struct DebtHolder {
    QString site;
    QString department;   // 工种
    QString name;         // 姓名
    int line = 0;         // the document's line (from 1) a refusal names; 0: none
    QString number = {};  // 员工编号 the document stored; empty: found by the names above
};

// The person a stored document row names: its 工地名称, the department and
// name columns given, and its 员工编号.
DebtHolder storedHolder(const platform::Rows& rows, int row, const QString& departmentColumn,
                        const QString& nameColumn);

// The holder a re-saved document names: the entry's, with the number its
// stored row kept while the entry still names the same site, department
// and name (his rename or a namesake added since does not make the
// document someone else's); without that number the entry is resolved
// again by name.
DebtHolder keptHolder(DebtHolder entered, const DebtHolder& stored);

// %1: the number chosen, %2 and %3: the department and name the entry gives.
inline const QString kNotThatEmployee = QStringLiteral("员工编号“%1”不是部门“%2”的员工“%3”，请重新选择员工！");

// A number chosen on an entry (a namesake picked by it) completes what its
// department and name say: each must be of an employee of those names at
// the site or without a site, or the entry is refused naming `field` (and
// the holder's line). One read, whatever their number.
void refuseNumbersOfOthers(platform::Db& db, const std::vector<DebtHolder>& chosen,
                           const QString& field = QStringLiteral("person"));

// The number a one-row document stores for the person it charges: the
// number chosen on the entry (refuseNumbersOfOthers) unless it is the one
// its stored row kept for the same names; else his kept number
// (keptHolder) from its stored row, none for a new document, else the one
// employee the entry names; the refusal of employeeNumbers.
QString chargedNumber(platform::Db& db, const DebtHolder& entered, const platform::Rows& storedRow,
                      const QString& departmentColumn, const QString& nameColumn, const QString& field);

// The rows of a document table that name the employee: by his number,
// and by department and name where a row stored none. `number` empty:
// by department and name alone.
common::SqlFragment rowsNaming(const QString& number, const QString& departmentColumn, const QString& nameColumn,
                               const QString& department, const QString& name);

// A change of one employee's debt: added to what is stored (negative takes
// it off).
struct DebtChange {
    DebtHolder holder;
    double amount = 0;
};

inline const QString kNoSuchEmployee =
    QStringLiteral("员工表中没有工地“%1”部门“%2”的员工“%3”，无法计入欠款！");
inline const QString kSeveralEmployees = QStringLiteral(
    "员工表中工地“%1”部门“%2”有多名员工叫“%3”，无法确定计入谁的欠款！请修改其中一人的姓名，或为其指定工地。");

inline const QString kNoEmployeeAtSite = QStringLiteral("员工表中没有工地“%1”的员工“%2”，无法计入欠款！");
inline const QString kSeveralEmployeesAtSite = QStringLiteral(
    "员工表中工地“%1”有多名员工叫“%2”，无法确定计入谁的欠款！请修改其中一人的姓名，或为其指定工地。");
// Days are chosen by number where the names are several's.
inline const QString kSeveralAttended = QStringLiteral(
    "员工表中工地“%1”部门“%2”有多名员工叫“%3”，无法确定是谁的考勤！请用“增加”按员工编号选择，"
    "或修改其中一人的姓名，或为其指定工地。");

// The employee numbers the holders name, in their order, in one read: the
// check every document that charges a person runs at its save, and the
// numbers it stores. A holder with a number names that employee, whatever
// his name is now; he must still exist. Throws
// common::Refused naming `field` (and the holder's line) for the first
// holder that names none or several employees.
QStringList employeeNumbers(platform::Db& db, const std::vector<DebtHolder>& holders,
                            const QString& field = QStringLiteral("person"));

// The same read for a question asked before the save: "" for a holder
// who names none or several employees, who is then known by name alone.
QStringList knownEmployeeNumbers(platform::Db& db, const std::vector<DebtHolder>& holders);

// The same read for attendance, which may name a person the register does
// not hold: "" for a holder who names none; one who names several is
// refused with kSeveralAttended, never stored under no number.
QStringList attendedEmployeeNumbers(platform::Db& db, const std::vector<DebtHolder>& holders,
                                    const QString& field = QStringLiteral("lines"));

// Moves each holder's debt by its amount: one read that locks the rows, one
// update, whatever the number of changes. Zero amounts change nothing and
// need no employee. The refusal as above.
void changeEmployeeDebts(platform::Db& db, const std::vector<DebtChange>& changes,
                         const QString& field = QStringLiteral("person"));
void changeEmployeeDebt(platform::Db& db, const DebtHolder& holder, double amount,
                        const QString& field = QStringLiteral("person"));

// Locks the rows of the employees the holders name (none or several
// included), in number order, for the rest of the caller's transaction:
// what a document counts against his debt is read under it, before the
// document's own lock.
void lockDebtHolders(platform::Db& db, const std::vector<DebtHolder>& holders);

// What the one employee the holder names owes now; nothing when the holder
// names none or several.
std::optional<double> employeeDebt(platform::Db& db, const DebtHolder& holder);

// The employee number of the one employee the holder names; the refusal as
// above otherwise.
QString debtHolderNumber(platform::Db& db, const DebtHolder& holder, const QString& field = QStringLiteral("person"));

// A person a list offers: his name, and his number where another of the
// list shares the name (he is then chosen by it).
struct ChosenPerson {
    QString name;
    QString number;
    bool namesake = false;
};
// The list of rows of (姓名, 编号), namesakes marked.
std::vector<ChosenPerson> chosenPeople(const platform::Rows& namesAndNumbers);

// The people the service accepts for a department at a site, in employee
// order: the lists a document offers its person from, namesakes by number.
std::vector<ChosenPerson> debtHolders(platform::Db& db, const QString& site, const QString& department);

// The department (工种) of the one employee of that name at the site or
// without a site, for a document that names its person by name (and, for
// a namesake, the number chosen) alone; the refusal naming `field` when
// none or several match.
QString debtHolderDepartment(platform::Db& db, const QString& site, const QString& name, const QString& number = {},
                             const QString& field = QStringLiteral("person"));

} // namespace employees
