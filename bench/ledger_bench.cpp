// What 原材料库存明细 costs over long histories, listed to the filled grid
// (the window's listing and the first screen of the grid drawn), each on
// the database of years (the older lines of 500 materials over 50 sites
// and three years in every table the store listing reads):
// - one material with 100,000 movements spread over the receipt,
//   direct-delivery, issue, return, loss, stocktake and transfer tables of
//   one store, against what a hand-written ledger reads for the same first
//   screen: each section's count and sum by aggregates, then the first
//   page's lines by a LIMIT, at most twice as long;
// - one material with 1,000,000 movements (times QUARROW_BENCH_SCALE, or
//   QUARROW_LEDGER_MOVEMENTS for a longer history alone): the peak memory
//   of the whole process while it is listed, at most 200 MB, and what the
//   ledger adds to it at its peak and what the open window's objects hold
//   in the heap, at most 30 MB each, read without a heap trim; and what
//   its 数据导出 of that whole listing adds at its peak, at most 30 MB;
// - one material of the older lines among 500: the time, under half a
//   second.

#include "bench_db.h"
#include "bench_rounds.h"
#include "common/session.h"
#include "masterdata/movement_ledger.h"
#include "masterdata/movement_ledger_window.h"
#include "peak_memory.h"
#include "platform/db/db.h"
#include "platform/widget_prompter.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace bench;
using masterdata::MovementLedger;

constexpr int kMovements = 100000;
constexpr int kLongHistory = 1000000;
constexpr int kRounds = 5;
constexpr double kPeakLimitMb = 200;
constexpr double kAmongYearsLimitMs = 500;
// What the ledger may add to the process, at its peak and while the window
// is open, read as the process holds it (no heap trim): a page's worth of
// lines, SQLite's page cache and the allocator's slack, not the history.
constexpr double kAddedLimitMb = 30;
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

