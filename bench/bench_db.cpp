#include "bench_db.h"

#include "platform/db/schema.h"

#include <QCoreApplication>

namespace bench {

namespace {

platform::DbTarget serverTarget(const QString& databaseName)
{
    platform::DbTarget target;
    target.backend = platform::Backend::PostgreSQL;
    target.databaseName = databaseName;
    target.host = qEnvironmentVariable("PGHOST", QStringLiteral("127.0.0.1"));
    target.port = qEnvironmentVariableIntValue("PGPORT") ? qEnvironmentVariableIntValue("PGPORT") : 5432;
    target.user = qEnvironmentVariable("PGUSER", QStringLiteral("postgres"));
    target.password = qEnvironmentVariable("PGPASSWORD");
    return target;
}

std::unique_ptr<platform::Db> openOrDie(const platform::DbTarget& target)
{
    auto db = std::make_unique<platform::Db>(target);
    if (!db->open())
        qFatal("cannot open the bench database: %s", qPrintable(db->lastError()));
    return db;
}

// The name comes from the process id and a counter, never from outside.
void adminExec(const QString& sql)
{
    openOrDie(serverTarget(QStringLiteral("postgres")))->exec(sql);
}

int g_databases = 0;

} // namespace

platform::Backend benchBackend()
{
    return qgetenv("QUARROW_BENCH_BACKEND") == "pg" ? platform::Backend::PostgreSQL : platform::Backend::SQLite;
}

const char* backendName()
{
    return benchBackend() == platform::Backend::PostgreSQL ? "pg" : "sqlite";
}

BenchDb::BenchDb(const QStringList& sites)
{
    if (benchBackend() == platform::Backend::PostgreSQL) {
        serverDatabase_ =
            QStringLiteral("quarrow_bench_%1_%2").arg(QCoreApplication::applicationPid()).arg(++g_databases);
        adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(serverDatabase_));
        adminExec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(serverDatabase_));
        db_ = openOrDie(serverTarget(serverDatabase_));
    } else {
        platform::DbTarget target;
        target.backend = platform::Backend::SQLite;
        target.sqlitePath = dir_.filePath(QStringLiteral("bench.db"));
        db_ = openOrDie(target);
    }
    platform::migrateSchema(*db_);
    session.personId = QStringLiteral("1");
    session.personName = QStringLiteral("张三");
    session.sites = sites;
}

BenchDb::~BenchDb()
{
    db_.reset();
    if (!serverDatabase_.isEmpty())
        adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(serverDatabase_));
}

void BenchDb::settle()
{
    // SQLite gathers none by itself, and the program never asks it to.
    if (db_->backend() == platform::Backend::PostgreSQL)
        db_->exec(QStringLiteral("VACUUM ANALYZE"));
}

} // namespace bench
