#pragma once

// Daily attendance (员工考勤表, one row per person-day: 日期, 工地名称,
// 部门, 姓名) as the window 员工考勤管理 enters, corrects, totals and
// deletes it. Its writes take the rights of common::rights::kAttendance
// (its register function enters and imports days, its delete function
// deletes and totals); function 12 reads the month table. Every write runs
// in one transaction under the lock of its site and day, inside the user's
// sites.

#include "common/outcome.h"
#include "common/progress.h"
#include "common/session.h"
#include "common/store_rights.h"
#include "platform/db/db.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <optional>
#include <vector>

namespace employees {

// What the daily sheet is doing: idle, entering a new day (添加), or
// correcting saved rows (查询).
enum class AttendanceMode { Idle = 0, NewDay = 1, Correction = 2 };

namespace attendance_field {
inline const QString kSite = QStringLiteral("site");
inline const QString kDate = QStringLiteral("date");
inline const QString kLines = QStringLiteral("lines");
inline const QString kYear = QStringLiteral("year");
inline const QString kMonth = QStringLiteral("month");
} // namespace attendance_field

// One person's day as the grid holds it; counts as typed (empty is 0).
struct AttendanceLine {
    QString department;   // 部门: the employee's 工种
    QString person;       // 姓名
    QString present = QStringLiteral("1");   // 出勤
    QString personalLeave = QStringLiteral("0");   // 事假
    QString sickLeave = QStringLiteral("0");   // 病假
    QString overtime = QStringLiteral("0");   // 加班
    // 员工编号 of whom the line is for, as the register or the stored row
    // gave it; empty: found by department and name at the save.
    QString employee = {};
};

// One site's day. Lines without a department and a name are blank and
// skipped, wherever they stand. `removed` holds the stored lines taken off the grid while
// correcting (删除行): they go in the same save, not at the click.
struct AttendanceSheet {
    AttendanceMode mode = AttendanceMode::NewDay;
    QString site;
    QString date;      // as typed: 2016-02-01, 2016/2/1, ...
    QString version;   // Correction: of the stored day as shown
    std::vector<AttendanceLine> lines{};
    std::vector<AttendanceLine> removed{};
};

// A saved day as the correction loads it.
struct LoadedDay {
    std::vector<AttendanceLine> lines{};
    QString version;   // of every stored row of the site and day
};

// Σ of the four counts over a period (the totals query).
struct AttendanceTotals {
    double present = 0, overtime = 0, personalLeave = 0, sickLeave = 0;
};

// What the totals and the deletion select; empty texts add nothing.
struct AttendanceFilter {
    QString site, department, person;
    QDate from, to;   // totals: both included, invalid: open
    int year = 0, month = 0;   // deletion: both required
};

struct AttendanceTotalsAnswer {
    common::Refusal refusal;   // empty: answered
    AttendanceTotals totals;
};

struct AttendanceCountAnswer {
    common::Refusal refusal;   // empty: answered
    int count = 0;
};

// One person's line of the monthly (31 days) or yearly (12 months) table:
// each cell is 出勤 + 加班 of that day or month, empty where he has no row.
struct AttendanceTableRow {
    QString department;
    QString person;
    QString employee;   // 员工编号 the rows kept; empty: rows found by name alone
    bool namesake = false;   // another line has his department and name: shown with his number
    std::vector<std::optional<double>> cells{};
    double total = 0;   // Σ of the cells
};

struct AttendanceTableAnswer {
    common::Refusal refusal;   // empty: answered
    std::vector<AttendanceTableRow> rows{};
};

class AttendanceStore {
public:
    AttendanceStore(platform::Db& db, const common::Session& session) : db_(db), session_(session) {}

    static constexpr int kMonthFunction = 12;

    static inline const QString kEmptySite = QStringLiteral("工地名称不能为空！");
    static inline const QString kEmptyDate = QStringLiteral("考勤日期不能为空！,请选择考勤日期！");
    static inline const QString kBadDate =
        QStringLiteral("输入的日期格式不合法，请重新输入！正确的格式应为：YYYY-MM-DD");
    static inline const QString kNoLines = QStringLiteral("列表中没有考勤记录,请检查！");
    static inline const QString kExists = QStringLiteral("的考勤已经存在，请核实！");
    static inline const QString kAlreadyListed = QStringLiteral("该员工已经在列表中，请核实！");
    static inline const QString kNotNumber = QStringLiteral("必须为数字!");
    static inline const QString kEmptyYear = QStringLiteral("汇总的年份不能为空！");
    static inline const QString kEmptyMonth = QStringLiteral("汇总的月份不能为空！");
    static inline const QString kNothingFound =
        QStringLiteral("对不起，没有符合条件的记录，请重新选择适合的条件查询！");

    bool mayEnter() const { return may(common::functionOf(common::rights::kAttendance, common::StoreAction::Register)); }
    bool mayReadMonth() const { return may(kMonthFunction); }
    bool mayDelete() const { return may(common::functionOf(common::rights::kAttendance, common::StoreAction::Delete)); }

    // The date as the sheet stores it, or nullopt for a text that is no date.
    static std::optional<QDate> sheetDate(const QString& text);
    // The checks of a sheet before anything is read: site, date, lines.
    static std::optional<common::Refusal> check(const AttendanceSheet& sheet);

    // A new day's grid: every employee at the site or without a site (of
    // the department when given), present 1, the rest 0.
    std::vector<AttendanceLine> newDayLines(const QString& site, const QString& department);
    // A saved day for correction (of the department and person when given).
    LoadedDay savedDay(const QString& site, const QDate& date, const QString& department, const QString& person);
    // The employees 增加 may append to a sheet of the site: those at the
    // site and those without one, less the people `listed` already.
    std::vector<AttendanceLine> addableEmployees(const QString& site, const std::vector<AttendanceLine>& listed);

