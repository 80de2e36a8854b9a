#include "platform/db/schema.h"

#include "platform/db/db.h"

#include <QDir>
#include <QFile>
#include <QSet>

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

// Every file already applied: read once, without the schema lock or a write
// transaction, so an up-to-date database starts with one statement.
bool allApplied(Db& db, const QStringList& files)
{
    if (!db.tableExists(QStringLiteral("SchemaMigrations")))
        return false;
    QSet<QString> applied;
    const Rows rows = db.query(QStringLiteral("SELECT 文件 FROM SchemaMigrations"));
    for (int row = 0; row < rows.size(); ++row)
        applied.insert(rows.at(row, 0).toString());
    for (const QString& name : files)
        if (!applied.contains(name))
            return false;
    return true;
}

} // namespace

QStringList schemaFiles()
{
    QStringList files = QDir(kSchemaFolder).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    files.sort();
    return files;
}

QStringList migrateSchema(Db& db)
{
    const QStringList files = schemaFiles();
    if (allApplied(db, files))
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
