#include "test_db.h"

#include "admin/seeding.h"
#include "platform/db/schema.h"

#include <QSqlQuery>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <map>

using platform::Backend;
using platform::Db;
using platform::DbTarget;

namespace {

int testCounter = 0;

QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

QString templateName(TestDb::Content content)
{
    return QStringLiteral("quarrow_tmpl_%1_%2")
        .arg(QCoreApplication::applicationPid())
        .arg(content == TestDb::Content::Seeded ? QStringLiteral("seeded") : QStringLiteral("empty"));
}

std::map<QString, bool>& builtTemplates()
{
    static std::map<QString, bool> built;
    return built;
}

void fillTemplate(Db& db, TestDb::Content content)
{
    platform::migrateSchema(db);
    if (content == TestDb::Content::Seeded && !admin::SeedDatabase(db))
        qFatal("seeding the test template failed");
}

std::unique_ptr<Db> openOrDie(const DbTarget& target)
{
    auto db = std::make_unique<Db>(target);
    if (!db->open())
        qFatal("cannot open test database %s: %s", qPrintable(target.databaseName + target.sqlitePath),
               qPrintable(db->lastError()));
    return db;
}

// One connection to the server's own database for the whole run: a new one
// for each create and drop costs the server a process start every time.
std::unique_ptr<Db>& adminConnection()
{
    static std::unique_ptr<Db> admin;
    return admin;
}

void adminExec(const QString& sql)
{
    std::unique_ptr<Db>& admin = adminConnection();
    if (!admin)
        admin = openOrDie(TestDb::serverTarget(QStringLiteral("postgres")));
    admin->exec(sql);
}

QString sqliteTemplate(TestDb::Content content)
{
    const QString path = scratch().filePath(templateName(content) + QStringLiteral(".db"));
    if (!builtTemplates()[path]) {
        DbTarget target;
        target.sqlitePath = path;
        auto db = openOrDie(target);
        fillTemplate(*db, content);
        // Folds the write-ahead log back into the file before it is copied.
        db->exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        db->exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        builtTemplates()[path] = true;
    }
    return path;
}

QString postgresTemplate(TestDb::Content content)
{
    const QString name = templateName(content);
    if (!builtTemplates()[name]) {
        adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
        adminExec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(name));
        {
            auto db = openOrDie(TestDb::serverTarget(name));
            fillTemplate(*db, content);
        }
        builtTemplates()[name] = true;
    }
    return name;
}

} // namespace

Backend TestDb::backend()
{
    return qgetenv("QUARROW_TEST_BACKEND") == "pg" ? Backend::PostgreSQL : Backend::SQLite;
}

const char* TestDb::backendName()
{
    if (withoutDatabase())
        return "none";
    return backend() == Backend::PostgreSQL ? "postgresql" : "sqlite";
}

bool TestDb::withoutDatabase()
{
    return qgetenv("QUARROW_TEST_BACKEND") == "none";
}

DbTarget TestDb::serverTarget(const QString& databaseName)
{
    DbTarget target;
    target.backend = Backend::PostgreSQL;
    target.databaseName = databaseName;
    target.host = qEnvironmentVariable("PGHOST", QStringLiteral("127.0.0.1"));
    target.port = qEnvironmentVariableIntValue("PGPORT") ? qEnvironmentVariableIntValue("PGPORT") : 5432;
    target.user = qEnvironmentVariable("PGUSER", QStringLiteral("postgres"));
    target.password = qEnvironmentVariable("PGPASSWORD");
    return target;
}

TestDb::TestDb(Content content)
{
    if (withoutDatabase())
        qFatal("this test class runs once, without a database (tests/CMakeLists.txt lists it): "
               "take it off that list to give it one");
    const int n = ++testCounter;
    if (backend() == Backend::SQLite) {
        target_.backend = Backend::SQLite;
        target_.sqlitePath = scratch().filePath(QStringLiteral("t%1.db").arg(n));
        QFile::remove(target_.sqlitePath);
        if (!QFile::copy(sqliteTemplate(content), target_.sqlitePath))
            qFatal("cannot copy the SQLite template");
        QFile::setPermissions(target_.sqlitePath, QFile::ReadOwner | QFile::WriteOwner);
    } else {
        const QString name = QStringLiteral("quarrow_t_%1_%2").arg(QCoreApplication::applicationPid()).arg(n);
        const QString from = postgresTemplate(content);
        adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
        adminExec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 STRATEGY FILE_COPY").arg(name, from));
        target_ = serverTarget(name);
    }
    db_ = openOrDie(target_);
}

TestDb::~TestDb()
{
    db_.reset();
    if (target_.backend == Backend::SQLite) {
        QFile::remove(target_.sqlitePath);
        QFile::remove(target_.sqlitePath + QStringLiteral("-wal"));
        QFile::remove(target_.sqlitePath + QStringLiteral("-shm"));
    } else {
        adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(target_.databaseName));
    }
}

std::unique_ptr<Db> TestDb::connect() const
{
    return openOrDie(target_);
}

void TestDb::dropTemplates()
{
    if (backend() != Backend::PostgreSQL)
        return;
    for (const auto& [name, built] : builtTemplates())
        if (built)
            adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
    builtTemplates().clear();
    adminConnection().reset();
}

void dropTable(Db& db, const QString& table)
{
    const QString cascade = db.backend() == Backend::SQLite ? QString() : QStringLiteral(" CASCADE");
    db.exec(QStringLiteral("DROP TABLE ") + Db::checkedIdentifier(table) + cascade);
}

void blockWrites(Db& db, const QString& table, const QString& operation)
{
    const QString name = Db::checkedIdentifier(QStringLiteral("block_") + operation.toLower());
    const QString on = Db::checkedIdentifier(operation) + QStringLiteral(" ON ") + Db::checkedIdentifier(table);
    if (db.backend() == Backend::SQLite) {
        db.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 BEGIN SELECT RAISE(ABORT, 'blocked by the test'); END")
                    .arg(name, on));
        return;
    }
    db.exec(QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger AS $$ BEGIN "
                           "RAISE EXCEPTION 'blocked by the test'; END $$ LANGUAGE plpgsql")
                .arg(name));
    db.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 FOR EACH ROW EXECUTE FUNCTION %1()").arg(name, on));
}
