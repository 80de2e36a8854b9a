/*
 * Checks attendance records from entry to evaluation: saving and correcting a day, summing days,
 * month and year tables, deleting a month and importing a workbook. A day reaches the table either
 * through the store or directly through a helper that inserts a row without an employee number,
 * which stands for data from before numbers were kept. Results are read back with plain SQL or
 * from the answers of the store, and refused work is checked for its message and for leaving the
 * rows as they were. Corrections first load the day, because the version they got there must come
 * back with the save. Each test case starts with a database of its own.
 */
#include "employees/attendance_reader.h"
#include "employees/attendance_store.h"

#include "common/document_lines.h"
#include "common/import_store.h"
#include "common/messages.h"
#include "common/write_scope.h"
#include "employees/employee_debt.h"
#include "employees/employee_store.h"
#include "platform/db/schema.h"
#include "platform/xlsx.h"
#include "employee_fixtures.h"
#include "test_db.h"
#include "test_registry.h"
#include "workstations.h"

#include <QTemporaryDir>
#include <QTest>
#include <atomic>

using employees::AttendanceFilter;
using employees::AttendanceKey;
using employees::AttendanceLine;
using employees::AttendanceMode;
using employees::AttendancePeriod;
using employees::AttendanceSheet;
using employees::AttendanceStore;
using platform::Db;
namespace fx = employee_fixtures;

namespace {

// The two departments used throughout. A person-day is kept per department, so the same name under
// both is two different entries.
const QString kCarpenter = QStringLiteral("木工");
const QString kMason = QStringLiteral("瓦工");

// The figures are strings because a sheet carries what was typed, and the store does the parsing.
// That lets tests pass input such as 1.50, an empty text or a character that is no number.
AttendanceLine line(const QString& person, const QString& present = "1", const QString& overtime = "0",
                    const QString& department = kCarpenter)
{
    AttendanceLine l;
    l.department = department;
    l.person = person;
    l.present = present;
    l.overtime = overtime;
    return l;
}

// A grid line nobody filled in.
AttendanceLine blankLine()
{
    AttendanceLine l;
    // The grid offers 1 as present from the start, so this value alone must not count as an entry.
    // Tests rely on such a line being skipped while its position still counts.
    l.present = "1";
    return l;
}

// Builds a sheet for a new day. Tests of corrections change the mode and must also set the version
// taken from a loaded day.
AttendanceSheet sheet(const QString& date, std::vector<AttendanceLine> lines, const QString& site = fx::kSite)
{
    AttendanceSheet s;
    s.mode = AttendanceMode::NewDay;
    s.site = site;
    s.date = date;
    s.lines = std::move(lines);
    return s;
}

// Inserts past the store, so no rights, sites or duplicates are checked and no employee number is
// given. The leave comes last among the parameters but stands before the overtime in the SQL,
// which is why the value list is not in parameter order.
void addDay(Db& db, const QDate& day, const QString& person, double present, double overtime,
            const QString& site = fx::kSite, const QString& department = kCarpenter, double leave = 0)
{
    db.exec(QStringLiteral("INSERT INTO 员工考勤表(日期, 年, 月, 日, 工地名称, 部门, 姓名, 出勤, 事假, 病假, 加班) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?)"),
            {day, day.year(), day.month(), day.day(), site, department, person, present, leave, overtime});
}

// The condition is pasted into the statement as it stands and must be a complete expression;
// values belong in params. Without arguments the whole table is counted.
int rowCount(Db& db, const QString& condition = "1 = 1", const QVariantList& params = {})
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM 员工考勤表 WHERE ") + condition, params).toInt();
}

// 姓名 -> "出勤/事假/病假/加班" of the stored rows of one site and day.
QStringList storedDay(Db& db, const QDate& day, const QString& site = fx::kSite)
{
    const platform::Rows rows = db.query(
        QStringLiteral("SELECT 姓名, 出勤, 事假, 病假, 加班 FROM 员工考勤表 WHERE 日期 = ? AND 工地名称 = ? ORDER BY 姓名"),
        {day, site});
    QStringList out;
    for (int r = 0; r < rows.size(); ++r)
        out << QStringLiteral("%1 %2/%3/%4/%5")
                   .arg(platform::textOf(rows.at(r, 0)))
                   .arg(rows.at(r, 1).toDouble())
                   .arg(rows.at(r, 2).toDouble())
                   .arg(rows.at(r, 3).toDouble())
                   .arg(rows.at(r, 4).toDouble());
    // Sorting by character code gives one order everywhere: 孙, 张, 李, 王, 赵. The expected lists in
    // the tests are written in that order.
    out.sort();   // the backends order names differently
    return out;
}

// Gives the user exactly one right. The list has one character per function and functions count
// from 1, so function 11 sets index 10. The number must lie between 1 and 300.
common::Session userWith(int function)
{
    common::Session s = fx::user();
    s.functionList = QString(300, u'0');
    s.functionList[function - 1] = u'1';
    return s;
}

} // namespace

// Qt Test runs the private slots in the order they are declared here. A slot whose name ends in
// _data is not a test itself: it supplies the rows for the slot of the same name, which then runs
// once for each row.
class AttendanceStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readerSumsPresentAndOvertime();
    void readerWholeSiteInOneRead();
    void newDayIsStored_data();
    void newDayIsStored();
    void existingPersonDayWritesNothing();
    void correctionAppliesRemovedLinesInTheSave();
    void correctionOfAChangedDayIsRefused();
    void sheetRefusals_data();
    void sheetRefusals();
    void twoWorkstationsStoreOneDay();
    void newDayAndAddableEmployees();
    void rightsEachFunctionAlone_data();
    void rightsEachFunctionAlone();
    void totals();
    void deletion();
    void monthTable();
    void yearTable();
    void tablesKeepNamesakesApartByNumber();
    void dayTypedBeforeRegistrationIsHis();
    void departmentTableFollowsTheDays();
    void upgradeGivesEarlierDaysTheirOneEmployee();
    void tableRefusals();
    void importAllOrNothing_data();
    void importAllOrNothing();
    void importConfirmedOrCancelled();
    void importTellsNamesakesApartByNumber();
};

