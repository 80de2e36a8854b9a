#include "employees/attendance_store.h"

#include "common/flat_document.h"
#include "common/messages.h"
#include "common/number_format.h"
#include "common/rounding.h"
#include "common/store_transaction.h"
#include "common/text_checks.h"
#include "common/write_scope.h"

#include <QSet>

namespace employees {

using common::Refusal;
using common::Refused;
using common::SaveOutcome;
using common::WriteOutcome;
using platform::textOf;
namespace AF = attendance_field;

namespace {

const QString kAttendanceTable = QStringLiteral("员工考勤表");

// The lines the grid lists: up to its first line without a department.
std::vector<AttendanceLine> listedAttendanceLines(const std::vector<AttendanceLine>& lines)
{
    std::vector<AttendanceLine> listed;
    for (const AttendanceLine& line : lines) {
        if (line.department.trimmed().isEmpty())
            break;
        listed.push_back(line);
    }
    return listed;
}

QString personDayKey(const QString& department, const QString& person)
{
    return department.trimmed() + QLatin1Char('\n') + person.trimmed();
}

double attendanceCount(const QString& text)
{
    return text.trimmed().isEmpty() ? 0.0 : *common::typedNumber(text, false);
}

std::optional<Refusal> attendanceLineProblem(const AttendanceLine& line, int number)
{
    using common::TextField;
    if (auto problem = common::firstTextProblem({TextField{line.department, "部门", 30, "lines"},
                                                 TextField{line.person, "姓名", 30, "lines"}},
                                                number))
        return problem;
    if (line.person.trimmed().isEmpty())
        return Refusal(QStringLiteral("姓名不能为空！"), AF::kLines, number);
    for (const QString* count : {&line.present, &line.personalLeave, &line.sickLeave, &line.overtime}) {
        if (count->trimmed().isEmpty())
            continue;
        const std::optional<double> value = common::typedNumber(*count, false);
        if (!value)
            return Refusal(AttendanceStore::kNotNumber, AF::kLines, number);
        if (auto problem = common::numberProblem(*value, QStringLiteral("考勤"), AF::kLines, number))
            return problem;
    }
    return std::nullopt;
}

AttendanceLine storedAttendanceLine(const platform::Rows& rows, int r)
{
    return {textOf(rows.at(r, 0)), textOf(rows.at(r, 1)), common::plainNumber(rows.at(r, 2).toDouble()),
            common::plainNumber(rows.at(r, 3).toDouble()), common::plainNumber(rows.at(r, 4).toDouble()),
            common::plainNumber(rows.at(r, 5).toDouble())};
}

} // namespace

std::optional<QDate> AttendanceStore::sheetDate(const QString& text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return common::recognisedDate(text.trimmed());
}

std::optional<Refusal> AttendanceStore::check(const AttendanceSheet& sheet)
{
    if (sheet.site.trimmed().isEmpty())
        return Refusal(kEmptySite, AF::kSite);
    if (auto problem = common::firstTextProblem({common::TextField{sheet.site, "工地名称", 50, "site"}}))
        return problem;
    if (sheet.date.trimmed().isEmpty())
        return Refusal(kEmptyDate, AF::kDate);
    const std::optional<QDate> date = sheetDate(sheet.date);
    if (!date)
        return Refusal(kBadDate, AF::kDate);
    if (auto problem = common::dateProblem(*date, QStringLiteral("考勤日期"), AF::kDate))
        return problem;
    const std::vector<AttendanceLine> lines = listedAttendanceLines(sheet.lines);
    if (lines.empty() || sheet.mode == AttendanceMode::Idle)
        return Refusal(kNoLines, AF::kLines);
    QSet<QString> seen;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int number = int(i) + 1;
        if (auto problem = attendanceLineProblem(lines[i], number))
            return problem;
        const QString key = personDayKey(lines[i].department, lines[i].person);
        if (seen.contains(key))
            return Refusal(lines[i].person.trimmed() + kAlreadyListed, AF::kLines, number);
        seen.insert(key);
    }
    return std::nullopt;
}

