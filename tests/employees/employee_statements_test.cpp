#include "common/names.h"
#include "employees/attendance_store.h"
#include "employees/team_attendance_store.h"
#include "employees/wage_rules.h"
#include "employees/wage_sheet_store.h"

#include "document_statements.h"
#include "employee_fixtures.h"
#include "test_registry.h"

using namespace document_statements;
namespace fx = employee_fixtures;

// Wage sheets, attendance days and team attendance: their saves, loads,
// re-saves, deletes and decisions send as many statements for ten lines as
// for one.
namespace employee_statements {

QString person(int i)
{
    return QStringLiteral("员工%1").arg(i);
}

void addPeople(Db& db)
{
    fx::addSites(db);
    for (int i = 0; i < 10; ++i)
        fx::addEmployee(db, QStringLiteral("YG2%1").arg(i, 2, 10, QLatin1Char('0')), person(i), fx::kSite);
}

employees::WageSheet wageSheet(int n)
{
    employees::WageSheet s;
    s.site = fx::kSite;
    s.year = QStringLiteral("2024");
    s.month = QStringLiteral("3");
    s.way = QStringLiteral("现金");
    s.date = QStringLiteral("2024/4/5");
    for (int i = 0; i < n; ++i) {
        employees::WageSheetLine l;
        l.department = fx::kTrade;
        l.person = person(i);
        l.wageType = employees::kDailyWage;
        l.baseWage = QStringLiteral("100");
        l.days = QStringLiteral("1");
        l.amount = QStringLiteral("100");
        s.lines.push_back(l);
    }
    return s;
}

Case wageSheetCase()
{
    using employees::WageSheetStore;
    using review::ReviewDecision;
    Case c;
    c.prepare = [](Db& db) {
        addPeople(db);
        db.exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, ?, 1)"),
                {fx::kSite, names::review_kind::kWageSheet});
    };
    c.save = [](Db& db, const Session& s, int n) {
        employees::WageSheet sheet = wageSheet(n);
        return numberOf(WageSheetStore(db, s).save(sheet));
    };
    c.load = [](Db& db, const Session& s, const QString& number) -> std::optional<QString> {
        const auto shown = WageSheetStore(db, s).shown(number);
        return shown ? std::optional<QString>(shown->sheet.version) : std::nullopt;
    };
    c.resave = [](Db& db, const Session& s, const QString& number, const QString&) {
        employees::WageSheet sheet = WageSheetStore(db, s).shown(number)->sheet;
        for (auto& l : sheet.lines)
            l.baseWage = l.amount = QStringLiteral("120");
        return !numberOf(WageSheetStore(db, s).save(sheet)).isEmpty();
    };
    c.pass = [](Db& db, const Session& s, const QString& number) {
        return done(WageSheetStore(db, s).review(number, 1, ReviewDecision::Pass, QStringLiteral("同意")));
    };
    c.undo = [](Db& db, const Session& s, const QString& number) {
        return done(WageSheetStore(db, s).review(number, 1, ReviewDecision::Undo, QString()));
    };
    c.remove = [](Db& db, const Session& s, const QString& number, const QString& version) {
        return done(WageSheetStore(db, s).remove(number, version));
    };
    return c;
}

const QDate kDay(2016, 2, 1);

employees::AttendanceSheet attendanceDay(int n)
{
    employees::AttendanceSheet s;
    s.mode = employees::AttendanceMode::NewDay;
    s.site = fx::kSite;
    s.date = QStringLiteral("2016-02-01");
    for (int i = 0; i < n; ++i) {
        employees::AttendanceLine l;
        l.department = fx::kTrade;
        l.person = person(i);
        s.lines.push_back(l);
    }
    return s;
}

