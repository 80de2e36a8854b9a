/*
 * Sums 出勤 and 加班 from 员工考勤表 into days worked, for one person, one numbered employee or a whole
 * site, or as SQL that another reader joins to its own query. Conditions are appended as text with
 * bound values, so each value has to be added in the order its placeholder appears. Sums read here
 * pass through daysOf, which turns a missing sum into 0 and rounds the rest.
 */
#include "employees/attendance_reader.h"

#include "common/find_conditions.h"
#include "common/rounding.h"
#include "common/session.h"
#include "employees/employee_debt.h"
#include "platform/db/db.h"
#include "common/text_checks.h"

namespace employees {

namespace {

// The period's bounds, where it has them, as conditions on 日期.
void limitToPeriod(common::SqlFragment& select, const AttendancePeriod& period)
{
    common::addDateRange(select.sql, select.params, period.from, period.to);
}

// `keys`: the grouping columns, which lead the select list.
common::SqlFragment groupedSelect(const QString& keys, const QString& site, const AttendancePeriod& period,
                                  const QString& department, const QString& person)
{
    // COALESCE sits inside each SUM, so that a person whose 加班 is NULL in all his rows still gets
    // his 出勤 instead of a NULL total.
    common::SqlFragment select{QStringLiteral("SELECT %1, SUM(COALESCE(出勤, 0)) + SUM(COALESCE(加班, 0)) "
                                              "AS 天数 FROM 员工考勤表 WHERE 工地名称 = ?")
                                   .arg(keys),
                               {platform::trimmedText(site)}};
    common::addEqual(select.sql, select.params, "部门", department);
    common::addEqual(select.sql, select.params, "姓名", person);
    limitToPeriod(select, period);
    select.sql += QStringLiteral(" GROUP BY ") + keys;
    return select;
}

std::map<AttendanceKey, double> groupedDays(platform::Db& db, const QString& site, const AttendancePeriod& period,
                                            const QString& department, const QString& person)
{
    const common::SqlFragment select =
        groupedSelect(QStringLiteral("工地名称, 部门, 姓名"), site, period, department, person);
    const platform::Rows rows = db.query(select.sql, select.params);
    std::map<AttendanceKey, double> days;
    for (int r = 0; r < rows.size(); ++r) {
        const AttendanceKey key{platform::textOf(rows.at(r, 0)), platform::textOf(rows.at(r, 1)),
                                platform::textOf(rows.at(r, 2))};
        days[key] = daysOf(rows.at(r, 3));
    }
    return days;
}

} // namespace

common::SqlFragment siteAttendanceSelect(const QString& site, const AttendancePeriod& period)
{
    return groupedSelect(QStringLiteral("部门, 姓名"), site, period, {}, {});
}

EmployeeDaysJoin employeeDaysJoin(const QString& site, const AttendancePeriod& period, const QString& employee)
{
    const QString alias = platform::Db::checkedIdentifier(employee);
    // Two grouped reads: the rows that kept a number, summed per number
    // whatever names they were stored under (those that kept none make one
    // group that joins no one), and the few that kept none, by department
    // and name, read by the index of the rows without a number. One read
    // grouped by number and names together costs every row a key of three
    // texts.
    common::SqlFragment byNumber{QStringLiteral("SELECT 员工编号, SUM(COALESCE(出勤, 0)) + SUM(COALESCE(加班, 0)) AS 天数 "
                                                "FROM 员工考勤表 WHERE 工地名称 = ?"),
                                 {platform::trimmedText(site)}};
    limitToPeriod(byNumber, period);
    byNumber.sql += QStringLiteral(" GROUP BY 员工编号");
    common::SqlFragment byName{QStringLiteral("SELECT 部门, 姓名, SUM(COALESCE(出勤, 0)) + SUM(COALESCE(加班, 0)) AS 天数 "
                                              "FROM 员工考勤表 WHERE 工地名称 = ? AND 员工编号 IS NULL"),
                               {platform::trimmedText(site)}};
    limitToPeriod(byName, period);
    byName.sql += QStringLiteral(" GROUP BY 部门, 姓名");
    EmployeeDaysJoin join;
    join.from.sql = QStringLiteral(" LEFT JOIN (%2) days_by_number ON days_by_number.员工编号 = %1.编号"
                                   " LEFT JOIN (%3) days_by_name ON days_by_name.部门 = %1.工种"
                                   " AND days_by_name.姓名 = %1.姓名")
                        .arg(alias, byNumber.sql, byName.sql);
    // Same order as the two subqueries in the text. The joins stand before the reader's WHERE, so
    // these values go before those of that WHERE.
    join.from.params = byNumber.params + byName.params;
    // A row falls in one read or the other by whether its 员工编号 is NULL, so none counts twice: 20
    // days under his number and 2.5 without one give 22.5.
    join.days = QStringLiteral("COALESCE(days_by_number.天数, 0) + COALESCE(days_by_name.天数, 0)");
    // A group's sum is not NULL even at 0 days, so a person with only such rows still counts as
    // attended. Put this in parentheses when combining it with other conditions by AND.
    join.attended = QStringLiteral("days_by_number.天数 IS NOT NULL OR days_by_name.天数 IS NOT NULL");
    return join;
}

double daysOf(const QVariant& sum)
{
    // SUM over no rows is NULL. Rounding takes off binary residue: 0.1 + 0.2 comes out as 0.3, not
    // 0.30000000000000004.
    return sum.isNull() ? 0.0 : common::roundSignificant15(sum.toDouble());
}

AttendancePeriod AttendancePeriod::month(int year, int month)
{
    const QDate first(year, month, 1);
    // The last day is reached through the next month: for February 2024, 1 March less a day is the
    // 29th. A month such as 13 leaves both ends invalid, which means no limit, so the month must
    // be checked beforehand.
    return {first, first.isValid() ? first.addMonths(1).addDays(-1) : QDate()};
}

AttendancePeriod AttendancePeriod::after(const QDate& day, const QDate& to)
{
    // Both ends are inclusive, hence the added day: settled up to 31 March, the period starts on 1
    // April. An invalid day leaves the start open.
    return {day.isValid() ? day.addDays(1) : QDate(), to};
}

double attendanceDays(platform::Db& db, const AttendanceKey& key, const AttendancePeriod& period)
{
    // A blank name would not narrow the read to one person, and the first group returned below
    // could be somebody else's.
    if (common::isBlank(key.department) || common::isBlank(key.person))
        return 0.0;
    const std::map<AttendanceKey, double> days = groupedDays(db, key.site, period, key.department, key.person);
    return days.empty() ? 0.0 : days.begin()->second;
}

double employeeAttendanceDays(platform::Db& db, const AttendanceKey& key, const QString& employee,
                              const AttendancePeriod& period)
{
    if (common::isBlank(employee))
        return attendanceDays(db, key, period);
    const common::SqlFragment naming =
        rowsNaming(platform::trimmedText(employee), QStringLiteral("部门"), QStringLiteral("姓名"),
                   platform::trimmedText(key.department), platform::trimmedText(key.person));
    // Without GROUP BY one row comes back even when nothing matches, with a NULL sum that daysOf
    // reads as 0. The values follow the text: site, naming, then period.
    common::SqlFragment select{
        QStringLiteral("SELECT SUM(COALESCE(出勤, 0)) + SUM(COALESCE(加班, 0)) FROM 员工考勤表 WHERE 工地名称 = ? AND")
            + naming.sql,
        QVariantList{platform::trimmedText(key.site)} + naming.params};
    limitToPeriod(select, period);
    return daysOf(db.scalar(select.sql, select.params));
}

std::map<AttendanceKey, double> siteAttendanceDays(platform::Db& db, const QString& site,
                                                   const AttendancePeriod& period, const QString& department)
{
    return groupedDays(db, site, period, department, {});
}

} // namespace employees
