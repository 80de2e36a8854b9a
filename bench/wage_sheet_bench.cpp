// What laying out a month's wage sheet costs on a big site of a database of
// years: 2,000 employees with a row for every day of 2024 (732,000
// attendance rows), loans, repayments, fines, settlements and the wage rows
// of the months already paid, after the older rows of fifty sites and three
// years in the same tables, read by the store into the sheet's lines
// against the one select a hand writes for the same lines, every value read
// into memory: the site's employees not yet paid joined with the month's
// grouped attendance.

#include "bench_db.h"
#include "bench_rounds.h"
#include "common/names.h"
#include "common/session.h"
#include "employees/wage_sheet_store.h"
#include "platform/db/db.h"
#include "review/review_kinds.h"

#include <QDate>
#include <QSqlRecord>

namespace {

using namespace bench;

constexpr int kEmployees = 2000;
constexpr int kYear = 2024;
constexpr int kMonth = 3;          // January and February are paid
constexpr int kRounds = kTightRounds;
const QString kSite = years::site(0);
const QStringList kDepartments = {QStringLiteral("木工"), QStringLiteral("瓦工"), QStringLiteral("钢筋工"),
                                  QStringLiteral("水电工")};
const QStringList kWageTypes = {QStringLiteral("月工资"), QStringLiteral("日工资"), QStringLiteral("年工资")};

QString personName(int i)
{
    return QStringLiteral("员工%1").arg(i);
}

void addEmployees(platform::Db& db)
{
    QSqlQuery q = prepared(db, QStringLiteral("INSERT INTO 员工表(编号, 姓名, 工种, 工资类型, 基本工资, 工地名称) "
                                              "VALUES (?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < kEmployees; ++i) {
        const QString type = kWageTypes.at(i % kWageTypes.size());
        const double wage = type == kWageTypes.at(0) ? 3000 + i % 7 * 100 : type == kWageTypes.at(1) ? 150.5 : 36682.5;
        run(q, {QStringLiteral("YG%1").arg(i, 5, 10, QLatin1Char('0')), personName(i),
                kDepartments.at(i % kDepartments.size()), type, wage, kSite});
    }
}

// Every person on every day of the year, built on the server.
void addAttendance(platform::Db& db)
{
    db.exec(QStringLiteral("CREATE TABLE bench_days (日期 DATE, 年 INTEGER, 月 INTEGER, 日 INTEGER)"));
    QSqlQuery day = prepared(db, QStringLiteral("INSERT INTO bench_days VALUES (?, ?, ?, ?)"));
    for (QDate d(kYear, 1, 1); d.year() == kYear; d = d.addDays(1))
        run(day, {d, d.year(), d.month(), d.day()});
    db.exec(QStringLiteral("INSERT INTO 员工考勤表(日期, 年, 月, 日, 工地名称, 部门, 姓名, 出勤, 事假, 病假, 加班, 员工编号) "
                           "SELECT d.日期, d.年, d.月, d.日, e.工地名称, e.工种, e.姓名, 1, 0, 0, 0.5, e.编号 "
                           "FROM 员工表 e CROSS JOIN bench_days d"));
    db.exec(QStringLiteral("DROP TABLE bench_days"));
}

// Two loans, a repayment and a fine for every employee, a settlement for
// every tenth, and a paid sheet row for each of the two months before.
void addDebtDocuments(platform::Db& db)
{
    QSqlQuery loan = prepared(db, QStringLiteral("INSERT INTO 借款表(编号, 日期, 借款类别, 借款人, 借款金额, 工地名称, 状态, 级别) "
                                                 "VALUES (?, ?, '借出', ?, ?, ?, 1, 0)"));
    QSqlQuery repayment = prepared(db, QStringLiteral("INSERT INTO 还款表(编号, 日期, 还款类别, 还款人, 还款金额, 工地名称, "
                                                      "状态, 级别) VALUES (?, ?, '收入', ?, ?, ?, 1, 0)"));
    QSqlQuery fine = prepared(db, QStringLiteral("INSERT INTO 罚款表(编号, 日期, 姓名, 金额, 付款方式, 工地名称, 状态, 级别) "
                                                 "VALUES (?, ?, ?, ?, '工资或结算扣款', ?, 1, 0)"));
    QSqlQuery settlement = prepared(db, QStringLiteral("INSERT INTO 员工工资结算表(编号, 姓名, 欠款金额, 工地名称, 状态, 级别) "
                                                       "VALUES (?, ?, ?, ?, 1, 0)"));
    QSqlQuery wage = prepared(db, QStringLiteral("INSERT INTO 工资表(工资编号, 日期, 姓名, 类别, 工地名称, 应付年份, 应付月份, "
                                                 "借款归还, 支取金额, 工资类型, 状态, 级别) "
                                                 "VALUES (?, ?, ?, ?, ?, ?, ?, 50, 3000, '月工资', 1, 0)"));
    const QDate day(kYear, 1, 15);
    for (int i = 0; i < kEmployees; ++i) {
        const QString person = personName(i);
        for (int n = 0; n < 2; ++n)
            run(loan, {QStringLiteral("JK%1_%2").arg(i).arg(n), day, person, 500.0 + n * 100, kSite});
        run(repayment, {QStringLiteral("HK%1").arg(i), day, person, 200.0, kSite});
        run(fine, {QStringLiteral("FK%1").arg(i), day, person, 50.0, kSite});
        if (i % 10 == 0)
            run(settlement, {QStringLiteral("GzJ%1").arg(i), person, 100.0, kSite});
        for (int month = 1; month < kMonth; ++month)
            run(wage, {QStringLiteral("GZ24%1%2").arg(month, 2, 10, QLatin1Char('0')).arg(i / 500), day, person,
                       kDepartments.at(i % kDepartments.size()), kSite, kYear, month});
    }
}

// Every value of every row, kept until the read is done.
void readToEnd(platform::Db& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery q = prepared(db, sql);
    run(q, values);
    const int columns = q.record().count();
    std::vector<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << q.value(c);
        rows.push_back(std::move(row));
    }
}

// What the fill needs, as a hand writes it: the site's employees not yet
// paid (under their number, or by their names on a row that kept none)
// joined with their month's attendance grouped by their number, under
// which every day is stored, read to the last row.
void bareSelects(platform::Db& db)
{
    const QString notRejected = review::notRejectedCondition(names::review_kind::kWageSheet, QStringLiteral("w"));
    readToEnd(db,
              QStringLiteral("SELECT e.工种, e.姓名, e.基本工资, e.工资类型, e.欠款金额, a.天数 FROM 员工表 e "
                             "LEFT JOIN (SELECT 员工编号, SUM(COALESCE(出勤, 0)) + SUM(COALESCE(加班, 0)) AS 天数 "
                             "FROM 员工考勤表 WHERE 工地名称 = ? AND 日期 >= ? AND 日期 <= ? GROUP BY 员工编号) a "
                             "ON a.员工编号 = e.编号 "
                             "WHERE e.工地名称 = ? AND e.姓名 IS NOT NULL "
                             "AND NOT EXISTS (SELECT 1 FROM 工资表 w WHERE w.员工编号 = e.编号 AND w.工地名称 = ? "
                             "AND w.应付年份 = ? AND w.应付月份 = ? AND %1) "
                             "AND NOT EXISTS (SELECT 1 FROM 工资表 w WHERE w.员工编号 IS NULL AND w.姓名 = e.姓名 "
                             "AND w.类别 = e.工种 AND w.工地名称 = ? AND w.应付年份 = ? AND w.应付月份 = ? AND %1) "
                             "ORDER BY e.编号")
                  .arg(notRejected),
              {kSite, QDate(kYear, kMonth, 1), QDate(kYear, kMonth, 31), kSite, kSite, kYear, kMonth, kSite, kYear,
               kMonth});
}

void WageSheetFill(benchmark::State& state)
{
    BenchDb bench({kSite}, {QStringLiteral("员工考勤表"), QStringLiteral("工资表"), QStringLiteral("借款表"), QStringLiteral("还款表"),
                            QStringLiteral("罚款表"), QStringLiteral("员工工资结算表")});
    platform::Db& db = bench.db();
    {
        platform::Transaction t(db);
        addEmployees(db);
        addAttendance(db);
        addDebtDocuments(db);
        t.commit();
    }
    employees::WageSheetStore store(db, bench.session);
    int lines = 0;
    const auto filled = [&] { lines = int(store.fill(kSite, kYear, kMonth).lines.size()); };
    bench.settle(filled);
    for (auto _ : state) {
        const Comparison fill = interleave(kRounds, filled, [&] { bareSelects(db); });
        state.counters["lines"] = lines;
        report(state, "wagesheet", "Sheet of 2,000 employees / bare selects", fill, 1, 1.25);
    }
}

} // namespace

BENCHMARK(WageSheetFill)->Iterations(1)->Unit(benchmark::kMillisecond);