// The day of a site is the document: its number is the day.
Case attendanceCase()
{
    using employees::AttendanceStore;
    Case c;
    c.prepare = addPeople;
    c.save = [](Db& db, const Session& s, int n) {
        return AttendanceStore(db, s).saveDay(attendanceDay(n)).saved() ? QStringLiteral("day") : QString();
    };
    c.load = [](Db& db, const Session& s, const QString&) -> std::optional<QString> {
        const auto day = AttendanceStore(db, s).savedDay(fx::kSite, kDay, {}, {});
        return day.lines.empty() ? std::nullopt : std::optional<QString>(day.version);
    };
    c.resave = [](Db& db, const Session& s, const QString&, const QString& version) {
        AttendanceStore store(db, s);
        employees::AttendanceSheet sheet = attendanceDay(0);
        sheet.mode = employees::AttendanceMode::Correction;
        sheet.version = version;
        sheet.lines = store.savedDay(fx::kSite, kDay, {}, {}).lines;
        for (auto& l : sheet.lines)
            l.overtime = QStringLiteral("2");
        return store.saveDay(sheet).saved();
    };
    c.remove = [](Db& db, const Session& s, const QString&, const QString&) {
        employees::AttendanceFilter f;
        f.site = fx::kSite;
        f.year = 2016;
        f.month = 2;
        return done(AttendanceStore(db, s).deleteMonth(f));
    };
    return c;
}

std::vector<employees::TeamAttendanceRecord> teamRows(int n)
{
    std::vector<employees::TeamAttendanceRecord> rows;
    for (int i = 0; i < n; ++i) {
        employees::TeamAttendanceRecord r;
        r.contractor = person(i);
        r.team = employees::TeamAttendanceStore::teams().value(0);
        r.date = QStringLiteral("2016-02-01");
        r.skilled = QStringLiteral("3");
        r.helpers = QStringLiteral("2");
        r.site = fx::kSite;
        r.remark = QStringLiteral("无");
        rows.push_back(r);
    }
    return rows;
}

// A batch of new rows, then the listed rows saved again, each changed.
Case teamAttendanceCase()
{
    using employees::TeamAttendanceStore;
    Case c;
    c.prepare = fx::addSites;
    c.save = [](Db& db, const Session& s, int n) {
        QStringList numbers;
        return TeamAttendanceStore(db, s).saveNew(teamRows(n), &numbers).saved() ? numbers.value(0) : QString();
    };
    c.load = [](Db& db, const Session& s, const QString&) -> std::optional<QString> {
        const auto rows = TeamAttendanceStore(db, s).records(kDay, kDay);
        return rows.empty() ? std::nullopt : std::optional<QString>(rows.front().version);
    };
    c.resave = [](Db& db, const Session& s, const QString&, const QString&) {
        TeamAttendanceStore store(db, s);
        auto rows = store.records(kDay, kDay);
        for (auto& r : rows)
            r.helpers = QStringLiteral("4");
        return store.saveListed(rows).saved();
    };
    c.remove = [](Db& db, const Session& s, const QString& number, const QString& version) {
        return done(TeamAttendanceStore(db, s).remove(number, version));
    };
    return c;
}

} // namespace employee_statements

using namespace employee_statements;

class EmployeeStatementsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void documentSendsAFixedNumber_data();
    void documentSendsAFixedNumber();
};

void EmployeeStatementsTest::documentSendsAFixedNumber_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Expected>("expected");
    // save, savePg, load, resave, resavePg, pass, passPg, undo, undoPg, remove, removePg
    // A wage sheet marks its people's pay accounts from the rows it finds
    // and leaves (one read each), and the accounts' rule reads under their
    // locks (on PostgreSQL the days marked and the people) once at the
    // commit. Its save prices its men's month before it asks whether a
    // line pays beyond what his days earn: their wages, settlements,
    // attendance and the month's wage rows, four reads.
    QTest::newRow("员工工资") << "员工工资" << Expected{13, 15, 3, 19, 23, 15, 17, 17, 21, 7, 11};
    // A day's attendance marks its people's attendance accounts the same
    // way (one read for the people named by department and name, the rule's
    // reads and locks at the commit); a month's delete reads the rows it
    // takes first.
    QTest::newRow("员工考勤") << "员工考勤" << Expected{7, 10, 2, 9, 12, -1, -1, -1, -1, 5, 7};
    QTest::newRow("班组考勤") << "班组考勤" << Expected{4, 4, 2, 7, 8, -1, -1, -1, -1, 5, 6};
}

void EmployeeStatementsTest::documentSendsAFixedNumber()
{
    QFETCH(QString, kind);
    QFETCH(Expected, expected);
    static const std::map<QString, std::function<Case()>> cases = {
        {QStringLiteral("员工工资"), wageSheetCase},
        {QStringLiteral("员工考勤"), attendanceCase},
        {QStringLiteral("班组考勤"), teamAttendanceCase},
    };
    verifyCounts(cases.at(kind)(), fx::user(), expected);
}

QUARROW_TEST(EmployeeStatementsTest)
#include "employee_statements_test.moc"
