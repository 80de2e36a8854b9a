#include "test_db.h"

#include "admin/seeding.h"
#include "platform/db/schema.h"

#include <QSqlQuery>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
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

QString hashed(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex().left(10));
}

// The templates are shared by every test process of one build of one test
// executable: each of the run's hundreds of processes used to migrate and
// seed its own, a second of work on the run's critical cores every time.
// A template is named after the executable's path (whose older builds it
// replaces) and this build of it (so no process copies a template that
// another build's schema or seeding made).
QString executableKey()
{
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    return hashed(exe.absoluteFilePath());
}

QString buildKey()
{
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    return hashed(QStringLiteral("%1 %2").arg(exe.size()).arg(exe.lastModified().toMSecsSinceEpoch()));
}

QString contentName(TestDb::Content content)
{
    return content == TestDb::Content::Seeded ? QStringLiteral("seeded") : QStringLiteral("empty");
}

QString templateName(TestDb::Content content)
{
    return QStringLiteral("quarrow_tmpl_%1_%2_%3").arg(executableKey(), buildKey(), contentName(content));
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

Db& admin()
{
    std::unique_ptr<Db>& admin = adminConnection();
    if (!admin)
        admin = openOrDie(TestDb::serverTarget(QStringLiteral("postgres")));
    return *admin;
}

void adminExec(const QString& sql)
{
    admin().exec(sql);
}

// The first process of a build to need a template makes it under a lock
// file, beside the executable (it goes with the build), and puts it in place
// by a rename when complete: the others wait for the lock and copy the
// finished file. It is made in memory and copied once: each commit of the
// migration on a disk would wait for its sync.
QString sqliteTemplate(TestDb::Content content)
{
    static std::map<TestDb::Content, QString> known;
    if (known.count(content))
        return known[content];
    QDir shared(QCoreApplication::applicationDirPath() + QStringLiteral("/test-templates"));
    if (!shared.mkpath(QStringLiteral(".")))
        qFatal("cannot make %s", qPrintable(shared.path()));
    const QString path = shared.filePath(templateName(content) + QStringLiteral(".db"));
    QLockFile lock(shared.filePath(QStringLiteral("quarrow_tmpl_%1.lock").arg(executableKey())));
    lock.setStaleLockTime(0);   // a build under load may take long; a dead holder is still found by its pid
    if (!lock.lock())
        qFatal("cannot lock the SQLite templates in %s", qPrintable(shared.path()));
    if (!QFile::exists(path)) {
        const QString older = QStringLiteral("quarrow_tmpl_%1_*").arg(executableKey());
        // Older builds' templates go; this build's other content stays.
        for (const QString& file : shared.entryList({older}, QDir::Files))
            if (!file.startsWith(QStringLiteral("quarrow_tmpl_%1_%2_").arg(executableKey(), buildKey())))
                shared.remove(file);
        const QString made = scratch().filePath(templateName(content) + QStringLiteral(".db"));
        {
            DbTarget target;
            target.sqlitePath = made;
            auto db = openOrDie(target);
            fillTemplate(*db, content);
            // Folds the write-ahead log back into the file before it is copied.
            db->exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            db->exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        }
        const QString part = path + QStringLiteral(".part");
        QFile::remove(part);
        if (!QFile::copy(made, part) || !QFile::rename(part, path))
            qFatal("cannot put the SQLite template in place: %s", qPrintable(path));
        QFile::remove(made);
    }
    known[content] = path;
    return path;
}

// As the SQLite template, on the server: an advisory lock for the lock file,
// a rename when complete.
QString postgresTemplate(TestDb::Content content)
{
    static std::map<TestDb::Content, QString> known;
    if (known.count(content))
        return known[content];
    const QString name = templateName(content);
    const QVariant lockKey = executableKey().left(8).toLongLong(nullptr, 16);
    admin().exec(QStringLiteral("SELECT pg_advisory_lock(?)"), {lockKey});
    const bool exists = admin().query(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {name}).size() > 0;
    if (!exists) {
        // Older builds' templates go; this build's other content stays (other
        // processes are copying it).
        const platform::Rows older = admin().query(
            QStringLiteral("SELECT datname FROM pg_database WHERE starts_with(datname, ?) AND NOT starts_with(datname, ?)"),
            {QStringLiteral("quarrow_tmpl_%1_").arg(executableKey()),
             QStringLiteral("quarrow_tmpl_%1_%2_").arg(executableKey(), buildKey())});
        for (int r = 0; r < older.size(); ++r)
            adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)")
                          .arg(Db::checkedIdentifier(older.at(r, 0).toString())));
        const QString part = name + QStringLiteral("_part");
        adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(part));
        adminExec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(part));
        {
            auto db = openOrDie(TestDb::serverTarget(part));
            fillTemplate(*db, content);
        }
        adminExec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(part, name));
    }
    admin().exec(QStringLiteral("SELECT pg_advisory_unlock(?)"), {lockKey});
    known[content] = name;
    return name;
}

QString clusterSocketFolder()
{
    return admin().scalar(QStringLiteral("SHOW unix_socket_directories")).toString().section(u',', 0, 0).trimmed();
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

QString TestDb::serverSocketFolder()
{
    return clusterSocketFolder();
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

void TestDb::closeServerConnection()
{
    adminConnection().reset();
}

void dropTable(Db& db, const QString& table)
{
    const QString cascade = db.backend() == Backend::SQLite ? QString() : QStringLiteral(" CASCADE");
    db.exec(QStringLiteral("DROP TABLE ") + Db::checkedIdentifier(table) + cascade);
}

QStringList bringUpToThisBuild(Db& db)
{
    db.exec("DELETE FROM SchemaMigrations WHERE 文件 LIKE '0400%'");
    QStringList told;
    platform::migrateSchema(db, platform::appliedSchemaFiles(db), {}, &told);
    return told;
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