std::vector<AttendanceLine> AttendanceStore::newDayLines(const QString& site, const QString& department)
{
    QString sql = QStringLiteral("SELECT 工种, 姓名 FROM 员工表 WHERE (工地名称 = ? OR 工地名称 IS NULL OR 工地名称 = '')");
    QVariantList params{site.trimmed()};
    if (!department.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND 工种 = ?");
        params << department.trimmed();
    }
    const platform::Rows rows = db_.query(sql + QStringLiteral(" ORDER BY 编号"), params);
    std::vector<AttendanceLine> lines;
    for (int r = 0; r < rows.size(); ++r) {
        AttendanceLine line;
        line.department = textOf(rows.at(r, 0)).trimmed();
        line.person = textOf(rows.at(r, 1)).trimmed();
        if (!line.department.isEmpty() && !line.person.isEmpty())
            lines.push_back(line);
    }
    return lines;
}

std::vector<AttendanceLine> AttendanceStore::addableEmployees(const QString& site,
                                                              const std::vector<AttendanceLine>& listed)
{
    QSet<QString> taken;
    for (const AttendanceLine& line : listedAttendanceLines(listed))
        taken.insert(personDayKey(line.department, line.person));
    std::vector<AttendanceLine> addable;
    for (const AttendanceLine& line : newDayLines(site, {}))
        if (!taken.contains(personDayKey(line.department, line.person)))
            addable.push_back(line);
    return addable;
}

QString AttendanceStore::dayVersion(const QString& site, const QDate& date)
{
    return common::documentVersion(
        db_.query(QStringLiteral("SELECT 部门, 姓名, 出勤, 事假, 病假, 加班 FROM 员工考勤表 "
                                 "WHERE 日期 = ? AND 工地名称 = ? ORDER BY 部门, 姓名"),
                  {date, site.trimmed()}));
}

LoadedDay AttendanceStore::savedDay(const QString& site, const QDate& date, const QString& department,
                                    const QString& person)
{
    QString sql = QStringLiteral("SELECT 部门, 姓名, 出勤, 事假, 病假, 加班 FROM 员工考勤表 "
                                 "WHERE 日期 = ? AND 工地名称 = ?");
    QVariantList params{date, site.trimmed()};
    if (!department.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND 部门 = ?");
        params << department.trimmed();
    }
    if (!person.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND 姓名 = ?");
        params << person.trimmed();
    }
    const platform::Rows rows = db_.query(sql + QStringLiteral(" ORDER BY 部门, 姓名"), params);
    LoadedDay day;
    for (int r = 0; r < rows.size(); ++r)
        day.lines.push_back(storedAttendanceLine(rows, r));
    day.version = dayVersion(site, date);
    return day;
}

SaveOutcome AttendanceStore::saveDay(const AttendanceSheet& sheet)
{
    if (!mayEnter())
        return SaveOutcome::refused(Refusal(common::kNotPermitted));
    if (auto refusal = check(sheet))
        return SaveOutcome::refused(*refusal);
    const QString site = sheet.site.trimmed();
    const QDate date = *sheetDate(sheet.date);
    const std::vector<AttendanceLine> lines = listedAttendanceLines(sheet.lines);
    return common::saveInTransaction(db_, [&] {
        common::ensureWriteScope(db_, session_, common::WriteScope{site, AF::kSite});
        db_.lockDocument(kAttendanceTable, site + QLatin1Char('/') + date.toString(Qt::ISODate));
        if (sheet.mode == AttendanceMode::NewDay)
            refuseStoredPersonDays(site, date, lines);
        else {
            if (dayVersion(site, date) != sheet.version)
                throw Refused(common::kStaleDocument);
            std::vector<AttendanceLine> replaced = sheet.removed;
            replaced.insert(replaced.end(), lines.begin(), lines.end());
            for (const AttendanceLine& line : replaced)
                db_.exec(QStringLiteral("DELETE FROM 员工考勤表 WHERE 日期 = ? AND 工地名称 = ? AND 部门 = ? AND 姓名 = ?"),
                         {date, site, line.department.trimmed(), line.person.trimmed()});
        }
        for (const AttendanceLine& line : lines)
            db_.exec(QStringLiteral("INSERT INTO 员工考勤表(日期, 年, 月, 日, 工地名称, 部门, 姓名, 出勤, 事假, 病假, 加班) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {date, date.year(), date.month(), date.day(), site, line.department.trimmed(),
                      line.person.trimmed(), attendanceCount(line.present), attendanceCount(line.personalLeave),
                      attendanceCount(line.sickLeave), attendanceCount(line.overtime)});
        return SaveOutcome::done();
    });
}