// The movements of the long history: a million times the scale, unless
// QUARROW_LEDGER_MOVEMENTS asks for another number (a longer history over
// the database of years at scale 1).
int longHistory()
{
    const int asked = qEnvironmentVariableIntValue("QUARROW_LEDGER_MOVEMENTS");
    return asked > 0 ? asked : kLongHistory * benchScale();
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

// Answers the file chooser of an export with its path; nothing else is
// expected to ask.
class ExportPrompter : public platform::WidgetPrompter {
public:
    explicit ExportPrompter(QString path = {}) : path_(std::move(path)) {}

    QString chooseSaveFile(const QString&, const QString&, const QString&) override { return path_; }
    void inform(const QString&, const QString& text, platform::MessageIcon) override
    {
        qFatal("unexpected message: %s", qPrintable(text));
    }
    bool ask(const QString&, const QString& text, platform::MessageIcon) override
    {
        qFatal("unexpected question: %s", qPrintable(text));
    }

private:
    QString path_;
};

// The window as the user gets it: the listing, then the grid's first
// screen drawn (the lines it shows are read then); `whileOpen` runs before
// it closes, with the window. Returns the listing's rows.
int listToFilledGrid(platform::Db& db, const common::Session& session, const QString& material,
                     const std::function<void(masterdata::MovementLedgerWindow&)>& whileOpen = {},
                     const QString& exportPath = {})
{
    ExportPrompter prompter(exportPath);
    masterdata::MovementLedgerWindow window(db, prompter, session);
    window.ViewJg(MovementLedger::kBulk, material, QStringLiteral("Φ12"), kStore);
    window.grab();
    if (whileOpen)
        whileOpen(window);
    // A listing longer than the grid's stretch has a bar over all its rows.
    const auto* rows = window.findChild<QScrollBar*>(QStringLiteral("RowScroll"));
    return rows->isVisibleTo(&window) ? rows->maximum() + 1
                                      : window.findChild<QTableView*>(QStringLiteral("MSF"))->model()->rowCount();
}

// The tables of the store listing that the database of years fills.
const QStringList kYearsTables = {QStringLiteral("材料入库表"), QStringLiteral("大材直进直出表"),
                                  QStringLiteral("材料出库表"), QStringLiteral("材料退库表"),
                                  QStringLiteral("材料报损表"), QStringLiteral("盘点表"), QStringLiteral("材料调拨表")};

// What a hand-written ledger reads for the same grid, as a skilled hand
// would write it for a paged grid: each section's count and sum by the
// database's aggregates, then the first page's lines by a LIMIT, in the
// listing's order (by day, then by number, then as entered). On a server
// the sections' figures go in one union, one round trip; in SQLite's own
// process each section's by its own select, a call rather than a round trip.
class HandWrittenLedger {
public:
    HandWrittenLedger(platform::Db& db, const common::Session& session) : db_(db), session_(session) {}

    void read(const QString& material)
    {
        const std::vector<masterdata::LedgerSection>& sections = MovementLedger::storeSections(MovementLedger::kBulk);
        QStringList conditions;
        std::vector<QVariantList> params;
        const common::SqlFragment scope = session_.siteScope();
        for (const masterdata::LedgerSection& section : sections) {
            QString sql = QStringLiteral("品名 = ? AND 规格 = ? AND %1 = ?").arg(section.placeColumn);
            QVariantList values{material, QStringLiteral("Φ12"), kStore};
            if (!section.matchColumn.isEmpty()) {
                sql += QStringLiteral(" AND %1 = ?").arg(section.matchColumn);
                values << section.matchValue;
            }
            if (section.userSitesOnly) {
                sql += QStringLiteral(" AND") + scope.sql;
                values += scope.params;
            }
            conditions << sql;
            params.push_back(values);
        }
        std::vector<int> counts(sections.size());
        std::vector<double> sums(sections.size());
        const auto readFigures = [&](const QString& sql, const QVariantList& values) {
            QSqlQuery q = prepared(db_, sql);
            run(q, values);
            while (q.next()) {
                counts[size_t(q.value(0).toInt())] = q.value(1).toInt();
                sums[size_t(q.value(0).toInt())] = q.value(2).toDouble();
            }
        };
        const auto figures = [&](size_t i) {
            return QStringLiteral("SELECT %1, COUNT(*), SUM(%2) FROM %3 WHERE %4")
                .arg(QString::number(i), sections[i].kind->summed, sections[i].table, conditions[int(i)]);
        };
        if (db_.backend() == platform::Backend::SQLite) {
            for (size_t i = 0; i < sections.size(); ++i)
                readFigures(figures(i), params[i]);
        } else {
            QStringList selects;
            QVariantList all;
            for (size_t i = 0; i < sections.size(); ++i) {
                selects << figures(i);
                all += params[i];
            }
            readFigures(selects.join(QStringLiteral(" UNION ALL ")), all);
        }
        readFirstPage(sections, conditions, params, counts);
    }

private:
    // The first page's lines, section by section, in the listing's order.
    void readFirstPage(const std::vector<masterdata::LedgerSection>& sections, const QStringList& conditions,
                       const std::vector<QVariantList>& params, const std::vector<int>& counts)
    {
        int left = masterdata::LedgerPages::kPageLines;
        for (size_t i = 0; i < sections.size() && left > 0; ++i) {
            if (counts[i] == 0)
                continue;
            const int count = std::min(left, counts[i]);
            left -= count;
            const masterdata::LedgerSection& section = sections[i];
            const QStringList& fields = section.kind->fields;
            const auto day = std::find_if(fields.begin(), fields.end(),
                                          [](const QString& f) { return f.endsWith(QStringLiteral("日期")); });
            QSqlQuery q = prepared(db_, QStringLiteral("SELECT %1, 编号, 行ID, %2 FROM %3 WHERE %4 ORDER BY 1, 2, 3 LIMIT %5")
                                            .arg(*day, fields.join(u','), section.table, conditions[int(i)])
                                            .arg(count));
            run(q, params[i]);
            const int columns = int(fields.size()) + 3;
            QList<QVariantList> lines;
            while (q.next()) {
                QVariantList line;
                for (int c = 0; c < columns; ++c)
                    line << q.value(c);
                lines << line;
            }
        }
    }

    platform::Db& db_;
    const common::Session& session_;
};

void Ledger(benchmark::State& state)
{
    BenchDb bench({kSite}, kYearsTables);
    platform::Db& db = bench.db();
    addMovements(db, kMovements);
    bench.settle();
    const common::Session& session = bench.session;

    int rows = 0;
    const auto toFilledGrid = [&] { rows = listToFilledGrid(db, session, QStringLiteral("钢筋")); };
    HandWrittenLedger handWritten(db, session);
    const auto sameWork = [&] { handWritten.read(QStringLiteral("钢筋")); };
    for (auto _ : state) {
        const Comparison c = interleave(kRounds, toFilledGrid, sameWork);
        state.counters["rows"] = rows;
        report(state, "ledger",
               "Ledger of one material over 100,000 movements to its first screen / the same counts and sums by "
               "aggregates and the first page by a LIMIT, by hand",
               c, 1, 2);
    }
}

// The whole process's peak while a history of a million movements (times
// the bench's scale) is listed and its first screen drawn, and what the
// process still holds once the window is gone: bounded by a page, not by
// the history.
void LedgerPeakMemory(benchmark::State& state)
{
    BenchDb bench({kSite}, kYearsTables);
    platform::Db& db = bench.db();
    const int movements = longHistory();
    addMovements(db, movements);
    bench.settle();
    for (auto _ : state) {
        int rows = 0;
        QElapsedTimer timer;
        timer.start();
        const double before = residentMegabytes();
        const double heapBefore = heapInUseMegabytes();
        double open = 0;
        double heldOpen = 0;
        const MemoryUse use = memoryUse([&] {
            rows = listToFilledGrid(db, bench.session, QStringLiteral("钢筋"), [&](masterdata::MovementLedgerWindow&) {
                open = residentMegabytes() - before;
                heldOpen = heapInUseMegabytes() - heapBefore;
            });
        });
        const double closed = residentMegabytes() - before;
        state.counters["rows"] = rows;
        state.counters["movements"] = movements;
        state.counters["ms"] = double(timer.elapsed());
        state.counters["peak_mb"] = use.peakMb;
        state.counters["added_at_peak_mb"] = use.addedMb;
        state.counters["added_open_mb"] = open;
        state.counters["added_closed_mb"] = closed;
        reportPeakMemory("ledger over " + std::to_string(movements) + " movements", use.peakMb, kPeakLimitMb);
        reportFigure("ledger added memory at its peak", use.addedMb, use.addedMb <= kAddedLimitMb, " MB", 1);
        // The resident set reuses what earlier work freed (and the heap hands
        // back its top at will), so it can even shrink while the window is
        // open: the heap in use tells what the open window's objects hold.
        reportFigure("ledger heap held with the window open", heldOpen, heldOpen <= kAddedLimitMb, " MB", 1);
    }
}

// 数据导出 of the listing of a million movements from the open window, its
// first screen drawn: what the export adds to the process at its peak, read
// without a heap trim, bounded by a page and the workbook's current row, not
// by the history. A sheet holds 1,048,576 rows: at a larger scale the
// listing stays at what one sheet can take.
void LedgerExportMemory(benchmark::State& state)
{
    BenchDb bench({kSite}, kYearsTables);
    platform::Db& db = bench.db();
    const int movements = std::min(longHistory(), kLongHistory);
    addMovements(db, movements);
    bench.settle();
    const QString path = QDir::temp().filePath(
        QStringLiteral("ledger-export-%1.xlsx").arg(QCoreApplication::applicationPid()));
    for (auto _ : state) {
        MemoryUse use;
        qint64 ms = 0;
        const int rows = listToFilledGrid(
            db, bench.session, QStringLiteral("钢筋"),
            [&](masterdata::MovementLedgerWindow& window) {
                QElapsedTimer timer;
                timer.start();
                use = memoryUse([&] { window.findChild<QAction*>(QStringLiteral("数据导出"))->trigger(); });
                ms = timer.elapsed();
                const QString outcome = window.findChild<QPushButton*>(QStringLiteral("Cmd"))->text();
                if (outcome != masterdata::MovementLedgerWindow::kExported)
                    qFatal("the export failed: %s", qPrintable(outcome));
            },
            path);
        state.counters["rows"] = rows;
        state.counters["movements"] = movements;
        state.counters["ms"] = double(ms);
        state.counters["file_mb"] = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
        state.counters["peak_mb"] = use.peakMb;
        state.counters["added_at_peak_mb"] = use.addedMb;
        QFile::remove(path);
        reportFigure("ledger export added memory at its peak", use.addedMb, use.addedMb <= kAddedLimitMb, " MB", 1);
    }
}

// One material of the older lines, in the store its site's lines alternate with.
void LedgerAmongYears(benchmark::State& state)
{
    BenchDb bench({kSite}, kYearsTables);
    platform::Db& db = bench.db();
    bench.settle();
    const QString material = years::material(8);
    for (auto _ : state) {
        int rows = 0;
        // A round to warm up, then the median of the rounds.
        std::vector<double> rounds;
        for (int i = 0; i <= kRounds; ++i)
            rounds.push_back(seconds([&] { rows = listToFilledGrid(db, bench.session, material); }));
        rounds.erase(rounds.begin());
        const double ms = median(rounds) * 1000;
        state.counters["rows"] = rows;
        state.counters["ms"] = ms;
        reportFigure("ledger of one material among 500 in the database of years", ms, ms < kAmongYearsLimitMs, " ms", 0);
    }
}

} // namespace

BENCHMARK(Ledger)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(LedgerPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(LedgerExportMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(LedgerAmongYears)->Iterations(1)->Unit(benchmark::kMillisecond);
