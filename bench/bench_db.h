#pragma once

// A fresh, migrated database on the backend this run measures, with a user
// who sees the benchmark's sites. QUARROW_BENCH_BACKEND=pg picks the
// PostgreSQL server that PGHOST, PGPORT and PGUSER name (tools/with-postgres
// sets them); anything else a SQLite file in a temporary folder.
//
// A benchmark measures on a database of years: before its own rows, the
// tables it reads hold what a site's database holds after a few years (the
// older rows, below). They are built once per run and backend, in a template
// (a database file, a template database on the server) that every BenchDb
// asking for them starts as a copy of.

#include "common/session.h"
#include "platform/db/db.h"

#include <QDate>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>

namespace bench {

platform::Backend benchBackend();
// "sqlite" or "pg": the name the summary lines carry.
const char* backendName();

// QUARROW_BENCH_SCALE: how many times the usual older rows (1 unless set;
// `make bench SCALE=10` sets 10).
int benchScale();

// The older rows: three years (kYearsFirstDay to kYearsLastDay) of 500
// materials over 50 sites, documents of ten lines in date order, each
// document of one site, every material at every site. A benchmark's own
// rows come after them (from 2024 on), its site is one of the fifty.
namespace years {
inline constexpr int kMaterials = 500;
inline constexpr int kSites = 50;
inline constexpr int kLinesPerDocument = 10;
inline const QDate kFirstDay(2021, 1, 1);
inline const QDate kLastDay(2023, 12, 31);
// Site 0 is "一号工地", the site most benchmarks measure; then 工地01 … 工地49.
QString site(int i);
QStringList sites();
// 材料0 … 材料499, each of 规格 "Φ12" and unit "吨".
QString material(int i);
inline const QString kSpec = QStringLiteral("Φ12");
// The store of a line: 一号库 and 二号库 in turn on site 0, the site's own
// (库01 … 库49) elsewhere.
QString store(int site, int line);
// The supplier of a document (供应商0 … 供应商39), the person of a wage or
// attendance row (员工0 … 员工1999, in the site's own range).
QString supplier(int i);
} // namespace years

// Which older rows, and how many.
struct YearsShape {
    // Rows per table at scale 1; 0 keeps each table's own share (1,000,000
    // for the receipts, issues, fund ledger and attendance, fewer for the
    // tables a site writes less often).
    qint64 rows = 0;
    // Multiplies the rows; benchScale() unless set.
    int scale = 0;
    int materials = years::kMaterials;
    int sites = years::kSites;
};

// The tables fillYears knows how to fill, with their own shares at scale 1.
QStringList yearsTables();
qint64 yearsShare(const QString& table);
// The older rows a benchmark's copy of `table` holds at this run's scale, as
// its description prints them ("1,000,000"; "10,000,000" at scale 10).
std::string yearsRowsText(const QString& table);
// The same for several tables together.
std::string yearsRowsText(const QStringList& tables);
// A count as the descriptions print it: "1,850,000".
std::string countText(qint64 count);

// Puts the older rows into each of `tables` (names from yearsTables()),
// set-based (one INSERT … SELECT a table), all in one transaction; the
// tables must have no older rows yet. Afterwards the database has what the
// program's own connection would have left after such an import (SQLite's
// statistics by PRAGMA optimize, through the platform layer; PostgreSQL's by
// its autovacuum, done here at once). Throws qFatal on failure.
void fillYears(platform::Db& db, const QStringList& tables, const YearsShape& shape = {});

// The schema step that trims the texts a database holds (db/schema/0400)
// run again, as on a database an older build left, brought up to this
// build: what a benchmark stored untrimmed meanwhile is trimmed.
void bringUpToThisBuild(platform::Db& db);

// Drops the run's template (on the server, a database of its own); called
// once every benchmark has run.
void dropYearsTemplate();

class BenchDb {
public:
    explicit BenchDb(const QStringList& sites);
    // A copy of the run's template of years holding the older rows of
    // `yearsOf` (default shape, scaled) and no others; the template gets a
    // table's older rows the first time a benchmark asks for them, at any
    // scale, and every later benchmark asking for it copies them.
    BenchDb(const QStringList& sites, const QStringList& yearsOf);
    ~BenchDb();
    BenchDb(const BenchDb&) = delete;
    BenchDb& operator=(const BenchDb&) = delete;

    platform::Db& db() { return *db_; }
    common::Session session;

    // After the benchmark's own rows are loaded: what the program itself and
    // a server's autovacuum would have done by the time the user looks.
    // `earlierSession` is what the user did before (the benchmarked action
    // once, say): SQLite gathers statistics when the program closes a
    // connection, for the tables that connection read (PRAGMA optimize in
    // the platform layer), and the connection is opened again. PostgreSQL's
    // autovacuum would have analyzed tables that grew this much and set
    // their visibility map (only then can an index that carries every column
    // read answer alone): VACUUM ANALYZE.
    void settle(const std::function<void()>& earlierSession = {});

private:
    void openFresh();
    void openCopyOfYears(const QStringList& yearsOf);
    void setUser(const QStringList& sites);

    QTemporaryDir dir_;
    QString serverDatabase_;
    std::unique_ptr<platform::Db> db_;
};

} // namespace bench