// The loop stores the days 1 to 19 and then moves its twentieth row to the 31st, so both edges of
// the month are covered. Present gives 20 and the five half days of overtime give 2.5, together
// 22.5.
void AttendanceStoreTest::readerSumsPresentAndOvertime()
{
    TestDb t;
    Db& db = t.db();
    // 20 days present and 2.5 of overtime in March, on its first and last day too.
    for (int day = 1; day <= 20; ++day)
        addDay(db, QDate(2024, 3, day == 20 ? 31 : day), "张三", 1, day <= 5 ? 0.5 : 0);
    addDay(db, QDate(2024, 2, 29), "张三", 1, 0);                              // before the month
    addDay(db, QDate(2024, 4, 1), "张三", 1, 0);                               // after it
    addDay(db, QDate(2024, 3, 2), "张三", 1, 0, fx::kSite, kMason);            // another department
    addDay(db, QDate(2024, 3, 2), "张三", 1, 0, fx::kOtherSite);               // another site
    // The blanks around the name are deliberate: the reader must trim the key before it compares.
    const AttendanceKey key{fx::kSite, kCarpenter, " 张三 "};
    QCOMPARE(employees::attendanceDays(db, key, AttendancePeriod::month(2024, 3)), 22.5);
    QCOMPARE(employees::attendanceDays(db, key, {QDate(2024, 3, 31), QDate(2024, 3, 31)}), 1.0);
    // This period has no end, so it takes in 31 March and also 1 April, one day each.
    QCOMPARE(employees::attendanceDays(db, key, AttendancePeriod::after(QDate(2024, 3, 30))), 2.0);
    QCOMPARE(employees::attendanceDays(db, {fx::kSite, kCarpenter, "李四"}, AttendancePeriod::month(2024, 3)), 0.0);
    // Outside a leap year the last day of February is the 28th, so the end of a month must come
    // from the calendar.
    QCOMPARE(AttendancePeriod::month(2023, 2).to, QDate(2023, 2, 28));
}

// The whole site comes back as one map keyed by site, department and person. 张三 has 1 + 0.5 on the
// first day and 0.5 on the second, which makes 2.0. Halves are exact in binary, so the maps can be
// compared with ==.
void AttendanceStoreTest::readerWholeSiteInOneRead()
{
    TestDb t;
    Db& db = t.db();
    addDay(db, QDate(2024, 3, 1), "张三", 1, 0.5);
    addDay(db, QDate(2024, 3, 2), "张三", 0.5, 0);
    addDay(db, QDate(2024, 3, 1), "李四", 1, 0, fx::kSite, kMason);
    addDay(db, QDate(2024, 3, 1), "王五", 1, 0, fx::kOtherSite);
    const auto days = employees::siteAttendanceDays(db, fx::kSite, AttendancePeriod::month(2024, 3));
    const std::map<AttendanceKey, double> expected{{{fx::kSite, kCarpenter, "张三"}, 2.0},
                                                   {{fx::kSite, kMason, "李四"}, 1.0}};
    QVERIFY(days == expected);
    // With a department given, only 李四 of the masons is left. The size is unsigned, hence the
    // size_t in the comparison.
    QCOMPARE(employees::siteAttendanceDays(db, fx::kSite, AttendancePeriod::month(2024, 3), kMason).size(), size_t(1));
}

void AttendanceStoreTest::newDayIsStored_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("day");
    // The three spellings must lead to the same stored date. The slash form leaves out the leading
    // zeros, and the last row uses a two-digit month and day.
    QTest::newRow("iso") << "2016-02-01" << QDate(2016, 2, 1);
    QTest::newRow("slashes") << "2016/2/1" << QDate(2016, 2, 1);
    QTest::newRow("chinese") << "2016年12月31日" << QDate(2016, 12, 31);
}

void AttendanceStoreTest::newDayIsStored()
{
    QFETCH(QString, typed);
    QFETCH(QDate, day);
    TestDb t;
    fx::addSites(t.db());
    const common::Session session = fx::user();
    AttendanceStore store(t.db(), session);
    // The second line has blanks around the name and no figures. It is stored under the trimmed
    // name with 0 for both, while 1.50 is stored as 1.5.
    AttendanceSheet s = sheet(typed, {line("张三", "1.50", "0.5"), line(" 李四 ", "", "")});
    s.lines.push_back(blankLine());            // lines below a blank one count as well
    s.lines.push_back(line("王五", "1"));
    s.lines.push_back(blankLine());
    const common::SaveOutcome outcome = store.saveDay(s);
    QVERIFY2(outcome.saved(), qPrintable(outcome.refusal.message));
    // Three rows for five grid lines: both blank lines are dropped, and 王五 below the first of them
    // is still stored.
    QCOMPARE(storedDay(t.db(), day), (QStringList{"张三 1.5/0/0/0.5", "李四 0/0/0/0", "王五 1/0/0/0"}));
    // Year, month and day are columns of their own beside the date. One distinct combination shows
    // that the three rows agree, and the next check that it matches the date.
    const platform::Rows parts = t->query("SELECT DISTINCT 年, 月, 日 FROM 员工考勤表");
    QCOMPARE(parts.size(), 1);
    QCOMPARE(parts.row(0), (QVariantList{day.year(), day.month(), day.day()}));
}

void AttendanceStoreTest::existingPersonDayWritesNothing()
{
    TestDb t;
    fx::addSites(t.db());
    // Stored before the save, so the third line of the sheet collides while the two lines above it
    // would be fine by themselves.
    addDay(t.db(), QDate(2016, 2, 1), "王五", 1, 0);
    const common::Session session = fx::user();
    AttendanceStore store(t.db(), session);
    const common::SaveOutcome outcome =
        store.saveDay(sheet("2016-02-01", {line("张三"), line("李四"), line("王五"), line("赵六")}));
    QCOMPARE(outcome.status, common::SaveOutcome::Status::Refused);
    QCOMPARE(outcome.refusal.message, QStringLiteral("2016-2-1号,一号工地,王五的考勤已经存在，请核实！"));
    // Lines are counted from 1, so this points to 王五. The single row left in the table shows that
    // 张三 and 李四 were not stored ahead of the refusal.
    QCOMPARE(outcome.refusal.line, 3);
    QCOMPARE(rowCount(t.db()), 1);
    // The same person in another department is another person-day.
    QVERIFY(store.saveDay(sheet("2016-02-01", {line("王五", "1", "0", kMason)})).saved());
}

