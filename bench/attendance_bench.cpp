// What the month and year attendance tables cost on a big site of a
// database of years: 2,000 employees with a row for every day of 2024
// (732,000 rows) after the 1,000,000 older rows of fifty sites and three
// years, read by the store and shown in the grid, against the bare grouped
// select read into memory.

#include "bench_db.h"
#include "bench_rounds.h"
#include "common/session.h"
#include "employees/attendance_store.h"
#include "employees/attendance_window.h"
#include "platform/db/db.h"

#include <QAbstractItemModel>
#include <QTableView>

#include <memory>

namespace {

using namespace bench;

constexpr int kSiteEmployees = 2000;
constexpr int kYear = 2024;
constexpr int kRounds = 5;
const QString kSite = years::site(0);
const QStringList kDepartments = {QStringLiteral("木工"), QStringLiteral("瓦工"), QStringLiteral("钢筋工"),
                                  QStringLiteral("水电工")};

// The days and the people apart, then every person on every day in one
// statement on the server: 732,000 single inserts would measure the loading
// instead of the tables.
void addAttendance(platform::Db& db)
{
    platform::Transaction t(db);
    db.exec(QStringLiteral("CREATE TABLE bench_days (日期 DATE, 年 INTEGER, 月 INTEGER, 日 INTEGER)"));
    db.exec(QStringLiteral("CREATE TABLE bench_people (工地名称 VARCHAR(50), 部门 VARCHAR(20), 姓名 VARCHAR(30), "
                           "出勤 DOUBLE PRECISION, 加班 DOUBLE PRECISION, 员工编号 VARCHAR(20))"));
    QSqlQuery day = prepared(db, QStringLiteral("INSERT INTO bench_days VALUES (?, ?, ?, ?)"));
    for (QDate d(kYear, 1, 1); d.year() == kYear; d = d.addDays(1))
        run(day, {d, d.year(), d.month(), d.day()});
    QSqlQuery person = prepared(db, QStringLiteral("INSERT INTO bench_people VALUES (?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < kSiteEmployees; ++i)
        run(person, {kSite, kDepartments.at(i % kDepartments.size()), QStringLiteral("员工%1").arg(i), 1.0, (i % 5) * 0.5,
                     QStringLiteral("YG%1").arg(i, 5, 10, QLatin1Char('0'))});
    // Each day under the person's number, as the register stores it.
    db.exec(QStringLiteral("INSERT INTO 员工考勤表(日期, 年, 月, 日, 工地名称, 部门, 姓名, 出勤, 事假, 病假, 加班, 员工编号) "
                           "SELECT d.日期, d.年, d.月, d.日, p.工地名称, p.部门, p.姓名, p.出勤, 0, 0, p.加班, p.员工编号 "
                           "FROM bench_people p CROSS JOIN bench_days d"));
    db.exec(QStringLiteral("DROP TABLE bench_days"));
    db.exec(QStringLiteral("DROP TABLE bench_people"));
    t.commit();
}

// The grouped select the table is built from, read to its last row: a
// person's line is his number's, as his days are stored.
void bareSelect(platform::Db& db, const QString& slot, int month)
{
    QString sql = QStringLiteral("SELECT 部门, 姓名, 员工编号, %1, SUM(COALESCE(出勤, 0) + COALESCE(加班, 0)) FROM 员工考勤表 "
                                 "WHERE 工地名称 = ? AND 年 = ?")
                      .arg(slot);
    QVariantList values{kSite, kYear};
    if (month > 0) {
        sql += QStringLiteral(" AND 月 = ?");
        values << month;
    }
    sql += QStringLiteral(" GROUP BY 部门, 姓名, 员工编号, %1 ORDER BY 部门, 姓名, 员工编号, %1").arg(slot);
    QSqlQuery q = prepared(db, sql);
    run(q, values);
    while (q.next()) {
    }
}

void AttendanceTables(benchmark::State& state)
{
    BenchDb bench({kSite}, {QStringLiteral("员工考勤表")});
    platform::Db& db = bench.db();
    addAttendance(db);
    bench.session.functionList = QString(300, u'1');
    employees::AttendanceStore store(db, bench.session);
    const std::unique_ptr<QTableView> grid(employees::makeAttendanceTableView());
    int rows = 0;
    const auto monthShown = [&] {
        employees::AttendanceTableAnswer answer = store.monthTable(kSite, {}, kYear, 2);
        employees::showAttendanceTable(*grid, std::move(answer.rows), 31);
        rows = grid->model()->rowCount();
    };
    const auto yearShown = [&] {
        employees::AttendanceTableAnswer answer = store.yearTable(kSite, {}, kYear);
        employees::showAttendanceTable(*grid, std::move(answer.rows), 12);
        rows = grid->model()->rowCount();
    };
    bench.settle([&] {
        monthShown();
        yearShown();
    });
    for (auto _ : state) {
        const Comparison month = interleave(kRounds, monthShown, [&] { bareSelect(db, QStringLiteral("日"), 2); });
        state.counters["rows"] = rows;
        report(state, "attendance", "Month table of 2,000 employees / grouped select", month, 1, 1.5);
        const Comparison year = interleave(kRounds, yearShown, [&] { bareSelect(db, QStringLiteral("月"), 0); });
        report(state, "attendance year", "Year table of 2,000 employees / grouped select", year, 1, 1.5);
    }
}

} // namespace

BENCHMARK(AttendanceTables)->Iterations(1)->Unit(benchmark::kMillisecond);
