// What the cash journal of one site for a year costs on a database of
// years: the site's 20,000 ledger rows of 2024 after the 1,000,000 older rows
// of fifty sites and three years; the month table (the opening before the
// year and the year's days, summed into months) against what an engineer
// would write by hand for the same table: the site's cash opening and the
// year's cash summed by day, read into memory.

#include "bench_db.h"
#include "bench_rounds.h"
#include "common/fund_ledger.h"
#include "finance/journal.h"
#include "platform/db/db.h"

namespace {

using namespace bench;

constexpr int kRows = 20000;  // a multiple of the rows a statement
constexpr int kRounds = 5;
const QString kSite = years::site(0);
const QDate kFirstDay(2024, 1, 1);

// Every third row goes through the bank; the days run over the year. Some
// rows a statement: the SQLite driver slows with the square of a
// statement's values.
void addRows(platform::Db& db)
{
    constexpr int kRowsPerInsert = 40;
    const QString head = QStringLiteral("INSERT INTO 资金流水表(日期, 摘要, 借方金额, 贷方金额, 交易方式, 单据编号, 银行帐号, 工地名称) VALUES ");
    QSqlQuery insert = prepared(db, head + QStringList(kRowsPerInsert, QStringLiteral("(?, '摘要', ?, ?, ?, ?, ?, ?)")).join(u','));
    platform::Transaction t(db);
    QVariantList values;
    for (int i = 0; i < kRows; ++i) {
        const bool cash = i % 3 != 0;
        const bool in = i % 2 == 0;
        values << kFirstDay.addDays(qint64(i) * 366 / kRows) << (in ? double(i % 997) : 0.0) << (in ? 0.0 : double(i % 991))
               << (cash ? common::kCashWay : QStringLiteral("支票")) << QStringLiteral("D%1").arg(i)
               << QStringLiteral("62%1").arg(i % 4) << kSite;
        if ((i + 1) % kRowsPerInsert == 0) {
            run(insert, values);
            values.clear();
        }
    }
    t.commit();
}

void CashJournal(benchmark::State& state)
{
    BenchDb bench({}, {QStringLiteral("资金流水表")});
    platform::Db& db = bench.db();
    addRows(db);

    const finance::Book book{finance::BookKind::Cash, kSite};
    int months = 0;
    const auto monthTable = [&] { months = int(finance::Journal(db).monthTable(book, 2024, std::nullopt).months.size()); };
    bench.settle(monthTable);
    const auto daySums = [&] {
        QSqlQuery opening = prepared(db, QStringLiteral("SELECT SUM(借方金额), SUM(贷方金额) FROM 资金流水表 "
                                                        "WHERE 工地名称 = ? AND 交易方式 = ? AND 日期 < ?"));
        run(opening, {book.subject, common::kCashWay, QDate(2024, 1, 1)});
        opening.next();
        const QVariantList sums{opening.value(0), opening.value(1)};
        QSqlQuery q = prepared(db, QStringLiteral("SELECT 日期, SUM(借方金额), SUM(贷方金额) FROM 资金流水表 "
                                                  "WHERE 工地名称 = ? AND 交易方式 = ? AND 日期 >= ? AND 日期 < ? "
                                                  "GROUP BY 日期 ORDER BY 日期"));
        run(q, {book.subject, common::kCashWay, QDate(2024, 1, 1), QDate(2025, 1, 1)});
        QList<QVariantList> rows;
        while (q.next())
            rows << QVariantList{q.value(0), q.value(1), q.value(2)};
    };
    for (auto _ : state) {
        const Comparison c = interleave(kRounds, monthTable, daySums);
        state.counters["months"] = months;
        report(state, "journal",
               "Cash journal of one site for a year after " + yearsRowsText(QStringLiteral("资金流水表"))
                   + " older rows / the same day sums by hand",
               c, 1, 1.5);
    }
}

} // namespace

BENCHMARK(CashJournal)->Iterations(1)->Unit(benchmark::kMillisecond);