    // A new day refuses a person-day that exists and writes nothing; a
    // correction deletes the removed and listed person-days and writes the
    // listed ones. Blank lines are skipped.
    common::SaveOutcome saveDay(const AttendanceSheet& sheet);

    // Σ of the four counts of the user's sites between the filter's dates.
    AttendanceTotalsAnswer totals(const AttendanceFilter& filter);
    // How many rows the deletion would remove, for its question; the site,
    // year and month are required.
    AttendanceCountAnswer deletionCount(const AttendanceFilter& filter);
    // Deletes them; the notice names how many went.
    common::WriteOutcome deleteMonth(const AttendanceFilter& filter);

    // The rows of the sheet 员工考勤表 (first row: headings; columns by
    // position: 日期, 年, 月, 日, 工地名称, 部门, 姓名, 出勤, 事假, 病假,
    // 加班; after them, a column headed 员工编号 may name whom a row is
    // for, as namesakes need), up to the first row without a date. Every row is checked
    // before any is stored; the bad ones are refused together, one line
    // each. A sheet without fault asks its confirmation question first;
    // answered Yes, all rows go in one transaction. Saved: the row count.
    // The read of the file tells `progress`, which may stop it (Cancelled).
    common::SaveOutcome importWorkbook(const QString& path, const common::Answers& answers = {},
                                       const common::Progress& progress = {});

    static inline const QString kSheetName = QStringLiteral("员工考勤表");
    // The sheet's columns, in the order the import reads them (the
    // template Module/员工考勤导入数据模板.xlsx carries them as its heading row).
    static inline const QStringList kImportColumns = {
        QStringLiteral("日期"), QStringLiteral("年"),   QStringLiteral("月"),   QStringLiteral("日"),
        QStringLiteral("工地名称"), QStringLiteral("部门"), QStringLiteral("姓名"), QStringLiteral("出勤"),
        QStringLiteral("事假"), QStringLiteral("病假"), QStringLiteral("加班")};
    static inline const QString kImportNumberColumn = QStringLiteral("员工编号");
    // The template's heading row: the eleven, then 员工编号.
    static inline const QStringList kTemplateColumns = kImportColumns + QStringList{kImportNumberColumn};
    // The chooser's list of the columns says when 员工编号 is needed.
    static inline const QStringList kChooserColumns =
        kImportColumns + QStringList{QStringLiteral("员工编号（部门、姓名相同的员工须填写）")};
    static inline const QString kImportRow = QStringLiteral("第%1行：%2");
    static inline const QString kImportNothing = QStringLiteral("工作表“员工考勤表”中没有考勤数据！");
    static inline const QString kImportQuestion = QStringLiteral("共有%1条考勤记录，确定要导入吗？");
    static inline const QString kImportBadDate = QStringLiteral("日期不是有效的日期！");
    static inline const QString kImportBadPart = QStringLiteral("%1与日期不符！");
    static inline const QString kImportUnknownEmployee = QStringLiteral("工地“%1”没有部门为“%2”的员工“%3”！");
    static inline const QString kImportSeveralEmployees = QStringLiteral(
        "工地“%1”部门“%2”有多名员工叫“%3”，无法确定是谁的考勤！请在导入文件的“员工编号”列填写其员工编号，或修改其中一人的姓名，或为其指定工地。");
    static inline const QString kImportTwice = QStringLiteral("%1在文件中重复！");
    static constexpr int kImportConfirmation = 1;

    // The month table of a site (of one department when given: the days
    // stored under it): one line a man, one grouped read of the attendance
    // and one of the register's names of the numbers it kept; the site must
    // be one of the user's.
    AttendanceTableAnswer monthTable(const QString& site, const QString& department, int year, int month);
    AttendanceTableAnswer yearTable(const QString& site, const QString& department, int year);

    static inline const QString kSiteNotYours = QStringLiteral("该工地不在您登录时选择的工地中！");

private:
    struct ImportedRow;
    std::optional<QString> importRowProblem(ImportedRow& row);
    AttendanceTableAnswer groupedTable(const QString& site, const QString& department, int year, int month);
    bool may(int function) const { return session_.isSuperuser() || session_.hasFunction(function); }
    std::optional<common::Refusal> missingRight(common::StoreAction action) const;
    std::optional<common::Refusal> deletionProblem(const AttendanceFilter& filter) const;
    QString deletionCondition(const AttendanceFilter& filter, QVariantList& params) const;
    QString dayVersion(const QString& site, const QDate& date);
    static void pointAtSettledLine(common::Refusal& refusal, const std::vector<AttendanceLine>& gridLines,
                                   const QStringList& numbers);
    struct StoredPersonDays {
        QHash<QString, QString> numberOfNames;   // personDayKey → the number a row kept
        QSet<QString> numbers;                   // the numbers the day's rows kept
        QSet<QString> unnumberedNames;           // personDayKey of rows that kept none
    };
    StoredPersonDays storedPersonDays(const QString& site, const QDate& date);
    void deletePersonDays(const QString& site, const QDate& date, const std::vector<AttendanceLine>& lines,
                          const StoredPersonDays& stored);
    QStringList lineEmployees(const QString& site, const std::vector<AttendanceLine>& lines,
                              const StoredPersonDays& stored);
    static QVariantList attendanceRow(const QString& site, const QDate& date, const AttendanceLine& line,
                                      const QString& employee);
    void insertAttendanceRows(const std::vector<QVariantList>& rows);
    void refuseStoredPersonDays(const QString& site, const QDate& date, const std::vector<AttendanceLine>& lines,
                                const QStringList& numbers, const StoredPersonDays& stored);

    platform::Db& db_;
    const common::Session& session_;
};

} // namespace employees