// A correction changes, adds and removes lines in one save. Lines to delete are named in the
// removed list; a stored row that is merely missing from the sheet, like that of 赵六, is left
// alone.
void AttendanceStoreTest::correctionAppliesRemovedLinesInTheSave()
{
    TestDb t;
    fx::addSites(t.db());
    const QDate day(2016, 2, 1);
    for (const char* person : {"张三", "李四", "王五"})
        addDay(t.db(), day, person, 1, 0);
    addDay(t.db(), day, "赵六", 1, 0, fx::kSite, kMason);   // not loaded: stays
    addDay(t.db(), day, "张三", 1, 0, fx::kOtherSite);       // another site: stays
    const common::Session session = fx::user();
    AttendanceStore store(t.db(), session);
    // Loaded for the carpenters only, so three of the four rows of this site and day come back.
    // The version belongs to what was loaded and has to travel with the sheet.
    const employees::LoadedDay loaded = store.savedDay(fx::kSite, day, kCarpenter, {});
    QCOMPARE(loaded.lines.size(), size_t(3));
    AttendanceSheet s = sheet("2016-02-01", {});
    s.mode = AttendanceMode::Correction;
    s.version = loaded.version;
    // One line per case: 张三 gets new figures, 王五 stays as he was, and 孙七 is new to the day.
    s.lines = {line("张三", "0.5", "2"), line("王五", "1"), line("孙七", "1")};
    s.removed = {line("李四")};
    // Removing a line alone changes nothing stored until the save.
    QCOMPARE(rowCount(t.db()), 5);
    QVERIFY(store.saveDay(s).saved());
    // 李四 is gone and 孙七 has come in, so the site still has four rows on that day.
    QCOMPARE(storedDay(t.db(), day),
             (QStringList{"孙七 1/0/0/0", "张三 0.5/0/0/2", "王五 1/0/0/0", "赵六 1/0/0/0"}));
    QCOMPARE(storedDay(t.db(), day, fx::kOtherSite), QStringList{"张三 1/0/0/0"});

    // A failing insert leaves the day as it was, the removed line included.
    const QString version = store.savedDay(fx::kSite, day, {}, {}).version;
    // The first save changed the day, so the old version would be refused as stale and the insert
    // would never be reached.
    s.version = version;
    s.removed = {line("王五")};
    s.lines = {line("张三", "1")};
    // Blocks inserts only, so other statements of the save can still run before it fails. The
    // result must be Failed, not Refused, since the input is in order.
    blockWrites(t.db(), "员工考勤表", "INSERT");
    QCOMPARE(store.saveDay(s).status, common::SaveOutcome::Status::Failed);
    // 王五 is still there and 张三 keeps 0.5 and 2. The removal and the new figures have to share one
    // transaction with the inserts, otherwise part of the correction would survive.
    QCOMPARE(storedDay(t.db(), day),
             (QStringList{"孙七 1/0/0/0", "张三 0.5/0/0/2", "王五 1/0/0/0", "赵六 1/0/0/0"}));
}

void AttendanceStoreTest::correctionOfAChangedDayIsRefused()
{
    TestDb t;
    fx::addSites(t.db());
    const QDate day(2016, 2, 1);
    addDay(t.db(), day, "张三", 1, 0);
    const common::Session session = fx::user();
    AttendanceStore store(t.db(), session);
    AttendanceSheet s = sheet("2016-02-01", {line("张三", "0.5")});
    s.mode = AttendanceMode::Correction;
    // The version is taken before the next row is added, and this order makes it stale.
    s.version = store.savedDay(fx::kSite, day, {}, {}).version;
    addDay(t.db(), day, "李四", 1, 0);   // another workstation's save
    // The new row is about 李四, who is not on the sheet at all. The save is refused nevertheless,
    // because the version covers the day as it was loaded and not just the lines being corrected.
    QCOMPARE(store.saveDay(s).refusal.message, common::kStaleDocument);
    QCOMPARE(storedDay(t.db(), day), (QStringList{"张三 1/0/0/0", "李四 1/0/0/0"}));
}

void AttendanceStoreTest::sheetRefusals_data()
{
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("present");
    QTest::addColumn<bool>("twice");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("line");
    QTest::newRow("no site") << " " << "2016-02-01" << "1" << false << AttendanceStore::kEmptySite << "site" << 0;
    QTest::newRow("no date") << fx::kSite << " " << "1" << false << AttendanceStore::kEmptyDate << "date" << 0;
    QTest::newRow("not a date") << fx::kSite << "2016-02-30" << "1" << false << AttendanceStore::kBadDate << "date" << 0;
    const QString notNumber = QStringLiteral("出勤") + AttendanceStore::kNotNumber;
    QTest::newRow("text in 出勤") << fx::kSite << "2016-02-01" << "一" << false << notNumber << "lines" << 2;
    QTest::newRow("negative") << fx::kSite << "2016-02-01" << "-1" << false << QStringLiteral("第2行出勤不能为负数，请检查！") << "lines" << 2;
    // 李四 is appended once more as the third line. The repeated line is the one reported, not the
    // first mention.
    QTest::newRow("listed twice") << fx::kSite << "2016-02-01" << "1" << true
                                  << QStringLiteral("李四") + AttendanceStore::kAlreadyListed << "lines" << 3;
    QTest::newRow("site outside the user's") << fx::kForeignSite << "2016-02-01" << "1" << false
                                             << common::kSiteOutOfScope << "site" << 0;
}

void AttendanceStoreTest::sheetRefusals()
{
    QFETCH(QString, site);
    QFETCH(QString, date);
    QFETCH(QString, present);
    QFETCH(bool, twice);
    QFETCH(QString, message);
    QFETCH(QString, field);
    QFETCH(int, line);
    TestDb t;
    fx::addSites(t.db());
    const common::Session session = fx::user();
    AttendanceStore store(t.db(), session);
    // The fetched variable called line hides the helper of that name inside this function, so the
    // helper is called with :: in front.
    AttendanceSheet s = sheet(date, {::line("张三"), ::line("李四", present)}, site);
    if (twice)
        s.lines.push_back(::line("李四"));
    const common::SaveOutcome outcome = store.saveDay(s);
    QCOMPARE(outcome.refusal.message, message);
    QCOMPARE(outcome.refusal.field, field);
    QCOMPARE(outcome.refusal.line, line);
    QCOMPARE(rowCount(t.db()), 0);

    // Blank lines alone make no sheet, although each of them carries the 1 the grid put there.
    // This part and the next do not depend on the data row and simply run again with each.
    AttendanceSheet empty = sheet("2016-02-01", {blankLine(), blankLine()});
    QCOMPARE(store.saveDay(empty).refusal.message, AttendanceStore::kNoLines);

    // Below a blank line a line is checked all the same, by its grid line.
    AttendanceSheet gap = sheet("2016-02-01", {::line("张三"), blankLine(), ::line("李四", "1", "0", QString(21, u'工'))});
    const common::SaveOutcome refused = store.saveDay(gap);
    QCOMPARE(refused.status, common::SaveOutcome::Status::Refused);
    QVERIFY2(refused.refusal.message.contains(QStringLiteral("部门")), qPrintable(refused.refusal.message));
    QCOMPARE(refused.refusal.line, 3);
    // Here a name without a department is refused. The line is thus partly filled and must not be
    // skipped like a blank one.
    AttendanceSheet noDepartment = sheet("2016-02-01", {blankLine(), ::line("李四", "1", "0", QString())});
    QCOMPARE(store.saveDay(noDepartment).refusal.line, 2);
    QCOMPARE(rowCount(t.db()), 0);
}

