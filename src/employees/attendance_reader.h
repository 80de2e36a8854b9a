#pragma once

// The days a person worked: Σ出勤 + Σ加班 of his attendance rows. Every
// reader of attendance days (wage slips, batch wage sheets, settlements)
// asks here, so that a day of overtime counts the same everywhere.

#include <QDate>
#include <QString>
#include <QVariant>
#include <map>
#include <optional>
#include <tuple>

#include "common/session.h"

namespace platform {
class Db;
}

namespace employees {

// Both days included; an invalid day leaves that end open.
struct AttendancePeriod {
    QDate from;
    QDate to;

    static AttendancePeriod month(int year, int month);
    // Strictly after `day` (a settlement's period starts the day after the
    // last settlement), up to `to`.
    static AttendancePeriod after(const QDate& day, const QDate& to = {});
};

// Whom the days are for: 部门 is the employee's 工种.
struct AttendanceKey {
    QString site;
    QString department;
    QString person;

    bool operator==(const AttendanceKey&) const = default;
    bool operator<(const AttendanceKey& other) const
    {
        return std::tie(site, department, person) < std::tie(other.site, other.department, other.person);
    }
};

// The days of one person at one site and department over the period; 0 when
// he has no row. Names are compared trimmed. A failing read throws
// platform::DbError: a 0 in its place would pay nothing for real work.
double attendanceDays(platform::Db& db, const AttendanceKey& key, const AttendancePeriod& period);

// The days of the employee of that number at the site: the rows that kept
// his number, and where a row kept none, those of the key's department and
// name. An empty number: by the key alone, as attendanceDays.
double employeeAttendanceDays(platform::Db& db, const AttendanceKey& key, const QString& employee,
                              const AttendancePeriod& period);

// The same for every person of the site in one grouped read; a department
// restricts it when given.
std::map<AttendanceKey, double> siteAttendanceDays(platform::Db& db, const QString& site,
                                                   const AttendancePeriod& period,
                                                   const QString& department = {});

// The days of the site's people as siteAttendanceDays groups them (部门, 姓名,
// 天数 a person), as a select for a reader that joins it to its own rows in
// one statement, and the days of one of its 天数 (0 for none).
common::SqlFragment siteAttendanceSelect(const QString& site, const AttendancePeriod& period);

// The days of each employee of a reader's own select of 员工表 (under the
// alias `employee`), as the rules count them: the site's rows that kept
// his number, and those that kept none under his 工种 and 姓名. `from` is
// joined after the employee table; `days` is his 天数 in the select list.
struct EmployeeDaysJoin {
    common::SqlFragment from;
    QString days;
    QString attended;   // a condition: he has a row of the period there
};
EmployeeDaysJoin employeeDaysJoin(const QString& site, const AttendancePeriod& period, const QString& employee);
double daysOf(const QVariant& sum);

} // namespace employees
