#pragma once

// A fresh, migrated database on the backend this run measures, with a user
// who sees the benchmark's sites. QUARROW_BENCH_BACKEND=pg picks the
// PostgreSQL server that PGHOST, PGPORT and PGUSER name (tools/with-postgres
// sets them); anything else a SQLite file in a temporary folder.

#include "common/session.h"
#include "platform/db/db.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace bench {

platform::Backend benchBackend();
// "sqlite" or "pg": the name the summary lines carry.
const char* backendName();

class BenchDb {
public:
    explicit BenchDb(const QStringList& sites);
    ~BenchDb();
    BenchDb(const BenchDb&) = delete;
    BenchDb& operator=(const BenchDb&) = delete;

    platform::Db& db() { return *db_; }
    common::Session session;

    // After the rows are loaded: what the server's autovacuum would have
    // done on a database that grew this far, the planner's statistics and
    // the visibility map (a table that grew by inserts is vacuumed too, and
    // only then can an index that carries every column read answer alone).
    void settle();

private:
    QTemporaryDir dir_;
    QString serverDatabase_;
    std::unique_ptr<platform::Db> db_;
};

} // namespace bench
