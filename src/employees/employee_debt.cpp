/*
 * Resolves the people that documents name to rows of 员工表 and reads or moves the 欠款金额 kept there.
 * Holders are trimmed first, then the candidate employees are fetched in one query, and the exact
 * matching happens in memory on those rows. Callers differ in what they make of a match that is
 * not exactly one: some throw common::Refused, others return an empty number or no value. A debt
 * change goes further: it locks the rows, sums the amounts per employee number, updates them in
 * one statement and marks the accounts that fell.
 */
#include "employees/employee_debt.h"

#include "common/accounts.h"
#include "common/employee_sites.h"
#include "common/outcome.h"
#include "common/rounding.h"
#include "employees/employee_accounts.h"
#include "platform/db/db.h"
#include "common/text_checks.h"

#include <map>
#include <set>

namespace employees {

namespace {

// Matching compares texts exactly, so a holder must pass through here before employeesNamed or
// matches sees him. The line is carried over because a refusal still has to name it.
DebtHolder trimmed(const DebtHolder& h)
{
    return {platform::trimmedText(h.site), platform::trimmedText(h.department), platform::trimmedText(h.name), h.line,
            platform::trimmedText(h.number)};
}

// The number and site are held trimmed, the department and name as stored. The debt is in whole
// cents, with NULL read as 0.
struct EmployeeRow {
    QString number, department, name, site;
    double debt = 0;
};

// Every employee of the holders' names or numbers, in number order, read
// once (and locked, for a change); the holders are matched here.
std::vector<EmployeeRow> employeesNamed(platform::Db& db, const std::vector<DebtHolder>& holders, bool lock)
{
    // Sets, so a person named on ten lines binds one parameter. Department and site are left out
    // of the query; the result may therefore hold people of other departments, which matches()
    // drops. The holders must not be empty, or the WHERE would have no condition.
    std::set<QString> names, numbers;
    for (const DebtHolder& h : holders) {
        if (h.number.isEmpty())
            names.insert(h.name);
        else
            numbers.insert(h.number);
    }
    QStringList conditions;
    QVariantList params;
    const auto anyOf = [&](const QString& column, const std::set<QString>& keys) {
        if (keys.empty())
            return;
        // Two names and one number give two conditions joined by OR: 姓名 with two placeholders,
        // then 编号 with one. Parameters are appended in the same step as their condition, which
        // keeps both in the same order.
        conditions << QStringLiteral("%1 IN (%2)").arg(column, platform::placeholders(qsizetype(keys.size())));
        for (const QString& key : keys)
            params << key;
    };
    anyOf(QStringLiteral("姓名"), names);
    anyOf(QStringLiteral("编号"), numbers);
    const platform::Rows rows =
        db.query(QStringLiteral("SELECT 编号, 工种, 姓名, 工地名称, 欠款金额 FROM 员工表 WHERE %1 ORDER BY 编号")
                         .arg(conditions.join(QStringLiteral(" OR ")))
                     + (lock ? db.lockingClause() : QString()),
                 params);
    std::vector<EmployeeRow> found;
    for (int r = 0; r < rows.size(); ++r)
        found.push_back({platform::trimmedText(platform::textOf(rows.at(r, 0))), platform::textOf(rows.at(r, 1)),
                         platform::textOf(rows.at(r, 2)), platform::trimmedText(platform::textOf(rows.at(r, 3))),
                         common::roundCents(rows.at(r, 4).isNull() ? 0.0 : rows.at(r, 4).toDouble())});
    return found;
}

// The rows the holder names: the employee of his stored number, or by
// his department and name, at his site or without a site.
std::vector<const EmployeeRow*> matches(const std::vector<EmployeeRow>& rows, const DebtHolder& h)
{
    // The pointers point into `rows`, which must outlive them and stay unchanged. For a holder
    // with a number his names and site are not compared, so a renamed employee is still found.
    std::vector<const EmployeeRow*> found;
    for (const EmployeeRow& e : rows)
        if (h.number.isEmpty() ? e.department == h.department && e.name == h.name && common::IsEmployeeOfSite(e.site, h.site)
                               : e.number == h.number)
            found.push_back(&e);
    return found;
}

// The one row the holder names, or why there is none.
const EmployeeRow& onlyMatch(const std::vector<EmployeeRow>& rows, const DebtHolder& h, const QString& field)
{
    const std::vector<const EmployeeRow*> found = matches(rows, h);
    // A number that no longer exists is refused as no such employee; there is no falling back to
    // the names.
    if (found.size() != 1)
        throw common::Refused((found.empty() ? kNoSuchEmployee : kSeveralEmployees).arg(h.site, h.department, h.name),
                              field, h.line);
    return *found.front();
}

std::vector<DebtHolder> trimmedAll(const std::vector<DebtHolder>& holders)
{
    std::vector<DebtHolder> result;
    for (const DebtHolder& h : holders)
        result.push_back(trimmed(h));
    return result;
}

} // namespace

DebtHolder storedHolder(const platform::Rows& rows, int row, const QString& departmentColumn, const QString& nameColumn)
{
    // Columns are read by name, so their order in the caller's query does not matter.
    const auto text = [&](const QString& column) {
        return platform::trimmedText(platform::textOf(rows.value(row, column)));
    };
    return {text(QStringLiteral("工地名称")), text(departmentColumn), text(nameColumn), 0, text(QStringLiteral("员工编号"))};
}

DebtHolder keptHolder(DebtHolder entered, const DebtHolder& stored)
{
    const DebtHolder e = trimmed(entered);
    const DebtHolder s = trimmed(stored);
    // The entry's own number is overwritten either way. If the stored row has number 12 and only
    // the department was changed, the number becomes empty and the names decide again; if merely
    // spaces differ, 12 is kept.
    entered.number = e.site == s.site && e.department == s.department && e.name == s.name ? s.number : QString();
    return entered;
}

void refuseNumbersOfOthers(platform::Db& db, const std::vector<DebtHolder>& chosenAsGiven, const QString& field)
{
    const std::vector<DebtHolder> chosen = trimmedAll(chosenAsGiven);
    if (chosen.empty())
        return;
    const std::vector<EmployeeRow> rows = employeesNamed(db, chosen, false);
    for (const DebtHolder& h : chosen) {
        const std::vector<const EmployeeRow*> found = matches(rows, h);
        // For a holder with a number, matches() looked at the number alone, so department, name
        // and site are checked here. A holder without one passes when his names fit exactly one
        // employee.
        const bool fits = found.size() == 1 && platform::trimmedText(found.front()->department) == h.department
                          && platform::trimmedText(found.front()->name) == h.name
                          && common::IsEmployeeOfSite(found.front()->site, h.site);
        if (!fits)
            throw common::Refused(kNotThatEmployee.arg(h.number, h.department, h.name), field, h.line);
    }
}

// Say the stored row kept 12. An entry showing 12 with the same names keeps 12; showing 12 with
// other names, it is resolved by those names; showing 15, it must pass refuseNumbersOfOthers and
// then gives 15. A new document has no stored number, so whatever number it gives counts as
// chosen.
QString chargedNumber(platform::Db& db, const DebtHolder& entered, const platform::Rows& storedRow,
                      const QString& departmentColumn, const QString& nameColumn, const QString& field)
{
    const DebtHolder stored = storedRow.isEmpty() ? DebtHolder{} : storedHolder(storedRow, 0, departmentColumn, nameColumn);
    const DebtHolder kept = storedRow.isEmpty() ? DebtHolder{} : keptHolder(entered, stored);
    // The number the document showed is no choice: with other names it is
    // resolved by them again.
    const QString chosen =
        platform::trimmedText(entered.number) == stored.number ? QString() : platform::trimmedText(entered.number);
    if (!chosen.isEmpty())
        refuseNumbersOfOthers(db, {entered}, field);
    const DebtHolder holder = !chosen.isEmpty() ? entered : storedRow.isEmpty() ? entered : kept;
    // Even a kept number is looked up again, so a document cannot be saved for an employee who is
    // gone. One holder yields one number or a throw, so position 0 is filled.
    return employeeNumbers(db, {holder}, field).value(0);
}

common::SqlFragment rowsNaming(const QString& number, const QString& departmentColumn, const QString& nameColumn,
                               const QString& department, const QString& name)
{
    // Column names become part of the SQL text and cannot be bound, hence the identifier check;
    // the values are bound.
    const QString byName = QStringLiteral("%1 = ? AND %2 = ?").arg(platform::Db::checkedIdentifier(departmentColumn),
                                                                 platform::Db::checkedIdentifier(nameColumn));
    if (common::isBlank(number))
        return {QStringLiteral(" (") + byName + u')', {platform::trimmedText(department), platform::trimmedText(name)}};
    // A row that stored a different number is left out even when its names fit: it belongs to a
    // namesake.
    return {QStringLiteral(" (员工编号 = ? OR (员工编号 IS NULL AND ") + byName + QStringLiteral("))"),
            {platform::trimmedText(number), platform::trimmedText(department), platform::trimmedText(name)}};
}

QStringList employeeNumbers(platform::Db& db, const std::vector<DebtHolder>& holdersAsGiven, const QString& field)
{
    const std::vector<DebtHolder> holders = trimmedAll(holdersAsGiven);
    if (holders.empty())
        return {};
    const std::vector<EmployeeRow> rows = employeesNamed(db, holders, false);
    QStringList numbers;
    // One number per holder, repeats included, so callers can pair the result with their lines by
    // position.
    for (const DebtHolder& h : holders)
        numbers << onlyMatch(rows, h, field).number;
    return numbers;
}

namespace {

using Found = std::vector<const EmployeeRow*>;

// Each holder's number as `pick` takes it from the employees his names fit,
// all of them read in one statement.
template <class Pick>
QStringList numbersOfHolders(platform::Db& db, const std::vector<DebtHolder>& holdersAsGiven, const Pick& pick)
{
    const std::vector<DebtHolder> holders = trimmedAll(holdersAsGiven);
    if (holders.empty())
        return {};
    const std::vector<EmployeeRow> rows = employeesNamed(db, holders, false);
    QStringList numbers;
    for (const DebtHolder& h : holders)
        numbers << pick(h, matches(rows, h));
    return numbers;
}

} // namespace

QStringList knownEmployeeNumbers(platform::Db& db, const std::vector<DebtHolder>& holdersAsGiven)
{
    // An unresolved holder still takes a place in the list, as an empty string, so positions stay
    // aligned.
    return numbersOfHolders(db, holdersAsGiven, [](const DebtHolder&, const Found& found) {
        return found.size() == 1 ? found.front()->number : QString();
    });
}

QStringList attendedEmployeeNumbers(platform::Db& db, const std::vector<DebtHolder>& holdersAsGiven,
                                    const QString& field)
{
    return numbersOfHolders(db, holdersAsGiven, [&field](const DebtHolder& h, const Found& found) {
        if (found.size() > 1)
            throw common::Refused(kSeveralAttended.arg(h.site, h.department, h.name), field, h.line);
        return found.empty() ? QString() : found.front()->number;
    });
}

void changeEmployeeDebts(platform::Db& db, const std::vector<DebtChange>& changes, const QString& field)
{
    std::vector<DebtHolder> holders;
    std::vector<double> amounts;
    // A debt is money, kept in cents: what is below a cent moves nothing.
    for (const DebtChange& c : changes)
        if (const double amount = common::roundCents(c.amount); amount != 0) {
            // Both lists grow together; index i below pairs a holder with his amount. An amount of
            // 0.004 rounds to 0 and is dropped before any employee is looked up.
            holders.push_back(trimmed(c.holder));
            amounts.push_back(amount);
        }
    if (holders.empty())
        return;
    const std::vector<EmployeeRow> rows = employeesNamed(db, holders, true);
    // Changes to one person are summed first, since CASE takes only the first WHEN that fits and a
    // second entry for the same number would be lost. +100 and -30 become one change of 70.
    std::map<QString, double> byNumber;
    for (size_t i = 0; i < holders.size(); ++i)
        byNumber[onlyMatch(rows, holders[i], field).number] += amounts[i];
    // Adding doubles can leave a tiny remainder, which would otherwise reach the stored debt or
    // make a zero sum look negative.
    for (auto& [number, amount] : byNumber)
        amount = common::roundCents(amount);
    QString cases;
    QVariantList caseParams, keyParams;
    for (const auto& [number, amount] : byNumber) {
        cases += QStringLiteral(" WHEN ? THEN CAST(? AS DOUBLE PRECISION)");
        caseParams << number << amount;
        keyParams << number;
    }
    // The CASE placeholders stand before those of the IN list, so caseParams must be bound before
    // keyParams. COALESCE lets a NULL debt start from 0.
    db.exec(QStringLiteral("UPDATE 员工表 SET 欠款金额 = COALESCE(欠款金额, 0) + CASE 编号%1 ELSE 0 END "
                           "WHERE 编号 IN (%2)")
                .arg(cases, platform::placeholders(qsizetype(keyParams.size()))),
            caseParams + keyParams);
    // What he owes falling is what may leave a withheld debt uncovered, or
    // leave him owing less than nothing; the rule names what he owed.
    QStringList lowered;
    for (const auto& [number, amount] : byNumber)
        if (amount < 0)
            for (const EmployeeRow& e : rows)
                if (e.number == number) {
                    // e.debt was read under the lock before the UPDATE, so it is the old figure:
                    // with 500 owed and a change of -200, the key is built from 500. Each lowered
                    // employee adds two entries, his number and then his key.
                    lowered << number << loweredDebtKey(number, e.debt);
                    break;
                }
    common::markAccounts(db, debtAccount(), lowered);
}

void changeEmployeeDebt(platform::Db& db, const DebtHolder& holder, double amount, const QString& field)
{
    changeEmployeeDebts(db, {DebtChange{holder, amount}}, field);
}

// The read is made for its locks alone and its rows are discarded. It covers everyone sharing a
// name with a holder, whatever his department.
void lockDebtHolders(platform::Db& db, const std::vector<DebtHolder>& holders)
{
    // SQLite's one writer already holds them.
    if (!holders.empty() && !db.lockingClause().isEmpty())
        employeesNamed(db, trimmedAll(holders), true);
}

std::optional<double> employeeDebt(platform::Db& db, const DebtHolder& holder)
{
    const DebtHolder h = trimmed(holder);
    const std::vector<EmployeeRow> rows = employeesNamed(db, {h}, false);
    const std::vector<const EmployeeRow*> found = matches(rows, h);
    // No value is distinct from 0: 0 is one known employee who owes nothing. The read takes no
    // lock, so the figure can change unless the caller holds the row.
    if (found.size() != 1)
        return std::nullopt;
    return found.front()->debt;
}

QString debtHolderNumber(platform::Db& db, const DebtHolder& holder, const QString& field)
{
    return employeeNumbers(db, {holder}, field).value(0);
}

std::vector<ChosenPerson> chosenPeople(const platform::Rows& rows)
{
    std::vector<ChosenPerson> people;
    // Whether a name is shared is known only once all rows are counted, hence the second pass. The
    // number is filled for everyone; the flag tells whether the name alone is ambiguous.
    std::map<QString, int> named;
    for (int r = 0; r < rows.size(); ++r) {
        people.push_back({platform::trimmedText(platform::textOf(rows.at(r, 0))),
                          platform::trimmedText(platform::textOf(rows.at(r, 1)))});
        ++named[people.back().name];
    }
    for (ChosenPerson& p : people)
        p.namesake = named[p.name] > 1;
    return people;
}

std::vector<ChosenPerson> debtHolders(platform::Db& db, const QString& site, const QString& department)
{
    const common::SqlFragment staff = common::EmployeesOfSite(site);
    // The department's placeholder comes before those of the site condition, and the parameters
    // follow that order.
    return chosenPeople(db.query(QStringLiteral("SELECT 姓名, 编号 FROM 员工表 WHERE 工种 = ? AND 姓名 IS NOT NULL AND")
                                     + staff.sql + QStringLiteral(" ORDER BY 编号"),
                                 QVariantList{platform::trimmedText(department)} + staff.params));
}

QString debtHolderDepartment(platform::Db& db, const QString& site, const QString& name, const QString& number,
                             const QString& field)
{
    const common::SqlFragment staff = common::EmployeesOfSite(site);
    QString sql = QStringLiteral("SELECT 工种 FROM 员工表 WHERE 姓名 = ? AND") + staff.sql;
    QVariantList params = QVariantList{platform::trimmedText(name)} + staff.params;
    // The number narrows the name and does not replace it: a number belonging to someone of
    // another name finds no row and is refused.
    if (!common::isBlank(number)) {
        sql += QStringLiteral(" AND 编号 = ?");
        params << platform::trimmedText(number);
    }
    const platform::Rows rows = db.query(sql + QStringLiteral(" ORDER BY 编号"), params);
    // Two namesakes are refused even if they share a department, because the document must charge
    // one person, not just yield a department.
    if (rows.size() != 1)
        throw common::Refused((rows.isEmpty() ? kNoEmployeeAtSite : kSeveralEmployeesAtSite)
                                  .arg(platform::trimmedText(site), platform::trimmedText(name)),
                              field);
    return platform::trimmedText(platform::textOf(rows.at(0, 0)));
}

} // namespace employees
