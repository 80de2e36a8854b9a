// What the cash journal of one site for a year costs over 1,000,000 ledger
// rows of ten sites and five years: the month table (the opening before the
// year and the year's days, summed into months) against the bare select of
// the year's cash rows of the site read into memory.

#include "bench_db.h"
#include "bench_rounds.h"
#include "common/fund_ledger.h"
#include "finance/journal.h"
#include "platform/db/db.h"

namespace {

using namespace bench;

constexpr int kRows = 1000000;  // a multiple of the rows a statement
constexpr int kSites = 10;
constexpr int kRounds = 5;
const QDate kFirstDay(2020, 1, 1);
const QDate kLastDay(2024, 12, 31);

QString site(int i)
{
    return QStringLiteral("工地%1").arg(i % kSites);
}

// Every third row goes through the bank; the days run over five years.
// Some rows a statement: a million round trips to a server take minutes,
// and the SQLite driver slows with the square of a statement's values.
void addRows(platform::Db& db)
{
    constexpr int kRowsPerInsert = 40;
    const qint64 days = kFirstDay.daysTo(kLastDay) + 1;
    const QString head = QStringLiteral("INSERT INTO 资金流水表(日期, 摘要, 借方金额, 贷方金额, 交易方式, 单据编号, 银行帐号, 工地名称) VALUES ");
    QSqlQuery insert = prepared(db, head + QStringList(kRowsPerInsert, QStringLiteral("(?, '摘要', ?, ?, ?, ?, ?, ?)")).join(u','));
    platform::Transaction t(db);
    QVariantList values;
    for (int i = 0; i < kRows; ++i) {
        const bool cash = i % 3 != 0;
        const bool in = i % 2 == 0;
        values << kFirstDay.addDays((i / kSites) % days) << (in ? double(i % 997) : 0.0) << (in ? 0.0 : double(i % 991))
               << (cash ? common::kCashWay : QStringLiteral("支票")) << QStringLiteral("D%1").arg(i)
               << QStringLiteral("62%1").arg(i % 4) << site(i);
        if ((i + 1) % kRowsPerInsert == 0) {
            run(insert, values);
            values.clear();
        }
    }
    t.commit();
}

void CashJournal(benchmark::State& state)
{
    BenchDb bench({});
    platform::Db& db = bench.db();
    addRows(db);
    // Statistics on both backends: with a million rows and none, SQLite may
    // pick an index of one site over the one of site and day.
    bench.settle();
    if (db.backend() == platform::Backend::SQLite)
        db.exec(QStringLiteral("ANALYZE"));

    const finance::Book book{finance::BookKind::Cash, site(3)};
    int months = 0;
    const auto monthTable = [&] { months = int(finance::Journal(db).monthTable(book, 2024, std::nullopt).months.size()); };
    const auto bareSelect = [&] {
        QSqlQuery q = prepared(db, QStringLiteral("SELECT 日期, 借方金额, 贷方金额 FROM 资金流水表 "
                                                  "WHERE 工地名称 = ? AND 交易方式 = ? AND 日期 >= ? AND 日期 < ?"));
        run(q, {book.subject, common::kCashWay, QDate(2024, 1, 1), QDate(2025, 1, 1)});
        QList<QVariantList> rows;
        while (q.next())
            rows << QVariantList{q.value(0), q.value(1), q.value(2)};
    };
    for (auto _ : state) {
        const Comparison c = interleave(kRounds, monthTable, bareSelect);
        state.counters["months"] = months;
        report(state, "journal", "Cash journal of one site for a year over 1,000,000 rows / bare select", c, 1, 1.5);
    }
}

} // namespace

BENCHMARK(CashJournal)->Iterations(1)->Unit(benchmark::kMillisecond);