// Several connections save the same two people for the same day. One of them must win with both
// rows, and the others must get the ordinary refusal instead of a database error or a second set
// of rows.
void AttendanceStoreTest::twoWorkstationsStoreOneDay()
{
    TestDb t;
    fx::addSites(t.db());
    const common::Session session = fx::user();
    // The saves run at the same time and count into one variable, so it has to be atomic.
    std::atomic<int> savedCount{0};
    // Each workstation works on the connection it is handed and builds its own store on it. A
    // refusal that the person-day exists is an expected result; anything else is thrown so that it
    // shows up among the failures.
    const QStringList failures = runWorkstations(t, 3, [&](Db& db, int) {
        AttendanceStore store(db, session);
        const common::SaveOutcome outcome = store.saveDay(sheet("2016-02-01", {line("张三"), line("李四")}));
        if (outcome.saved())
            ++savedCount;
        else if (!outcome.refusal.message.endsWith(AttendanceStore::kExists))
            throw platform::DbError(outcome.refusal.message);
    });
    // Three empty strings, one for each workstation, mean that none of them failed. The
    // constructor takes a count here, not a text.
    QCOMPARE(failures, QStringList(3));
    QCOMPARE(savedCount.load(), 1);
    QCOMPARE(storedDay(t.db(), QDate(2016, 2, 1)), (QStringList{"张三 1/0/0/0", "李四 1/0/0/0"}));
}

// A new day starts from the register: employees of the site and those without a site are offered,
// those of another site are not. So 王五 is absent from the lists below.
void AttendanceStoreTest::newDayAndAddableEmployees()
{
    TestDb t;
    fx::addSites(t.db());
    fx::addEmployee(t.db(), "YG001", "张三", fx::kSite);
    fx::addEmployee(t.db(), "YG002", "李四", {}, 0, kMason);   // without a site
    fx::addEmployee(t.db(), "YG003", "王五", fx::kOtherSite);
    fx::addEmployee(t.db(), "YG004", "赵六", fx::kSite, 0, kMason);
    const common::Session session = fx::user();
    AttendanceStore store(t.db(), session);
    // Joins the fields of a line into one text. 木工张三1000 reads as department, name, 1 present,
    // then 0 for personal leave, sick leave and overtime.
    const auto names = [](const std::vector<AttendanceLine>& lines) {
        QStringList out;
        for (const AttendanceLine& l : lines)
            out << l.department + l.person + l.present + l.personalLeave + l.sickLeave + l.overtime;
        return out;
    };
    QCOMPARE(names(store.newDayLines(fx::kSite, {})), (QStringList{"木工张三1000", "瓦工李四1000", "瓦工赵六1000"}));
    QCOMPARE(names(store.newDayLines(fx::kSite, kMason)), (QStringList{"瓦工李四1000", "瓦工赵六1000"}));
    // 赵六 is already on the sheet and is therefore not offered again; the other two remain.
    QCOMPARE(names(store.addableEmployees(fx::kSite, {line("赵六", "1", "0", kMason)})),
             (QStringList{"木工张三1000", "瓦工李四1000"}));
}

// One right per row, so that no right is seen to bring another with it: 11 enters, 12 reads the
// month table and 13 deletes.
void AttendanceStoreTest::rightsEachFunctionAlone_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<bool>("enters");
    QTest::addColumn<bool>("readsMonth");
    QTest::addColumn<bool>("deletes");
    QTest::newRow("11") << 11 << true << false << false;
    QTest::newRow("12") << 12 << false << true << false;
    QTest::newRow("13") << 13 << false << false << true;
}

void AttendanceStoreTest::rightsEachFunctionAlone()
{
    QFETCH(int, function);
    QFETCH(bool, enters);
    QFETCH(bool, readsMonth);
    QFETCH(bool, deletes);
    TestDb t;
    fx::addSites(t.db());
    addDay(t.db(), QDate(2016, 3, 1), "王五", 1, 0);
    const common::Session session = userWith(function);
    AttendanceStore store(t.db(), session);
    QCOMPARE(store.mayEnter(), enters);
    QCOMPARE(store.mayReadMonth(), readsMonth);
    QCOMPARE(store.mayDelete(), deletes);
    // Asking whether something is allowed is not enough: the calls themselves must refuse as well.
    // The totals go with the right to delete.
    QCOMPARE(store.saveDay(sheet("2016-02-01", {line("张三")})).saved(), enters);
    QCOMPARE(store.totals({}).refusal.isEmpty(), deletes);
    AttendanceFilter filter;
    filter.site = fx::kSite;
    filter.year = 2016;
    filter.month = 3;
    QCOMPARE(store.deletionCount(filter).refusal.isEmpty(), deletes);
    QCOMPARE(store.deleteMonth(filter).ok, deletes);
    // Counts 王五 by name because with function 11 the save above has added 张三. His March row goes
    // only when function 13 is given.
    QCOMPARE(rowCount(t.db(), "姓名 = '王五'"), deletes ? 0 : 1);
}

// Two March rows of 张三 are wanted. The others differ in month, person or site, and their amounts
// differ too, so a wrong sum hints at which row slipped in.
void AttendanceStoreTest::totals()
{
    TestDb t;
    Db& db = t.db();
    addDay(db, QDate(2024, 3, 1), "张三", 10, 3, fx::kSite, kCarpenter, 1);
    addDay(db, QDate(2024, 3, 31), "张三", 10, 0.5);
    addDay(db, QDate(2024, 4, 1), "张三", 5, 0);
    addDay(db, QDate(2024, 3, 1), "李四", 7, 0);
    addDay(db, QDate(2024, 3, 1), "张三", 9, 0, fx::kForeignSite);   // outside the user's sites
    const common::Session session = fx::user();
    AttendanceStore store(db, session);
    AttendanceFilter filter;
    filter.site = fx::kSite;
    filter.person = "张三";
    filter.from = QDate(2024, 3, 1);
    filter.to = QDate(2024, 3, 31);
    auto answer = store.totals(filter);
    QVERIFY(answer.refusal.isEmpty());
    // Present is 10 + 10 and overtime 3 + 0.5, together 23.5. Both end dates are days with a row,
    // so both must be included.
    QCOMPARE(answer.totals.present + answer.totals.overtime, 23.5);
    QCOMPARE(answer.totals.personalLeave, 1.0);
    filter.to = {};   // open end
    // Without an end date April comes in: 20 + 5 = 25.
    QCOMPARE(store.totals(filter).totals.present, 25.0);
    filter.from = {};
    filter.to = QDate(2024, 3, 30);   // open start
    // Without a start date and with the end on 30 March, only the first row counts and the one of
    // the 31st falls out.
    QCOMPARE(store.totals(filter).totals.present, 10.0);
    // An empty filter still keeps to the user's sites: 10 + 10 + 5 + 7 = 32. The 9 days at the
    // foreign site are not added.
    QCOMPARE(store.totals({}).totals.present, 32.0);   // every field empty: the user's sites
}

