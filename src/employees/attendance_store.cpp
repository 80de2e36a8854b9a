#include "employees/attendance_store.h"

#include "common/document_lines.h"
#include "common/employee_sites.h"
#include "common/find_conditions.h"
#include "common/flat_document.h"
#include "common/import_store.h"
#include "common/messages.h"
#include "common/number_format.h"
#include "common/rounding.h"
#include "common/store_transaction.h"
#include "common/text_checks.h"
#include "common/write_scope.h"
#include "employees/employee_accounts.h"
#include "employees/employee_debt.h"
#include "platform/db/collation.h"
#include "platform/xlsx.h"
#include "platform/db/db.h"

#include <QCollator>
#include <QSet>
#include <algorithm>
#include <set>

namespace employees {

using common::Refusal;
using common::Refused;
using common::SaveOutcome;
using common::WriteOutcome;
using platform::textOf;
namespace AF = attendance_field;

namespace {

// "2024-3-1号,一号工地,张三的考勤已经存在，请核实！": the site as "…工地", once,
// whether or not its name already ends so.
QString personDayText(const QDate& date, const QString& site, const QString& person)
{
    const QString place = platform::trimmedText(site);
    return date.toString(QStringLiteral("yyyy-M-d")) + QStringLiteral("号,") + place
           + (place.endsWith(QStringLiteral("工地")) ? QString() : QStringLiteral("工地")) + u','
           + platform::trimmedText(person) + AttendanceStore::kExists;
}

const QString kAttendanceTable = QStringLiteral("员工考勤表");

// A line without a department or a name: a grid line nobody filled in.
bool blankAttendanceLine(const AttendanceLine& line)
{
    return common::isBlank(line.department) && common::isBlank(line.person);
}

// The lines the grid lists, wherever blank lines stand between them.
std::vector<AttendanceLine> listedAttendanceLines(const std::vector<AttendanceLine>& lines)
{
    std::vector<AttendanceLine> listed;
    for (const AttendanceLine& line : lines)
        if (!blankAttendanceLine(line))
            listed.push_back(line);
    return listed;
}

QString personDayKey(const QString& department, const QString& person)
{
    return platform::trimmedText(department) + QLatin1Char('\n') + platform::trimmedText(person);
}

// Whom a grid line is for: his number where it has one, so that two
// namesakes of one department are two lines; else his names.
QString lineKey(const AttendanceLine& line)
{
    return common::isBlank(line.employee) ? personDayKey(line.department, line.person)
                                             : QLatin1Char('#') + platform::trimmedText(line.employee);
}

double attendanceCount(const QString& text)
{
    return common::isBlank(text) ? 0.0 : *common::typedNumber(text, false);
}

std::optional<Refusal> attendanceLineProblem(const AttendanceLine& line, int number)
{
    using common::TextField;
    if (common::isBlank(line.department))
        return Refusal(QStringLiteral("部门不能为空！"), AF::kLines, number);
    if (auto problem = common::firstTextProblem({TextField{line.department, "部门", 20, "lines"},
                                                 TextField{line.person, "姓名", 30, "lines"}},
                                                number))
        return problem;
    if (common::isBlank(line.person))
        return Refusal(QStringLiteral("姓名不能为空！"), AF::kLines, number);
    const std::pair<const QString*, const char*> counts[] = {
        {&line.present, "出勤"}, {&line.personalLeave, "事假"}, {&line.sickLeave, "病假"}, {&line.overtime, "加班"}};
    for (const auto& [count, column] : counts) {
        if (common::isBlank(*count))
            continue;
        const QString caption = QString::fromUtf8(column);
        // A sign is read, so that a count below nothing is told as such.
        const std::optional<double> value = common::typedNumber(*count, true);
        if (!value)
            return Refusal(caption + AttendanceStore::kNotNumber, AF::kLines, number);
        if (auto problem = common::numberProblem(*value, caption, AF::kLines, number))
            return problem;
    }
    return std::nullopt;
}

AttendanceLine storedAttendanceLine(const platform::Rows& rows, int r)
{
    return {platform::trimmedText(textOf(rows.at(r, 0))),
            platform::trimmedText(textOf(rows.at(r, 1))),
            common::plainNumber(rows.at(r, 2).toDouble()),
            common::plainNumber(rows.at(r, 3).toDouble()),
            common::plainNumber(rows.at(r, 4).toDouble()),
            common::plainNumber(rows.at(r, 5).toDouble()),
            platform::trimmedText(textOf(rows.at(r, 6)))};
}

// The register's 工种 and 姓名 of the employees whose numbers rows of the
// site kept in the year (month 0) or month: the names their lines are shown
// under, whatever names the rows were stored with. NULL where the register
// has none.
struct RegisterNames {
    QVariant department, person;
};

QHash<QString, RegisterNames> registerNames(platform::Db& db, const QString& site, int year, int month)
{
    const QDate first(year, month == 0 ? 1 : month, 1);
    const QDate last = month == 0 ? QDate(year, 12, 31) : first.addMonths(1).addDays(-1);
    QString sql = QStringLiteral("SELECT e.编号, e.工种, e.姓名 FROM 员工表 e WHERE EXISTS (SELECT 1 FROM 员工考勤表 a "
                                 "WHERE a.员工编号 = e.编号 AND a.工地名称 = ? AND a.年 = ?");
    QVariantList params{site, year};
    if (month != 0) {
        sql += QStringLiteral(" AND a.月 = ?");
        params << month;
    }
    // The dates narrow the read by the number's index; 年 and 月 decide.
    common::addDateRange(sql, params, first, last);
    const platform::Rows rows = db.query(sql + QLatin1Char(')'), params);
    QHash<QString, RegisterNames> names;
    for (int r = 0; r < rows.size(); ++r)
        names.insert(textOf(rows.at(r, 0)), {rows.at(r, 1), rows.at(r, 2)});
    return names;
}

// The line a grouped row is shown on: rows that kept a number are his
// whatever name they were stored under, named as the register names him
// now (and, in the table of the whole site, under the team he is in now);
// the rest by their own names.
AttendanceTableRow shownLine(const platform::Rows& rows, int r, const QHash<QString, RegisterNames>& registered,
                             bool ofDepartment)
{
    QVariant department = rows.at(r, 0);
    QVariant person = rows.at(r, 1);
    const auto found = rows.at(r, 2).isNull() ? registered.constEnd() : registered.constFind(textOf(rows.at(r, 2)));
    if (found != registered.constEnd()) {
        if (!found->department.isNull() && !ofDepartment)
            department = found->department;
        if (!found->person.isNull())
            person = found->person;
    }
    return {platform::trimmedText(textOf(department)), platform::trimmedText(textOf(person)),
            platform::trimmedText(textOf(rows.at(r, 2)))};
}

// Where `shown` goes among the lines: the line of its person, or a new one.
size_t tableLine(std::vector<AttendanceTableRow>& lines, QHash<QString, size_t>& lineOf, AttendanceTableRow shown,
                 int slots)
{
    const QString key = shown.department + QLatin1Char('\n') + shown.person + QLatin1Char('\n') + shown.employee;
    const auto found = lineOf.constFind(key);
    if (found != lineOf.constEnd())
        return found.value();
    shown.cells.resize(size_t(slots));
    lines.push_back(std::move(shown));
    lineOf.insert(key, lines.size() - 1);
    return lines.size() - 1;
}

// The grids' order: departments, then names, by pinyin (ties by code
// point, as the pinyin collation orders them), then namesakes by number,
// the line of rows that kept none first. Each text's key is made once.
void sortInGridOrder(std::vector<AttendanceTableRow>& rows)
{
    const QCollator collator = platform::pinyinCollator();
    struct Keyed {
        QCollatorSortKey department, person;
        AttendanceTableRow* row;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(rows.size());
    for (AttendanceTableRow& row : rows)
        keyed.push_back({collator.sortKey(row.department), collator.sortKey(row.person), &row});
    const auto order = [](const Keyed& a, const Keyed& b) {
        if (const int c = a.department.compare(b.department); c != 0)
            return c < 0;
        if (a.row->department != b.row->department)
            return a.row->department < b.row->department;
        if (const int c = a.person.compare(b.person); c != 0)
            return c < 0;
        if (a.row->person != b.row->person)
            return a.row->person < b.row->person;
        return a.row->employee < b.row->employee;
    };
    std::sort(keyed.begin(), keyed.end(), order);
    std::vector<AttendanceTableRow> sorted;
    sorted.reserve(rows.size());
    for (const Keyed& k : keyed)
        sorted.push_back(std::move(*k.row));
    rows = std::move(sorted);
}

} // namespace

std::optional<QDate> AttendanceStore::sheetDate(const QString& text)
{
    if (common::isBlank(text))
        return std::nullopt;
    return common::recognisedDate(platform::trimmedText(text));
}

std::optional<Refusal> AttendanceStore::check(const AttendanceSheet& sheet)
{
    if (common::isBlank(sheet.site))
        return Refusal(kEmptySite, AF::kSite);
    if (auto problem = common::firstTextProblem({common::TextField{sheet.site, "工地名称", 50, "site"}}))
        return problem;
    if (common::isBlank(sheet.date))
        return Refusal(kEmptyDate, AF::kDate);
    const std::optional<QDate> date = sheetDate(sheet.date);
    if (!date)
        return Refusal(kBadDate, AF::kDate);
    if (auto problem = common::dateProblem(*date, QStringLiteral("考勤日期"), AF::kDate))
        return problem;
    // A correction that took every line off the grid removes them: the last
    // person-days of a day go that way too.
    const bool removesOnly = sheet.mode == AttendanceMode::Correction && !sheet.removed.empty();
    if (sheet.mode == AttendanceMode::Idle || (listedAttendanceLines(sheet.lines).empty() && !removesOnly))
        return Refusal(kNoLines, AF::kLines);
    // A refusal names the grid's own line number.
    QSet<QString> seen;
    for (size_t i = 0; i < sheet.lines.size(); ++i) {
        const AttendanceLine& line = sheet.lines[i];
        if (blankAttendanceLine(line))
            continue;
        const int number = int(i) + 1;
        if (auto problem = attendanceLineProblem(line, number))
            return problem;
        const QString key = lineKey(line);
        if (seen.contains(key))
            return Refusal(platform::trimmedText(line.person) + kAlreadyListed, AF::kLines, number);
        seen.insert(key);
    }
    return std::nullopt;
}

std::vector<AttendanceLine> AttendanceStore::newDayLines(const QString& site, const QString& department)
{
    const common::SqlFragment staff = common::EmployeesOfSite(site);
    QString sql = QStringLiteral("SELECT 工种, 姓名, 编号 FROM 员工表 WHERE") + staff.sql;
    QVariantList params = staff.params;
    if (!common::isBlank(department)) {
        sql += QStringLiteral(" AND 工种 = ?");
        params << platform::trimmedText(department);
    }
    const platform::Rows rows = db_.query(sql + QStringLiteral(" ORDER BY 编号"), params);
    std::vector<AttendanceLine> lines;
    for (int r = 0; r < rows.size(); ++r) {
        AttendanceLine line;
        line.department = platform::trimmedText(textOf(rows.at(r, 0)));
        line.person = platform::trimmedText(textOf(rows.at(r, 1)));
        line.employee = platform::trimmedText(textOf(rows.at(r, 2)));
        if (!line.department.isEmpty() && !line.person.isEmpty())
            lines.push_back(line);
    }
    return lines;
}

std::vector<AttendanceLine> AttendanceStore::addableEmployees(const QString& site,
                                                              const std::vector<AttendanceLine>& listed)
{
    // A listed line without a number takes whoever its names fit.
    QSet<QString> taken;
    for (const AttendanceLine& line : listedAttendanceLines(listed))
        taken.insert(lineKey(line));
    std::vector<AttendanceLine> addable;
    for (const AttendanceLine& line : newDayLines(site, {}))
        if (!taken.contains(lineKey(line)) && !taken.contains(personDayKey(line.department, line.person)))
            addable.push_back(line);
    return addable;
}

QString AttendanceStore::dayVersion(const QString& site, const QDate& date)
{
    return common::documentVersion(
        db_.query(QStringLiteral("SELECT 部门, 姓名, 出勤, 事假, 病假, 加班 FROM 员工考勤表 "
                                 "WHERE 日期 = ? AND 工地名称 = ? ORDER BY 部门, 姓名"),
                  {date, platform::trimmedText(site)}));
}

LoadedDay AttendanceStore::savedDay(const QString& site, const QDate& date, const QString& department,
                                    const QString& person)
{
    // A row that kept his number shows him as the register names him now.
    const QString shownDepartment = QStringLiteral("COALESCE(e.工种, a.部门)");
    const QString shownName = QStringLiteral("COALESCE(e.姓名, a.姓名)");
    QString sql = QStringLiteral("SELECT %1, %2, a.出勤, a.事假, a.病假, a.加班, a.员工编号 FROM 员工考勤表 a "
                                 "LEFT JOIN 员工表 e ON e.编号 = a.员工编号 WHERE a.日期 = ? AND a.工地名称 = ?")
                      .arg(shownDepartment, shownName);
    QVariantList params{date, platform::trimmedText(site)};
    if (!common::isBlank(department)) {
        sql += QStringLiteral(" AND ") + shownDepartment + QStringLiteral(" = ?");
        params << platform::trimmedText(department);
    }
    if (!common::isBlank(person)) {
        sql += QStringLiteral(" AND ") + shownName + QStringLiteral(" = ?");
        params << platform::trimmedText(person);
    }
    const platform::Rows rows =
        db_.query(sql + QStringLiteral(" ORDER BY %1, %2, a.员工编号").arg(shownDepartment, shownName), params);
    LoadedDay day;
    for (int r = 0; r < rows.size(); ++r)
        day.lines.push_back(storedAttendanceLine(rows, r));
    day.version = dayVersion(site, date);
    return day;
}

std::optional<Refusal> AttendanceStore::missingRight(common::StoreAction action) const
{
    return common::rightRefusal(db_, session_, common::rights::kAttendance, action);
}

SaveOutcome AttendanceStore::saveDay(const AttendanceSheet& sheet)
{
    if (auto refusal = missingRight(common::StoreAction::Register))
        return SaveOutcome::refused(*refusal);
    if (auto refusal = check(sheet))
        return SaveOutcome::refused(*refusal);
    const QString site = platform::trimmedText(sheet.site);
    const QDate date = *sheetDate(sheet.date);
    const std::vector<AttendanceLine> lines = listedAttendanceLines(sheet.lines);
    QStringList numbers;
    SaveOutcome outcome = common::saveInTransaction(db_, [&] {
        common::ensureWriteScope(db_, session_, common::WriteScope{site, AF::kSite});
        db_.lockDocument(kAttendanceTable, site + QLatin1Char('/') + date.toString(Qt::ISODate));
        const StoredPersonDays stored = storedPersonDays(site, date);
        numbers = lineEmployees(site, lines, stored);
        std::vector<AttendanceLine> touched = lines;
        if (sheet.mode == AttendanceMode::NewDay)
            refuseStoredPersonDays(site, date, lines, numbers, stored);
        else {
            if (dayVersion(site, date) != sheet.version)
                throw Refused(common::kStaleDocument);
            touched.insert(touched.end(), sheet.removed.begin(), sheet.removed.end());
            deletePersonDays(site, date, touched, stored);
        }
        std::vector<QVariantList> rows;
        std::vector<AttendanceDay> days;
        // The rows the write takes away count for whom they named, those it
        // stores for whom the lines name.
        for (const AttendanceLine& line : touched)
            days.push_back({site, line.department, line.person, date,
                            common::isBlank(line.employee)
                                ? stored.numberOfNames.value(personDayKey(line.department, line.person))
                                : platform::trimmedText(line.employee)});
        for (size_t i = 0; i < lines.size(); ++i) {
            rows.push_back(attendanceRow(site, date, lines[i], numbers.value(qsizetype(i))));
            days.push_back({site, lines[i].department, lines[i].person, date, numbers.value(qsizetype(i))});
        }
        insertAttendanceRows(rows);
        // A settled period's days are its settlement's.
        markAttendance(db_, days);
        return SaveOutcome::done();
    });
    pointAtSettledLine(outcome.refusal, sheet.lines, numbers);
    return outcome;
}

// A day refused for one employee's settled period keeps the whole sheet
// unsaved; the refusal points at his line of the grid, where the user can
// put back what was settled and save the other lines' corrections.
void AttendanceStore::pointAtSettledLine(Refusal& refusal, const std::vector<AttendanceLine>& gridLines,
                                         const QStringList& numbers)
{
    if (settledEmployeeOf(refusal).isEmpty())
        return;
    std::vector<std::pair<int, QString>> lines;
    qsizetype listed = 0;
    for (size_t i = 0; i < gridLines.size(); ++i)
        if (!blankAttendanceLine(gridLines[i]))
            lines.emplace_back(int(i) + 1, numbers.value(listed++));
    refusal.line = settledLineOf(refusal, lines);
    refusal.field = refusal.line > 0 ? AF::kLines : QString();
}

// The person-days stored for the site and day: department and name (as
// personDayKey) to the employee number the row kept ("" for none).
AttendanceStore::StoredPersonDays AttendanceStore::storedPersonDays(const QString& site, const QDate& date)
{
    const platform::Rows rows = db_.query(
        QStringLiteral("SELECT 部门, 姓名, 员工编号 FROM 员工考勤表 WHERE 日期 = ? AND 工地名称 = ?"), {date, site});
    StoredPersonDays stored;
    for (int r = 0; r < rows.size(); ++r) {
        const QString names = personDayKey(textOf(rows.at(r, 0)), textOf(rows.at(r, 1)));
        const QString number = platform::trimmedText(textOf(rows.at(r, 2)));
        stored.numberOfNames.insert(names, number);
        if (number.isEmpty())
            stored.unnumberedNames.insert(names);
        else
            stored.numbers.insert(number);
    }
    return stored;
}

// Whom each line names: the number it carries (chosen from the register
// or loaded with its row), else the number its stored row kept, else the
// one employee of that department and name at the site (or without a
// site); "" where the names are none's. Names several employees share are
// refused: a row without a number would count for each of them.
QStringList AttendanceStore::lineEmployees(const QString& site, const std::vector<AttendanceLine>& lines,
                                           const StoredPersonDays& stored)
{
    std::vector<DebtHolder> holders;
    std::vector<DebtHolder> unnumbered;
    for (size_t i = 0; i < lines.size(); ++i) {
        const AttendanceLine& line = lines[i];
        const QString number = common::isBlank(line.employee)
                                   ? stored.numberOfNames.value(personDayKey(line.department, line.person))
                                   : platform::trimmedText(line.employee);
        holders.push_back(
            {site, platform::trimmedText(line.department), platform::trimmedText(line.person), int(i) + 1, number});
        if (number.isEmpty())
            unnumbered.push_back(holders.back());
    }
    const QStringList found = attendedEmployeeNumbers(db_, unnumbered, AF::kLines);
    QStringList numbers;
    qsizetype next = 0;
    for (const DebtHolder& h : holders)
        numbers << (h.number.isEmpty() ? found.value(next++) : h.number);
    return numbers;
}

// The day's rows of these people, in one statement whatever their number:
// a line with his number takes the row that kept it (whatever name it was
// stored under); a line without one, the rows of its department and name.
void AttendanceStore::deletePersonDays(const QString& site, const QDate& date, const std::vector<AttendanceLine>& lines,
                                       const StoredPersonDays& stored)
{
    if (lines.empty())
        return;
    QStringList people;
    QVariantList params{date, site};
    for (const AttendanceLine& line : lines) {
        const QString number = platform::trimmedText(line.employee);
        if (!number.isEmpty() && stored.numbers.contains(number)) {
            people << QStringLiteral("员工编号 = ?");
            params << number;
        } else {
            people << QStringLiteral("(部门 = ? AND 姓名 = ?)");
            params << platform::trimmedText(line.department) << platform::trimmedText(line.person);
        }
    }
    db_.exec(QStringLiteral("DELETE FROM 员工考勤表 WHERE 日期 = ? AND 工地名称 = ? AND (%1)").arg(people.join(QStringLiteral(" OR "))),
             params);
}

QVariantList AttendanceStore::attendanceRow(const QString& site, const QDate& date, const AttendanceLine& line,
                                            const QString& employee)
{
    return {date,
            date.year(),
            date.month(),
            date.day(),
            site,
            platform::trimmedText(line.department),
            platform::trimmedText(line.person),
            attendanceCount(line.present),
            attendanceCount(line.personalLeave),
            attendanceCount(line.sickLeave),
            attendanceCount(line.overtime),
            employee.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(employee)};
}

void AttendanceStore::insertAttendanceRows(const std::vector<QVariantList>& rows)
{
    static const QStringList columns = QStringLiteral("日期, 年, 月, 日, 工地名称, 部门, 姓名, 出勤, 事假, 病假, 加班, 员工编号")
                                           .split(QStringLiteral(", "));
    common::insertRows(db_, kAttendanceTable, columns, rows);
}

// A new day's person stored already that day: under the line's names, or
// under his number and another name (stored before a rename).
void AttendanceStore::refuseStoredPersonDays(const QString& site, const QDate& date,
                                             const std::vector<AttendanceLine>& lines, const QStringList& numbers,
                                             const StoredPersonDays& stored)
{
    for (size_t i = 0; i < lines.size(); ++i) {
        const QString number = numbers.value(qsizetype(i));
        const QString names = personDayKey(lines[i].department, lines[i].person);
        const bool storedAlready = number.isEmpty()
                                       ? stored.numberOfNames.contains(names)
                                       : stored.numbers.contains(number) || stored.unnumberedNames.contains(names);
        if (storedAlready)
            throw Refused(Refusal(personDayText(date, site, lines[i].person), AF::kLines, int(i) + 1));
    }
}

AttendanceTotalsAnswer AttendanceStore::totals(const AttendanceFilter& filter)
{
    if (auto refusal = missingRight(common::StoreAction::Delete))
        return {*refusal, {}};
    const common::SqlFragment scope = session_.siteScope();
    QString sql = QStringLiteral("SELECT SUM(出勤), SUM(加班), SUM(事假), SUM(病假) FROM 员工考勤表 WHERE")
                  + scope.sql;
    QVariantList params = scope.params;
    common::addEqual(sql, params, "工地名称", filter.site);
    common::addEqual(sql, params, "部门", filter.department);
    common::addEqual(sql, params, "姓名", filter.person);
    common::addDateRange(sql, params, filter.from, filter.to);
    const platform::Rows rows = db_.query(sql, params);
    const auto sum = [&rows](int column) { return common::roundSignificant15(rows.at(0, column).toDouble()); };
    return {{}, AttendanceTotals{sum(0), sum(1), sum(2), sum(3)}};
}

std::optional<Refusal> AttendanceStore::deletionProblem(const AttendanceFilter& filter) const
{
    if (auto refusal = missingRight(common::StoreAction::Delete))
        return refusal;
    if (common::isBlank(filter.site))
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
    params = {platform::trimmedText(filter.site), filter.year, filter.month};
    if (!common::isBlank(filter.department)) {
        sql += QStringLiteral(" AND 部门 = ?");
        params << platform::trimmedText(filter.department);
    }
    return sql;
}

AttendanceCountAnswer AttendanceStore::deletionCount(const AttendanceFilter& filter)
{
    if (auto problem = deletionProblem(filter))
        return {*problem, 0};
    if (auto problem =
            common::writeScopeProblem(db_, session_, common::WriteScope{platform::trimmedText(filter.site), AF::kSite}))
        return {*problem, 0};
    QVariantList params;
    const QString condition = deletionCondition(filter, params);
    return {{}, db_.scalar(QStringLiteral("SELECT COUNT(*) FROM 员工考勤表") + condition, params).toInt()};
}

WriteOutcome AttendanceStore::deleteMonth(const AttendanceFilter& filter)
{
    if (auto problem = deletionProblem(filter))
        return WriteOutcome::refused(*problem);
    WriteOutcome outcome = common::writeInTransaction(db_, [&]() -> QStringList {
        common::ensureWriteScope(db_, session_, common::WriteScope{platform::trimmedText(filter.site), AF::kSite});
        QVariantList params;
        const QString condition = deletionCondition(filter, params);
        const platform::Rows deleted =
            db_.query(QStringLiteral("SELECT 工地名称, 部门, 姓名, 日期, 员工编号 FROM 员工考勤表") + condition, params);
        std::vector<AttendanceDay> days;
        for (int r = 0; r < deleted.size(); ++r)
            days.push_back({textOf(deleted.at(r, 0)), textOf(deleted.at(r, 1)), textOf(deleted.at(r, 2)),
                            common::readDate(deleted.at(r, 3)), textOf(deleted.at(r, 4))});
        db_.exec(QStringLiteral("DELETE FROM 员工考勤表") + condition, params);
        markAttendance(db_, days);
        return {QStringLiteral("删除成功")};
    });
    tellAsDelete(outcome.refusal);
    return outcome;
}

struct AttendanceStore::ImportedRow {
    int sheetRow = 0;
    QDate date;
    QString site;
    AttendanceLine line;   // its employee: the sheet's 员工编号, where it has one
    QString employee = {};   // whom the row is for, once checked
};

// The column headed 员工编号 after the eleven the import reads by
// position: a namesake's rows name him by it. -1: the sheet has none.
static int importNumberColumn(const QVariantList& headings)
{
    for (qsizetype c = AttendanceStore::kImportColumns.size(); c < headings.size(); ++c)
        if (platform::trimmedText(common::importCellText(headings.at(c))) == AttendanceStore::kImportNumberColumn)
            return int(c);
    return -1;
}

// The sheet's 年, 月 and 日 must repeat its date: a row whose parts
// disagree would be counted in another month than the day it is filed under.
static std::optional<QString> attendancePartProblem(const QVariantList& cells, const QDate& date)
{
    const int parts[] = {date.year(), date.month(), date.day()};
    const char* captions[] = {"年", "月", "日"};
    for (int i = 0; i < 3; ++i) {
        const std::optional<double> value = common::typedNumber(common::importCellText(cells.value(i + 1)), false);
        if (!value || *value != parts[i])
            return AttendanceStore::kImportBadPart.arg(QString::fromUtf8(captions[i]));
    }
    return std::nullopt;
}

// Whom the row is for: the employee its 员工编号 names, who must be of its
// department and name, else the one employee of them; kept in `employee`.
std::optional<QString> AttendanceStore::importRowProblem(ImportedRow& row)
{
    if (auto problem = common::writeScopeProblem(db_, session_, common::WriteScope{row.site, AF::kSite}))
        return problem->message;
    if (auto problem = attendanceLineProblem(row.line, 0))
        return problem->message;
    const DebtHolder holder{row.site, platform::trimmedText(row.line.department),
                            platform::trimmedText(row.line.person), 0, platform::trimmedText(row.line.employee)};
    if (!holder.number.isEmpty()) {
        try {
            refuseNumbersOfOthers(db_, {holder}, AF::kLines);
        } catch (const Refused& refused) {
            return refused.refusal().message;
        }
        row.employee = holder.number;
    } else {
        const common::SqlFragment staff = common::EmployeesOfSite(row.site);
        const QVariant known = db_.scalar(
            QStringLiteral("SELECT COUNT(*) FROM 员工表 WHERE 姓名 = ? AND 工种 = ? AND") + staff.sql,
            QVariantList{holder.name, holder.department} + staff.params);
        if (known.toInt() == 0)
            return kImportUnknownEmployee.arg(row.site, holder.department, holder.name);
        // A row without a number would count for each of them.
        if (known.toInt() > 1)
            return kImportSeveralEmployees.arg(row.site, holder.department, holder.name);
        row.employee = knownEmployeeNumbers(db_, {holder}).value(0);
    }
    // His day as stored: under his number, or by his names where a row kept none.
    const common::SqlFragment naming =
        rowsNaming(row.employee, QStringLiteral("部门"), QStringLiteral("姓名"), holder.department, holder.name);
    const QVariant stored =
        db_.scalar(QStringLiteral("SELECT COUNT(*) FROM 员工考勤表 WHERE 日期 = ? AND 工地名称 = ? AND") + naming.sql,
                   QVariantList{row.date, row.site} + naming.params);
    if (stored.toInt() > 0)
        return personDayText(row.date, row.site, row.line.person);
    return std::nullopt;
}

SaveOutcome AttendanceStore::importWorkbook(const QString& path, const common::Answers& answers,
                                            const common::Progress& progress)
{
    if (auto refusal = missingRight(common::StoreAction::Register))
        return SaveOutcome::refused(*refusal);
    QString problem;
    // The columns up to the last of a line; 工地名称 is the longest text.
    const std::optional<platform::xlsx::Sheet> sheet =
        common::readImportSheet(path, kSheetName, {11, 50}, &problem, progress);
    if (!sheet)
        return SaveOutcome::refused(Refusal(problem));
    std::vector<ImportedRow> rows;
    QStringList bad;
    QSet<QString> seen;
    const int numberColumn = sheet->rows.empty() ? -1 : importNumberColumn(sheet->rows.front());
    for (size_t s = 1; s < sheet->rows.size(); ++s) {
        common::stepEvery(progress, s, sheet->rows.size());
        const QVariantList& cells = sheet->rows[s];
        const QString dateText = platform::trimmedText(common::importCellDate(cells.value(0), sheet->date1904));
        if (dateText.isEmpty())
            break;
        const auto text = [&](int column) {
            return platform::trimmedText(common::importCellText(cells.value(column)));
        };
        ImportedRow row;
        row.sheetRow = int(s) + 1;
        row.site = text(4);
        row.line = {text(5), text(6), text(7), text(8), text(9), text(10), numberColumn < 0 ? QString() : text(numberColumn)};
        const std::optional<QDate> date = common::recognisedDate(dateText);
        std::optional<QString> rowProblem;
        if (!date || common::dateProblem(*date, QStringLiteral("日期"), AF::kDate))
            rowProblem = kImportBadDate;
        else {
            row.date = *date;
            rowProblem = attendancePartProblem(cells, row.date);
        }
        if (!rowProblem && row.line.department.isEmpty())
            rowProblem = QStringLiteral("部门不能为空！");
        if (!rowProblem)
            rowProblem = importRowProblem(row);
        // One person-day once: by his number where the row was found his.
        const QString key = row.date.toString(Qt::ISODate) + QLatin1Char('\n') + row.site + QLatin1Char('\n')
                            + (row.employee.isEmpty() ? personDayKey(row.line.department, row.line.person)
                                                      : QLatin1Char('#') + row.employee);
        if (!rowProblem && seen.contains(key))
            rowProblem = kImportTwice.arg(row.line.person);
        seen.insert(key);
        if (rowProblem)
            bad << kImportRow.arg(row.sheetRow).arg(*rowProblem);
        else
            rows.push_back(row);
    }
    if (!bad.isEmpty())
        return SaveOutcome::refused(Refusal(bad.join(QLatin1Char('\n'))));
    if (rows.empty())
        return SaveOutcome::refused(Refusal(kImportNothing));
    if (!answers.answered)
        return SaveOutcome::needsAnswers({common::Question{kImportConfirmation, kImportQuestion.arg(rows.size())}});
    if (!answers.yes.contains(kImportConfirmation))
        return SaveOutcome::refused(Refusal());
    return common::saveInTransaction(db_, [&] {
        // Each site and day locked once, in one order, as a day's save locks it.
        std::set<QString> days;
        for (const ImportedRow& row : rows) {
            common::ensureWriteScope(db_, session_, common::WriteScope{row.site, AF::kSite});
            days.insert(row.site + QLatin1Char('/') + row.date.toString(Qt::ISODate));
        }
        for (const QString& day : days)
            db_.lockDocument(kAttendanceTable, day);
        // Checked again under the locks: another workstation may have
        // stored one of these person-days since the sheet was read.
        std::vector<QVariantList> values;
        std::vector<AttendanceDay> personDays;
        std::vector<DebtHolder> holders;
        for (size_t i = 0; i < rows.size(); ++i) {
            ImportedRow& row = rows[i];
            common::stepEvery(progress, i, rows.size());
            if (auto rowProblem = importRowProblem(row))
                throw Refused(kImportRow.arg(row.sheetRow).arg(*rowProblem));
            holders.push_back({row.site, platform::trimmedText(row.line.department),
                               platform::trimmedText(row.line.person), 0, platform::trimmedText(row.line.employee)});
        }
        const QStringList numbers = attendedEmployeeNumbers(db_, holders);
        for (size_t i = 0; i < rows.size(); ++i) {
            const ImportedRow& row = rows[i];
            const QString number = numbers.value(qsizetype(i));
            values.push_back(attendanceRow(row.site, row.date, row.line, number));
            personDays.push_back({row.site, row.line.department, row.line.person, row.date, number});
        }
        insertAttendanceRows(values);
        markAttendance(db_, personDays);
        return SaveOutcome::done(QString::number(rows.size()));
    });
}

AttendanceTableAnswer AttendanceStore::monthTable(const QString& site, const QString& department, int year, int month)
{
    if (month < 1 || month > 12)
        return {Refusal(kEmptyMonth, AF::kMonth), {}};
    return groupedTable(site, department, year, month);
}

AttendanceTableAnswer AttendanceStore::yearTable(const QString& site, const QString& department, int year)
{
    return groupedTable(site, department, year, 0);
}

// month 0: the year table, by 月; otherwise the month table, by 日.
AttendanceTableAnswer AttendanceStore::groupedTable(const QString& site, const QString& department, int year,
                                                    int month)
{
    if (auto refusal = common::functionRefusal(db_, session_, kMonthFunction))
        return {*refusal, {}};
    if (common::isBlank(site))
        return {Refusal(kEmptySite, AF::kSite), {}};
    if (!session_.isSuperuser() && !session_.sites.contains(platform::trimmedText(site)))
        return {Refusal(kSiteNotYours, AF::kSite), {}};
    if (year <= 0)
        return {Refusal(kEmptyYear, AF::kYear), {}};
    const QString slot = month == 0 ? QStringLiteral("月") : QStringLiteral("日");
    // The period's rows grouped as stored, with no join: the names they are
    // shown under come from the register in a second read, merged here.
    QString sql = QStringLiteral("SELECT 部门, 姓名, 员工编号, %1, SUM(COALESCE(出勤, 0) + COALESCE(加班, 0)) "
                                 "FROM 员工考勤表 WHERE 工地名称 = ? AND 年 = ?")
                      .arg(slot);
    QVariantList params{platform::trimmedText(site), year};
    if (month != 0) {
        sql += QStringLiteral(" AND 月 = ?");
        params << month;
    }
    // A department's table holds the days worked in it, whatever team the
    // man is in now: the days a team worked follow its rows.
    const bool ofDepartment = !common::isBlank(department);
    if (ofDepartment) {
        sql += QStringLiteral(" AND 部门 = ?");
        params << platform::trimmedText(department);
    }
    // No ORDER BY: the lines are put in the grids' order below, and a
    // server sorting every person-day by its collation first would double
    // the read.
    sql += QStringLiteral(" GROUP BY 部门, 姓名, 员工编号, %1").arg(slot);
    const platform::Rows rows = db_.query(sql, params);
    const QHash<QString, RegisterNames> registered = registerNames(db_, platform::trimmedText(site), year, month);
    const int slots = month == 0 ? 12 : 31;
    AttendanceTableAnswer answer;
    QHash<QString, size_t> lineOf;
    size_t line = 0;
    for (int r = 0; r < rows.size(); ++r) {
        // Where the grouping sorts (SQLite), a person's days come one after
        // the other; otherwise his line is found by its key.
        const bool sameLine = r > 0 && rows.at(r, 2) == rows.at(r - 1, 2) && rows.at(r, 1) == rows.at(r - 1, 1)
                              && rows.at(r, 0) == rows.at(r - 1, 0);
        if (!sameLine)
            line = tableLine(answer.rows, lineOf, shownLine(rows, r, registered, ofDepartment), slots);
        // A month split by a rename or a change of team or trade is several
        // groups of one line: each adds to his cell.
        const int at = rows.at(r, 3).toInt();
        if (at >= 1 && at <= slots) {
            std::optional<double>& cell = answer.rows[line].cells[size_t(at - 1)];
            cell = common::roundSignificant15(cell.value_or(0) + rows.at(r, 4).toDouble());
        }
    }
    sortInGridOrder(answer.rows);
    QHash<QString, int> named;
    for (const AttendanceTableRow& row : answer.rows)
        ++named[personDayKey(row.department, row.person)];
    for (AttendanceTableRow& row : answer.rows) {
        row.namesake = named.value(personDayKey(row.department, row.person)) > 1;
        double total = 0;
        for (const std::optional<double>& cell : row.cells)
            total += cell.value_or(0);
        row.total = common::roundSignificant15(total);
    }
    return answer;
}

} // namespace employees
