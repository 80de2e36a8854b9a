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

QStringList migrateSchema(Db& db)
{
    return migrateSchema(db, appliedSchemaFiles(db));
}

QStringList migrateSchema(Db& db, const QSet<QString>& applied)
{
    const QStringList files = schemaFiles();
    if (std::all_of(files.begin(), files.end(), [&](const QString& name) { return applied.contains(name); }))
        return {};
    {
        Transaction tx(db);
        lockSchema(db);
        db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS SchemaMigrations ("
                               "文件 VARCHAR(100) PRIMARY KEY, 执行时间 TIMESTAMP)"));
        tx.commit();
    }
    QStringList ran;
    for (const QString& name : files) {
        Transaction tx(db);
        db.buildingSchema();
        lockSchema(db);
        if (alreadyApplied(db, name))
            continue;
        db.execScript(readSchemaFile(name));
        db.exec(QStringLiteral("INSERT INTO SchemaMigrations(文件, 执行时间) VALUES (?, ?)"),
                {name, db.serverNow()});
        tx.commit();
        ran << name;
    }
    return ran;
}

} // namespace platform