// Deleting needs a site, a year and a month; the department is optional and narrows the choice.
// The filter is filled step by step, and each missing value is refused in that order.
void AttendanceStoreTest::deletion()
{
    TestDb t;
    Db& db = t.db();
    fx::addSites(db);
    addDay(db, QDate(2024, 3, 1), "张三", 1, 0);
    addDay(db, QDate(2024, 3, 2), "张三", 1, 0);
    addDay(db, QDate(2024, 3, 2), "李四", 1, 0, fx::kSite, kMason);
    addDay(db, QDate(2024, 4, 1), "张三", 1, 0);
    addDay(db, QDate(2024, 3, 1), "张三", 1, 0, fx::kOtherSite);
    const common::Session session = fx::user();
    AttendanceStore store(db, session);
    AttendanceFilter filter;
    QCOMPARE(store.deletionCount(filter).refusal.message, AttendanceStore::kEmptySite);
    filter.site = fx::kSite;
    QCOMPARE(store.deleteMonth(filter).refusal.message, AttendanceStore::kEmptyYear);
    filter.year = 2024;
    QCOMPARE(store.deleteMonth(filter).refusal.message, AttendanceStore::kEmptyMonth);
    filter.month = 3;
    // The count uses the same filter as the deletion, so it tells beforehand how many rows will
    // go: two of 张三 and one of 李四.
    QCOMPARE(store.deletionCount(filter).count, 3);
    filter.department = kMason;
    QCOMPARE(store.deletionCount(filter).count, 1);
    // The department has to be cleared again, otherwise only the one row of the masons would be
    // deleted below.
    filter.department.clear();
    QVERIFY(store.deleteMonth(filter).ok);
    QCOMPARE(rowCount(db), 2);   // April and the other site stay
    filter.site = fx::kForeignSite;
    QCOMPARE(store.deletionCount(filter).refusal.message, common::kSiteOutOfScope);
}

namespace {

// "部门 姓名: cells | total", an empty cell as "-".
QStringList tableText(const employees::AttendanceTableAnswer& answer)
{
    QStringList out;
    for (const employees::AttendanceTableRow& row : answer.rows) {
        QStringList cells;
        // An empty cell means that nothing was recorded, and a 0 means that a row with no
        // attendance exists. Printing them differently lets the table tests tell the two apart.
        for (const std::optional<double>& cell : row.cells)
            cells << (cell ? QString::number(*cell) : QStringLiteral("-"));
        out << QStringLiteral("%1 %2: %3 | %4").arg(row.department, row.person, cells.join(' ')).arg(row.total);
    }
    return out;
}

} // namespace

// A month table has 31 cells whatever the month. For 张三 that is 1.5 on the first, 26 empty days, a
// 0 on the 28th and three empty cells for days February 2023 does not have.
void AttendanceStoreTest::monthTable()
{
    TestDb t;
    Db& db = t.db();
    addDay(db, QDate(2023, 2, 1), "张三", 1, 0.5);
    addDay(db, QDate(2023, 2, 28), "张三", 0, 0);
    addDay(db, QDate(2023, 2, 3), "李四", 1, 0, fx::kSite, kMason);
    addDay(db, QDate(2023, 3, 1), "张三", 1, 0);                  // another month
    addDay(db, QDate(2023, 2, 1), "张三", 1, 0, fx::kOtherSite);  // another site
    const common::Session session = fx::user();
    AttendanceStore store(db, session);
    const auto answer = store.monthTable(fx::kSite, {}, 2023, 2);
    QVERIFY(answer.refusal.isEmpty());
    QCOMPARE(tableText(answer),
             (QStringList{QStringLiteral("木工 张三: 1.5 ") + QStringList(26, "-").join(' ') + " 0 - - - | 1.5",
                          QStringLiteral("瓦工 李四: - - 1 ") + QStringList(28, "-").join(' ') + " | 1"}));
    // With a department given, the line of the carpenter drops out and only 李四 is left.
    QCOMPARE(store.monthTable(fx::kSite, kMason, 2023, 2).rows.size(), size_t(1));
}

// One cell per month, twelve in all. January adds 1 + 0.5 and 1 to 2.5. These rows carry no
// employee number, so 张三 in two departments remains two lines.
void AttendanceStoreTest::yearTable()
{
    TestDb t;
    Db& db = t.db();
    addDay(db, QDate(2023, 1, 5), "张三", 1, 0.5);
    addDay(db, QDate(2023, 1, 6), "张三", 1, 0);
    addDay(db, QDate(2023, 3, 6), "张三", 0, 0);                       // a month of 0, not blank
    addDay(db, QDate(2023, 2, 6), "张三", 1, 0, fx::kSite, kMason);    // a second department: a second row
    addDay(db, QDate(2022, 12, 6), "张三", 1, 0);                      // another year
    const common::Session session = fx::user();
    AttendanceStore store(db, session);
    QCOMPARE(tableText(store.yearTable(fx::kSite, {}, 2023)),
             (QStringList{QStringLiteral("木工 张三: 2.5 - 0 - - - - - - - - - | 2.5"),
                          QStringLiteral("瓦工 张三: - 1 - - - - - - - - - - | 1")}));
}

// Two carpenters 李四 by their numbers and an older row of that name that
// kept none are three lines, in one order on both backends: the line
// without a number first, then by number; a man's rows stored under an
// older name are his one line, named as the register names him now.
void AttendanceStoreTest::tablesKeepNamesakesApartByNumber()
{
    TestDb t;
    Db& db = t.db();
    fx::addEmployee(db, "YG002", "李四", fx::kSite);
    fx::addEmployee(db, "YG001", "李四", fx::kSite);
    fx::addEmployee(db, "YG003", "王五", fx::kSite);
    // Like addDay but with an employee number, which is what ties rows under different names to
    // one man.
    const auto numberedDay = [&db](int day, const QString& person, const QString& number, double present,
                                   const QString& department = kCarpenter) {
        db.exec(QStringLiteral("INSERT INTO 员工考勤表(日期, 年, 月, 日, 工地名称, 部门, 姓名, 出勤, 事假, 病假, 加班, 员工编号) "
                               "VALUES (?, 2023, 2, ?, ?, ?, ?, ?, 0, 0, 0, ?)"),
                {QDate(2023, 2, day), day, fx::kSite, department, person, present, number});
    };
    numberedDay(1, "李四", "YG002", 1);
    numberedDay(2, "李四", "YG001", 0.5);
    numberedDay(3, "王老五", "YG003", 1, kMason);   // before his rename and move to the carpenters
    numberedDay(4, "王五", "YG003", 1);
    // This row has no number, so it cannot be given to either of the two 李四 and stays a line by
    // itself with 1 + 0.5 days.
    addDay(db, QDate(2023, 2, 5), "李四", 1, 0.5);
    const common::Session session = fx::user();
    AttendanceStore store(db, session);
    // Turns a row into name/number/total plus a mark for namesakes. An empty number therefore
    // shows as two slashes in a row.
    const auto linesOf = [](const employees::AttendanceTableAnswer& table) {
        QStringList lines;
        for (const employees::AttendanceTableRow& row : table.rows)
            lines << row.person + QLatin1Char('/') + row.employee + QLatin1Char('/') + QString::number(row.total)
                         + (row.namesake ? QStringLiteral(" namesake") : QString());
        return lines;
    };
    // Each line of a name another line shares is a namesake's, shown with his number.
    const QStringList february{"李四//1.5 namesake", "李四/YG001/0.5 namesake", "李四/YG002/1 namesake", "王五/YG003/2"};
    QCOMPARE(linesOf(store.monthTable(fx::kSite, {}, 2023, 2)), february);
    // His February under two names and trades is one month of 2 days.
    const auto year = store.yearTable(fx::kSite, {}, 2023);
    // All the days lie in February, so the year table must have the same lines and totals as the
    // month table.
    QCOMPARE(linesOf(year), february);
    // Cells count from 0, so index 1 is February. 王五 is the last line, with one day as a mason and
    // one as a carpenter.
    QCOMPARE(year.rows.back().cells[1], std::optional<double>(2.0));
    // A department's table holds the days he worked in it.
    QCOMPARE(store.monthTable(fx::kSite, kMason, 2023, 2).rows.size(), size_t(1));
    const auto carpenters = store.monthTable(fx::kSite, kCarpenter, 2023, 2);
    QCOMPARE(carpenters.rows.size(), size_t(4));
    // Only his day as a carpenter counts here, so the total is 1 and not the 2 of the whole site.
    QCOMPARE(carpenters.rows.back().total, 1.0);
}

