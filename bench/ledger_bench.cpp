// What 原材料库存明细 costs over long histories, listed to the filled grid
// (the window's listing and the first screen of the grid drawn):
// - one material with 100,000 movements spread over the receipt,
//   direct-delivery, issue, return, loss, stocktake and transfer tables of
//   one store, against the selects a hand-written ledger would send, one
//   per section in the listing's order, read into memory;
// - one material with 1,000,000 movements: the peak memory of the whole
//   process while it is listed, at most 200 MB;
// - one material among 500 in tables of 1,000,000 older lines of 50 sites
//   and three years: the time, under half a second.

#include "bench_db.h"
#include "bench_rounds.h"
#include "common/session.h"
#include "masterdata/movement_ledger.h"
#include "masterdata/movement_ledger_window.h"
#include "peak_memory.h"
#include "platform/db/db.h"
#include "platform/widget_prompter.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QTableView>

#include <algorithm>
#include <vector>

namespace {

using namespace bench;
using masterdata::MovementLedger;

constexpr int kMovements = 100000;
constexpr int kLongHistory = 1000000;
constexpr int kRounds = 5;
constexpr double kPeakLimitMb = 200;
constexpr double kAmongYearsLimitMs = 500;
const QString kSite = QStringLiteral("一号工地");
const QString kStore = QStringLiteral("一号库");

// The day of series row `n`: a year of days in turn.
QString dayOf(platform::Db& db, const QString& n)
{
    return db.backend() == platform::Backend::SQLite
               ? QStringLiteral("date('2024-01-01', '+' || (%1 % 365) || ' days')").arg(n)
               : QStringLiteral("CAST('2024-01-01' AS DATE) + CAST(%1 % 365 AS INTEGER)").arg(n);
}

// `count` rows of a table in one INSERT … SELECT over the series n = 0 …
// count - 1; `values` are the select list over n.
void insertSeries(platform::Db& db, const QString& table, const QString& columns, const QString& values, int count)
{
    try {
        db.exec(QStringLiteral("INSERT INTO %1(%2) WITH RECURSIVE s(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM s "
                               "WHERE n + 1 < %3) SELECT %4 FROM s")
                    .arg(table, columns)
                    .arg(count)
                    .arg(values));
    } catch (const platform::DbError& e) {
        qFatal("%s: %s", qPrintable(table), qPrintable(e.logText()));
    }
}

// One material's movements in one store, the same number in each of the
// eight kinds of line the store listing reads (transfers out of and into
// the store among them), a year of days over each.
void addMovements(platform::Db& db, int movements)
{
    const int each = movements / 8;
    const QString day = dayOf(db, QStringLiteral("n"));
    const QString number = QStringLiteral("'M' || n");
    const QString amount = QStringLiteral("n % 9 + 1");
    const auto line = [&](const char* table) {
        insertSeries(db, QString::fromUtf8(table), QStringLiteral("编号, 日期, 品名, 规格, 数量, 总量, 库房名称, 工地名称"),
                     QStringLiteral("%1, %2, '钢筋', 'Φ12', 1, %3, '%4', '%5'").arg(number, day, amount, kStore, kSite),
                     each);
    };
    platform::Transaction t(db);
    line("材料入库表");
    line("大材直进直出表");
    line("材料出库表");
    line("材料退库表");
    insertSeries(db, QStringLiteral("材料报损表"), QStringLiteral("编号, 日期, 品名, 规格, 数量, 库房名称, 工地名称"),
                 QStringLiteral("%1, %2, '钢筋', 'Φ12', %3, '%4', '%5'").arg(number, day, amount, kStore, kSite), each);
    insertSeries(db, QStringLiteral("盘点表"), QStringLiteral("编号, 日期, 品名, 规格, 现数量, 库房名称, 类别"),
                 QStringLiteral("%1, %2, '钢筋', 'Φ12', %3, '%4', '大材'").arg(number, day, amount, kStore), each);
    // One number a transfer.
    for (const char* direction : {"调出库房名称, 调入库房名称", "调入库房名称, 调出库房名称"})
        insertSeries(db, QStringLiteral("材料调拨表"),
                     QStringLiteral("编号, 日期, 品名, 规格, 数量, %1, 类别").arg(QString::fromUtf8(direction)),
                     QStringLiteral("'%1' || n, %2, '钢筋', 'Φ12', %3, '%4', '二号库', '大材'")
                         .arg(QString::fromUtf8(direction).startsWith(QStringLiteral("调出")) ? "DO" : "DI", day,
                              amount, kStore),
                     each);
    t.commit();
}

// The window as the user gets it: the listing, then the grid's first
// screen drawn (the lines it shows are read then). Returns the grid's rows.
int listToFilledGrid(platform::Db& db, const common::Session& session, const QString& material)
{
    platform::WidgetPrompter prompter;
    masterdata::MovementLedgerWindow window(db, prompter, session);
    window.ViewJg(MovementLedger::kBulk, material, QStringLiteral("Φ12"), kStore);
    window.grab();
    return window.findChild<QTableView*>(QStringLiteral("MSF"))->model()->rowCount();
}

void Ledger(benchmark::State& state)
{
    BenchDb bench({kSite});
    platform::Db& db = bench.db();
    addMovements(db, kMovements);
    bench.settle();
    const common::Session& session = bench.session;

    int rows = 0;
    const auto toFilledGrid = [&] { rows = listToFilledGrid(db, session, QStringLiteral("钢筋")); };
    // What a hand-written ledger reads: each section's lines by its own
    // select, in the order the ledger lists them (by day, then by number).
    const auto bareSelects = [&] {
        const common::SqlFragment scope = session.siteScope();
        for (const masterdata::LedgerSection& section : MovementLedger::storeSections(MovementLedger::kBulk)) {
            const QStringList& fields = section.kind->fields;
            QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE 品名 = ? AND 规格 = ? AND %3 = ?")
                              .arg(fields.join(u','), section.table, section.placeColumn);
            QVariantList params{QStringLiteral("钢筋"), QStringLiteral("Φ12"), kStore};
            if (!section.matchColumn.isEmpty()) {
                sql += QStringLiteral(" AND %1 = ?").arg(section.matchColumn);
                params << section.matchValue;
            }
            if (section.userSitesOnly) {
                sql += QStringLiteral(" AND") + scope.sql;
                params += scope.params;
            }
            const auto day = std::find_if(fields.begin(), fields.end(),
                                          [](const QString& f) { return f.endsWith(QStringLiteral("日期")); });
            sql += QStringLiteral(" ORDER BY %1, 编号").arg(*day);
            QSqlQuery q = prepared(db, sql);
            run(q, params);
            QList<QVariantList> lines;
            const int columns = int(fields.size());
            while (q.next()) {
                QVariantList line;
                for (int i = 0; i < columns; ++i)
                    line << q.value(i);
                lines << line;
            }
        }
    };
    for (auto _ : state) {
        const Comparison c = interleave(kRounds, toFilledGrid, bareSelects);
        state.counters["rows"] = rows;
        report(state, "ledger", "Ledger of one material over 100,000 movements / bare selects", c, 1, 1.5);
    }
}

// The whole process's peak while a history of a million movements is
// listed and its first screen drawn.
void LedgerPeakMemory(benchmark::State& state)
{
    BenchDb bench({kSite});
    platform::Db& db = bench.db();
    addMovements(db, kLongHistory);
    bench.settle();
    for (auto _ : state) {
        int rows = 0;
        QElapsedTimer timer;
        timer.start();
        const double peak = peakMegabytes([&] { rows = listToFilledGrid(db, bench.session, QStringLiteral("钢筋")); });
        state.counters["rows"] = rows;
        state.counters["ms"] = double(timer.elapsed());
        state.counters["peak_mb"] = peak;
        reportPeakMemory("ledger over 1,000,000 movements", peak, kPeakLimitMb);
    }
}

// The older lines of a database of years in the tables the store listing
// reads: 500 materials over 50 sites and three years, the receipts and
// issues a million lines each, the rarer kinds fewer. Site 0 keeps a
// material's lines in 一号库 and 二号库 in turn, every other site in a store
// of its own.
// (The shared generator of bench_db will take this over.)
void addYears(platform::Db& db)
{
    constexpr int kMaterials = 500;
    constexpr int kSites = 50;
    const QString day = db.backend() == platform::Backend::SQLite
                            ? QStringLiteral("date('2021-01-01', '+' || (n / 1000 % 1095) || ' days')")
                            : QStringLiteral("CAST('2021-01-01' AS DATE) + CAST(n / 1000 % 1095 AS INTEGER)");
    // A material moves on by one every round of the 500, so that it comes
    // to every site.
    const QString material = QStringLiteral("'材料' || ((n + n / %1) % %1)").arg(kMaterials);
    const QString siteOf = QStringLiteral("(n / 10 % %1)").arg(kSites);
    const QString site = QStringLiteral("CASE WHEN %1 = 0 THEN '%2' ELSE '工地' || %1 END").arg(siteOf, kSite);
    const QString store =
        QStringLiteral("CASE WHEN %1 <> 0 THEN '库' || %1 WHEN n / %2 % 2 = 0 THEN '一号库' ELSE '二号库' END")
            .arg(siteOf)
            .arg(kMaterials * kSites);
    const QString common = QStringLiteral("'Y' || (n / 10), %1, %2, 'Φ12'").arg(day, material);
    // Losses and transfers have one number a line.
    const QString single = QStringLiteral("'Y' || n, %1, %2, 'Φ12'").arg(day, material);
    const auto lines = [&](const char* table, int count) {
        insertSeries(db, QString::fromUtf8(table), QStringLiteral("编号, 日期, 品名, 规格, 数量, 总量, 库房名称, 工地名称"),
                     QStringLiteral("%1, 1, n % 9 + 1, %2, %3").arg(common, store, site), count);
    };
    platform::Transaction t(db);
    lines("材料入库表", 1000000);
    lines("材料出库表", 1000000);
    lines("大材直进直出表", 200000);
    lines("材料退库表", 200000);
    insertSeries(db, QStringLiteral("材料报损表"), QStringLiteral("编号, 日期, 品名, 规格, 数量, 库房名称, 工地名称"),
                 QStringLiteral("%1, 1, %2, %3").arg(single, store, site), 50000);
    insertSeries(db, QStringLiteral("盘点表"), QStringLiteral("编号, 日期, 品名, 规格, 现数量, 库房名称, 类别"),
                 QStringLiteral("%1, 1, %2, '大材'").arg(common, store), 50000);
    insertSeries(db, QStringLiteral("材料调拨表"),
                 QStringLiteral("编号, 日期, 品名, 规格, 数量, 调出库房名称, 调入库房名称, 类别"),
                 QStringLiteral("%1, 1, %2, '库' || (n % 7), '大材'").arg(single, store), 50000);
    t.commit();
}

void LedgerAmongYears(benchmark::State& state)
{
    BenchDb bench({kSite});
    platform::Db& db = bench.db();
    addYears(db);
    bench.settle();
    for (auto _ : state) {
        int rows = 0;
        // A round to warm up, then the median of the rounds.
        std::vector<double> rounds;
        for (int i = 0; i <= kRounds; ++i)
            rounds.push_back(seconds([&] { rows = listToFilledGrid(db, bench.session, QStringLiteral("材料8")); }));
        rounds.erase(rounds.begin());
        const double ms = median(rounds) * 1000;
        state.counters["rows"] = rows;
        state.counters["ms"] = ms;
        reportFigure("ledger of one material among 500 in 1,000,000 lines", ms, ms < kAmongYearsLimitMs, " ms", 0);
    }
}

} // namespace

BENCHMARK(Ledger)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(LedgerPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(LedgerAmongYears)->Iterations(1)->Unit(benchmark::kMillisecond);