void AttendanceStore::refuseStoredPersonDays(const QString& site, const QDate& date,
                                             const std::vector<AttendanceLine>& lines)
{
    const platform::Rows rows = db_.query(
        QStringLiteral("SELECT 部门, 姓名 FROM 员工考勤表 WHERE 日期 = ? AND 工地名称 = ?"), {date, site});
    QSet<QString> stored;
    for (int r = 0; r < rows.size(); ++r)
        stored.insert(personDayKey(textOf(rows.at(r, 0)), textOf(rows.at(r, 1))));
    for (size_t i = 0; i < lines.size(); ++i) {
        if (stored.contains(personDayKey(lines[i].department, lines[i].person)))
            throw Refused(Refusal(date.toString(QStringLiteral("yyyy-M-d")) + QStringLiteral("号,") + site
                                      + QStringLiteral("工地,") + lines[i].person.trimmed() + kExists,
                                  AF::kLines, int(i) + 1));
    }
}

AttendanceTotalsAnswer AttendanceStore::totals(const AttendanceFilter& filter)
{
    if (!mayDelete())
        return {Refusal(common::kNotPermitted), {}};
    const common::SqlFragment scope = session_.siteScope();
    QString sql = QStringLiteral("SELECT SUM(出勤), SUM(加班), SUM(事假), SUM(病假) FROM 员工考勤表 WHERE")
                  + scope.sql;
    QVariantList params = scope.params;
    const auto equal = [&](const char* column, const QString& value) {
        if (value.trimmed().isEmpty())
            return;
        sql += QStringLiteral(" AND %1 = ?").arg(QString::fromUtf8(column));
        params << value.trimmed();
    };
    equal("工地名称", filter.site);
    equal("部门", filter.department);
    equal("姓名", filter.person);
    if (filter.from.isValid()) {
        sql += QStringLiteral(" AND 日期 >= ?");
        params << filter.from;
    }
    if (filter.to.isValid()) {
        sql += QStringLiteral(" AND 日期 <= ?");
        params << filter.to;
    }
    const platform::Rows rows = db_.query(sql, params);
    const auto sum = [&rows](int column) { return common::roundSignificant15(rows.at(0, column).toDouble()); };
    return {{}, AttendanceTotals{sum(0), sum(1), sum(2), sum(3)}};
}

std::optional<Refusal> AttendanceStore::deletionProblem(const AttendanceFilter& filter) const
{
    if (!mayDelete())
        return Refusal(common::kNotPermitted);
    if (filter.site.trimmed().isEmpty())
        return Refusal(kEmptySite, AF::kSite);
    if (filter.year <= 0)
        return Refusal(kEmptyYear, AF::kYear);
    if (filter.month < 1 || filter.month > 12)
        return Refusal(kEmptyMonth, AF::kMonth);
    return std::nullopt;
}

QString AttendanceStore::deletionCondition(const AttendanceFilter& filter, QVariantList& params) const
{
    QString sql = QStringLiteral(" WHERE 工地名称 = ? AND 年 = ? AND 月 = ?");
    params = {filter.site.trimmed(), filter.year, filter.month};
    if (!filter.department.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND 部门 = ?");
        params << filter.department.trimmed();
    }
    return sql;
}

AttendanceCountAnswer AttendanceStore::deletionCount(const AttendanceFilter& filter)
{
    if (auto problem = deletionProblem(filter))
        return {*problem, 0};
    if (auto problem = common::writeScopeProblem(db_, session_, common::WriteScope{filter.site.trimmed(), AF::kSite}))
        return {*problem, 0};
    QVariantList params;
    const QString condition = deletionCondition(filter, params);
    return {{}, db_.scalar(QStringLiteral("SELECT COUNT(*) FROM 员工考勤表") + condition, params).toInt()};
}

WriteOutcome AttendanceStore::deleteMonth(const AttendanceFilter& filter)
{
    if (auto problem = deletionProblem(filter))
        return WriteOutcome::refused(*problem);
    return common::writeInTransaction(db_, [&]() -> QStringList {
        common::ensureWriteScope(db_, session_, common::WriteScope{filter.site.trimmed(), AF::kSite});
        QVariantList params;
        const QString condition = deletionCondition(filter, params);
        db_.exec(QStringLiteral("DELETE FROM 员工考勤表") + condition, params);
        return {QStringLiteral("删除成功")};
    });
}

} // namespace employees