// A new hand's first day is typed by name before he is in the register
// (stored without a number), his second after: registering him takes in
// the first, and each table shows him on one line with both days.
void AttendanceStoreTest::dayTypedBeforeRegistrationIsHis()
{
    TestDb t;
    Db& db = t.db();
    const common::Session session = fx::user();
    AttendanceStore store(db, session);
    // Entering a day by hand does not require the person to be in the register. The import is
    // stricter and refuses an unknown employee.
    QVERIFY(store.saveDay(sheet("2023-02-01", {line("赵六")})).saved());
    employees::Employee e;
    e.number = QStringLiteral("YG001");
    e.name = QStringLiteral("赵六");
    e.department = kCarpenter;
    e.site = fx::kSite;
    // Saving the employee is the step that gives the earlier row his number. Name, department and
    // site must match that row.
    QVERIFY(employees::EmployeeStore(db, session).save(e).saved());
    QVERIFY(store.saveDay(sheet("2023-02-02", {line("赵六", "1", "0.5")})).saved());
    // Both rows carry the number now. Otherwise the tables below would show him on two lines, one
    // of them without a number.
    QCOMPARE(rowCount(db, "员工编号 = 'YG001'"), 2);
    // Day 1 has 1, day 2 has 1 + 0.5, and 29 empty cells fill up the 31.
    const QString days = QStringLiteral("1 1.5 ") + QStringList(29, "-").join(' ');
    QCOMPARE(tableText(store.monthTable(fx::kSite, {}, 2023, 2)), QStringList{"木工 赵六: " + days + " | 2.5"});
    QCOMPARE(tableText(store.yearTable(fx::kSite, {}, 2023)),
             QStringList{"木工 赵六: - 2.5 - - - - - - - - - - | 2.5"});
}

// A carpenter moved to the masons mid-month: the masons' table holds his
// days as a mason, the carpenters' his days as a carpenter, each on his
// one line under the name the register gives him now; the site's table
// holds the month on one line.
void AttendanceStoreTest::departmentTableFollowsTheDays()
{
    TestDb t;
    Db& db = t.db();
    // The register already holds his present state: called 王五 and working as a mason. The days
    // below are stored under the department, and partly the name, of their time.
    fx::addEmployee(db, "YG001", "王五", fx::kSite, 0, kMason);
    const auto numberedDay = [&db](int day, const QString& person, const QString& department) {
        db.exec(QStringLiteral("INSERT INTO 员工考勤表(日期, 年, 月, 日, 工地名称, 部门, 姓名, 出勤, 事假, 病假, 加班, 员工编号) "
                               "VALUES (?, 2023, 2, ?, ?, ?, ?, 1, 0, 0, 0, 'YG001')"),
                {QDate(2023, 2, day), day, fx::kSite, department, person});
    };
    numberedDay(1, "王老五", kCarpenter);
    numberedDay(2, "王老五", kCarpenter);
    numberedDay(3, "王五", kMason);
    const common::Session session = fx::user();
    AttendanceStore store(db, session);
    const auto totalOf = [](const employees::AttendanceTableAnswer& table) {
        QStringList lines;
        for (const employees::AttendanceTableRow& row : table.rows)
            lines << row.department + QLatin1Char(' ') + row.person + QLatin1Char(' ') + QString::number(row.total);
        return lines;
    };
    // Two days stored under 王老五 appear as 王五. The name comes from the register, while the
    // department is that of the days asked for.
    QCOMPARE(totalOf(store.monthTable(fx::kSite, kCarpenter, 2023, 2)), QStringList{"木工 王五 2"});
    QCOMPARE(totalOf(store.monthTable(fx::kSite, kMason, 2023, 2)), QStringList{"瓦工 王五 1"});
    QCOMPARE(totalOf(store.yearTable(fx::kSite, kCarpenter, 2023)), QStringList{"木工 王五 2"});
    // Without a department the 2 and the 1 are added up on one line, and it stands under 瓦工.
    QCOMPARE(totalOf(store.monthTable(fx::kSite, {}, 2023, 2)), QStringList{"瓦工 王五 3"});
}

// Days typed before their man was registered, in a database from before
// registering took them in: the upgrade gives a day the number of the one
// employee who fits it, unless that would make a second day of his.
void AttendanceStoreTest::upgradeGivesEarlierDaysTheirOneEmployee()
{
    TestDb t;
    Db& db = t.db();
    // The file is looked up by the number at its start, so the test does not depend on the rest of
    // its name.
    QString upgrade;
    for (const QString& file : platform::schemaFiles())
        if (file.startsWith(QStringLiteral("0230")))
            upgrade = file;
    // The test database is already up to date. Removing the record of this one file makes the
    // migration apply it again, this time to the rows prepared below.
    db.exec("DELETE FROM SchemaMigrations WHERE 文件 = ?", {upgrade});
    fx::addEmployee(db, "YG001", "赵六", fx::kSite, 0, kCarpenter);
    fx::addEmployee(db, "YG002", "李四", fx::kSite, 0, kCarpenter);
    // An employee without a site can fit a day at any site. Together with YG002 that makes two
    // candidates for the day of 李四, so it must stay without a number.
    fx::addEmployee(db, "YG003", "李四", QString(), 0, kCarpenter);
    addDay(db, QDate(2023, 2, 1), "赵六", 1, 0);   // his alone
    addDay(db, QDate(2023, 2, 1), "李四", 1, 0);   // two fit it
    addDay(db, QDate(2023, 2, 2), "赵六", 1, 0, fx::kSite, kCarpenter);
    // Selects by date alone, so it must run before the next insert. Otherwise both rows of 2
    // February would be renamed and numbered.
    db.exec("UPDATE 员工考勤表 SET 姓名 = '赵老六', 员工编号 = 'YG001' WHERE 日期 = '2023-02-02'");
    addDay(db, QDate(2023, 2, 2), "赵六", 1, 0);   // he has that day already
    // Returns the files that were applied. Exactly one is expected, so no other upgrade has
    // touched the rows.
    QCOMPARE(platform::migrateSchema(db), QStringList{upgrade});
    const platform::Rows rows =
        db.query("SELECT 日期, 姓名, 员工编号 FROM 员工考勤表 ORDER BY 日期, 员工编号, 姓名");
    QStringList found;
    for (int r = 0; r < rows.size(); ++r)
        found << common::readDate(rows.at(r, 0)).toString("d") + u' ' + platform::textOf(rows.at(r, 1)) + u'='
                     + platform::textOf(rows.at(r, 2));
    found.sort();
    // Only the day of 赵六 on the 1st gets a number. On the 2nd YG001 already has a row under his
    // older name, and a second one with the same number would count the day twice.
    QCOMPARE(found, QStringList({"1 李四=", "1 赵六=YG001", "2 赵六=", "2 赵老六=YG001"}));
}

