#include "platform/db/schema.h"

#include "platform/db/db.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <algorithm>

namespace platform {

namespace {

const QString kSchemaFolder = QStringLiteral(":/db/schema");

// Workstations starting at once on a new PostgreSQL database would race to
// create the same tables; one transaction-scoped lock lets one of them build.
void lockSchema(Db& db)
{
    constexpr int kSchemaLock = 727001;
    db.lockNumber(kSchemaLock);
}

QString readSchemaFile(const QString& name)
{
    QFile file(kSchemaFolder + u'/' + name);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("无法读取数据库结构文件 %1").arg(name));
    return QString::fromUtf8(file.readAll());
}

bool alreadyApplied(Db& db, const QString& name)
{
    return !db.query(QStringLiteral("SELECT 文件 FROM SchemaMigrations WHERE 文件 = ?"), {name}).isEmpty();
}

} // namespace

QStringList schemaFiles()
{
    QStringList files = QDir(kSchemaFolder).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    files.sort();
    return files;
}

// Read once, without the schema lock or a write transaction, so an
// up-to-date database starts with one statement.
QSet<QString> appliedSchemaFiles(Db& db)
{
    QSet<QString> applied;
    if (!db.tableExists(QStringLiteral("SchemaMigrations")))
        return applied;
    const Rows rows = db.query(QStringLiteral("SELECT 文件 FROM SchemaMigrations"));
    for (int row = 0; row < rows.size(); ++row)
        applied.insert(rows.at(row, 0).toString());
    return applied;
}

namespace {

// Runs one schema file in a transaction of its own, unless another start
// ran it meanwhile; true when this one did.
bool applyFile(Db& db, const QString& name)
{
    Transaction tx(db);
    db.buildingSchema();
    lockSchema(db);
    if (alreadyApplied(db, name))
        return false;
    db.execScript(readSchemaFile(name));
    db.exec(QStringLiteral("INSERT INTO SchemaMigrations(文件, 执行时间) VALUES (?, ?)"), {name, db.serverNow()});
    tx.commit();
    return true;
}

} // namespace

QStringList migrateSchema(Db& db)
{
    return migrateSchema(db, appliedSchemaFiles(db));
}

QStringList migrateSchema(Db& db, const QSet<QString>& applied, const Progress& progress)
{
    const QStringList files = schemaFiles();
    const auto pending = std::count_if(files.begin(), files.end(), [&](const QString& name) { return !applied.contains(name); });
    if (pending == 0)
        return {};
    // A file may build an index over years of rows, and a workstation that
    // starts meanwhile waits on the schema lock until it is done.
    const Db::LongWork unbounded(db);
    {
        Transaction tx(db);
        lockSchema(db);
        db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS SchemaMigrations ("
                               "文件 VARCHAR(100) PRIMARY KEY, 执行时间 TIMESTAMP)"));
        tx.commit();
    }
    QStringList ran;
    int done = 0;
    for (const QString& name : files) {
        if (applyFile(db, name))
            ran << name;
        if (!applied.contains(name))
            stepDone(progress, ++done, int(pending));
    }
    return ran;
}

} // namespace platform