void AttendanceStoreTest::tableRefusals()
{
    TestDb t;
    const common::Session session = fx::user();
    AttendanceStore store(t.db(), session);
    QCOMPARE(store.monthTable({}, {}, 2023, 2).refusal.message, AttendanceStore::kEmptySite);
    QCOMPARE(store.monthTable(fx::kForeignSite, {}, 2023, 2).refusal.message, AttendanceStore::kSiteNotYours);
    // A year or month of 0 means that nothing was chosen, so it is refused as empty and not as out
    // of range.
    QCOMPARE(store.monthTable(fx::kSite, {}, 0, 2).refusal.message, AttendanceStore::kEmptyYear);
    QCOMPARE(store.monthTable(fx::kSite, {}, 2023, 0).refusal.message, AttendanceStore::kEmptyMonth);
    QCOMPARE(store.yearTable(fx::kForeignSite, {}, 2023).refusal.message, AttendanceStore::kSiteNotYours);
    // The right to enter days does not include reading the tables. The site and year are valid
    // here, so only the missing right can cause the refusal.
    const common::Session entryOnly = userWith(common::rights::kAttendance.registerFunction);
    QCOMPARE(AttendanceStore(t.db(), entryOnly).yearTable(fx::kSite, {}, 2023).refusal.message, common::kNotPermitted);
}

namespace {

// Gives the eleven cells in column order. Month 2 and day 1 are fixed, so the row agrees only with
// the date 2016-02-01. Present and year are variants, so that a test can put a text or a wrong
// year there.
QVariantList sheetRow(const QVariant& date, const QString& person, const QVariant& present = 1.0,
                      const QString& site = fx::kSite, const QVariant& year = 2016.0)
{
    return {date, year, 2.0, 1.0, site, kCarpenter, person, present, 0.0, 0.0, 0.5};
}

// `after`: headings of the columns after the eleven read by position.
QString attendanceWorkbook(const QTemporaryDir& dir, const std::vector<QVariantList>& rows, const QVariantList& after = {})
{
    // The file name is fixed, so a second call with the same directory replaces the first
    // workbook. A test must import one before it writes the next.
    const QString path = dir.filePath(QStringLiteral("考勤.xlsx"));
    std::vector<QVariantList> sheet = {{"日期", "年", "月", "日", "工地名称", "部门", "姓名", "出勤", "事假", "病假", "加班"}};
    // The headings take up row 1, so the first entry stands in row 2. The row numbers in the
    // refusals count that way.
    sheet.front() += after;
    sheet.insert(sheet.end(), rows.begin(), rows.end());
    // QVERIFY leaves the function with a plain return and cannot be used where a path is returned,
    // so a failed write ends the program here.
    if (!platform::xlsx::writeWorkbook(path, AttendanceStore::kSheetName, sheet))
        qFatal("workbook not written");
    return path;
}

// The import accepts only people from the register. 李四 has no site and may be imported at any of
// them, while 赵六 belongs to a site outside the user's.
void addImportEmployees(Db& db)
{
    fx::addSites(db);
    fx::addEmployee(db, "YG001", "张三", fx::kSite);
    fx::addEmployee(db, "YG002", "李四", {});
    fx::addEmployee(db, "YG003", "王五", fx::kSite);
    fx::addEmployee(db, "YG004", "赵六", fx::kForeignSite);
}

} // namespace

void AttendanceStoreTest::importAllOrNothing_data()
{
    using Rows = std::vector<QVariantList>;
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QString>("refusal");   // "" : every row is offered
    const QDate day(2016, 2, 1);
    // Reading stops at the first empty row. The last row would be refused for its site, but it
    // stands below the gap and is not looked at, so three rows are offered.
    QTest::newRow("three rows then a gap")
        << Rows{sheetRow(day, "张三"), sheetRow("2016/2/1", "李四"), sheetRow(day, "王五"), QVariantList{},
                sheetRow(day, "赵六", 1.0, fx::kForeignSite)}
        << "";
    // The date says 2016 and the year column 2015. The parts are checked against the date, so
    // neither can silently win over the other.
    QTest::newRow("a bad year") << Rows{sheetRow(day, "张三"), sheetRow(day, "李四", 1.0, fx::kSite, 2015.0)}
                                << QStringLiteral("第3行：年与日期不符！");
    QTest::newRow("not a date") << Rows{sheetRow("2016-02-30", "张三")} << QStringLiteral("第2行：日期不是有效的日期！");
    QTest::newRow("text in 出勤") << Rows{sheetRow(day, "张三", "一天")} << QStringLiteral("第2行：出勤必须为数字!");
    QTest::newRow("出勤 below nothing") << Rows{sheetRow(day, "张三", -1.0)} << QStringLiteral("第2行：出勤不能为负数，请检查！");
    QTest::newRow("site outside the user's")
        << Rows{sheetRow(day, "赵六", 1.0, fx::kForeignSite)} << QStringLiteral("第2行：") + common::kSiteOutOfScope;
    QTest::newRow("unknown employee")
        << Rows{sheetRow(day, "孙七")} << QStringLiteral("第2行：工地“一号工地”没有部门为“木工”的员工“孙七”！");
    // The second mention is the one refused, in row 3. Checking goes on after that, so the unknown
    // employee in row 4 appears in the same message on a new line.
    QTest::newRow("a person-day twice, every bad line listed")
        << Rows{sheetRow(day, "张三"), sheetRow(day, "张三"), sheetRow(day, "孙七")}
        << QStringLiteral("第3行：张三在文件中重复！\n第4行：工地“一号工地”没有部门为“木工”的员工“孙七”！");
    QTest::newRow("a stored person-day")
        << Rows{sheetRow(day, "李四"), sheetRow(day, "王五")} << QStringLiteral("第3行：2016-2-1号,一号工地,王五的考勤已经存在，请核实！");
}

void AttendanceStoreTest::importAllOrNothing()
{
    QFETCH(std::vector<QVariantList>, rows);
    QFETCH(QString, refusal);
    QTemporaryDir dir;
    TestDb t;
    addImportEmployees(t.db());
    // The stored row cannot be part of the test data, so it is added here by the name of the data
    // row. If that name changes, this text must change with it.
    if (QString(QTest::currentDataTag()) == "a stored person-day")
        addDay(t.db(), QDate(2016, 2, 1), "王五", 1, 0);
    const int before = rowCount(t.db());
    const common::Session session = fx::user();
    AttendanceStore store(t.db(), session);
    // Called without answers, the import can only refuse or ask. That is why the row count at the
    // end must be unchanged in both branches.
    const common::SaveOutcome outcome = store.importWorkbook(attendanceWorkbook(dir, rows));
    if (refusal.isEmpty()) {
        QCOMPARE(outcome.status, common::SaveOutcome::Status::NeedsAnswers);
        QCOMPARE(outcome.questions.at(0).text, AttendanceStore::kImportQuestion.arg(3));
    } else {
        QCOMPARE(outcome.status, common::SaveOutcome::Status::Refused);
        QCOMPARE(outcome.refusal.message, refusal);
    }
    QCOMPARE(rowCount(t.db()), before);
}

void AttendanceStoreTest::importConfirmedOrCancelled()
{
    QTemporaryDir dir;
    TestDb t;
    addImportEmployees(t.db());
    const common::Session session = fx::user();
    AttendanceStore store(t.db(), session);
    const QString path = attendanceWorkbook(dir, {sheetRow(QDate(2016, 2, 1), "张三", 1.5), sheetRow("2016/2/1", "李四")});
    common::Answers no;
    // Answered without a yes means that the user declined. The same call then stores nothing,
    // although the workbook is in order.
    no.answered = true;
    QVERIFY(!store.importWorkbook(path, no).saved());
    QCOMPARE(rowCount(t.db()), 0);
    common::Answers yes = no;
    // The confirmation is found by its key in the set of yes answers, so it must be the key the
    // import asks with.
    yes.yes.insert(AttendanceStore::kImportConfirmation);
    const common::SaveOutcome outcome = store.importWorkbook(path, yes);
    QVERIFY2(outcome.saved(), qPrintable(outcome.refusal.message));
    // For an import the outcome carries the number of stored rows, as text, where other documents
    // would have their own number.
    QCOMPARE(outcome.number, QStringLiteral("2"));
    QCOMPARE(storedDay(t.db(), QDate(2016, 2, 1)), (QStringList{"张三 1.5/0/0/0.5", "李四 1/0/0/0.5"}));
    QCOMPARE(rowCount(t.db(), "年 = 2016 AND 月 = 2 AND 日 = 1"), 2);
    // The name was never written to the directory, so the file cannot be opened, and this is
    // reported as a refusal instead of an exception.
    QCOMPARE(store.importWorkbook(dir.filePath("missing.xlsx")).refusal.message, common::kImportFileUnreadable);
}

// Two carpenters 李四 of the site: a workbook with a column headed 员工编号
// (after a 备注 of its own) brings each his day under his number; a row of
// theirs without a number, or with a number of someone else's names, is
// refused naming its row, and nothing is stored.
void AttendanceStoreTest::importTellsNamesakesApartByNumber()
{
    QTemporaryDir dir;
    TestDb t;
    addImportEmployees(t.db());
    fx::addEmployee(t.db(), "YG005", "李四", fx::kSite);
    const common::Session session = fx::user();
    AttendanceStore store(t.db(), session);
    const QDate day(2016, 2, 1);
    // Adds two cells to the usual eleven: an empty remark and the employee number. They must stand
    // in the same order as the extra headings.
    const auto numbered = [&](const QString& person, const QString& number, double present = 1.0) {
        return sheetRow(day, person, present) << QString() << number;
    };
    // The answer is given from the start, which shows that a confirmation does not carry a faulty
    // workbook past the checks.
    common::Answers yes;
    yes.answered = true;
    yes.yes.insert(AttendanceStore::kImportConfirmation);
    // The number column comes second among the extra ones, so it has to be found by its heading
    // and not by its position.
    const QVariantList after{QStringLiteral("备注"), AttendanceStore::kImportNumberColumn};
    const QString bad =
        attendanceWorkbook(dir, {numbered("李四", "YG005"), numbered("李四", "YG001"), numbered("李四", "")}, after);
    // Row 2 is in order. Row 3 has the number of 张三 beside the name 李四, and row 4 has no number
    // although two employees fit the name.
    QCOMPARE(store.importWorkbook(bad, yes).refusal.message,
             QStringLiteral("第3行：") + employees::kNotThatEmployee.arg("YG001", kCarpenter, "李四") + QStringLiteral("\n第4行：")
                 + AttendanceStore::kImportSeveralEmployees.arg(fx::kSite, kCarpenter, "李四"));
    QCOMPARE(rowCount(t.db()), 0);

    // 张三 has no number here either, but he is the only one of his name and department at the site,
    // so his number can be filled in from the register.
    const QString good = attendanceWorkbook(
        dir, {numbered("李四", "YG005", 1.5), numbered("李四", "YG002"), numbered("张三", "")}, after);
    const common::SaveOutcome outcome = store.importWorkbook(good, yes);
    QVERIFY2(outcome.saved(), qPrintable(outcome.refusal.message));
    const platform::Rows stored =
        t->query("SELECT 姓名, 员工编号, 出勤 FROM 员工考勤表 WHERE 日期 = ? ORDER BY 员工编号", {day});
    QCOMPARE(stored.texts(1), (QStringList{"YG001", "YG002", "YG005"}));
    // Ordered by number, the third row is that of YG005, so the 1.5 went to the right one of the
    // two.
    QCOMPARE(stored.at(2, 2).toDouble(), 1.5);
    // Present 1.5 and overtime 0.5 make 2.0. The day of YG002 has the same name, site and
    // department and must not be added.
    QCOMPARE(employees::employeeAttendanceDays(t.db(), {fx::kSite, kCarpenter, "李四"}, "YG005",
                                               employees::AttendancePeriod::month(2016, 2)),
             2.0);
    // The same day again is his stored day, whoever else shares his names.
    QCOMPARE(store.importWorkbook(good, yes).refusal.message.section(u'\n', 0, 0),
             QStringLiteral("第2行：2016-2-1号,一号工地,李四") + AttendanceStore::kExists);
}

QUARROW_TEST(AttendanceStoreTest)
#include "attendance_store_test.moc"
