#include "platform/db/schema.h"

#include "platform/db/db.h"
#include "platform/db/stored_texts.h"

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

// The statements of a schema file that are steps of the run's own, not SQL.
// "@TRIM_STORED_TEXTS@": the texts every table holds trimmed
// (trimStoredTexts). "@TELL@ SELECT …": the select's rows, one text each,
// told to whoever brought the database up (what the file did to rows he
// knows).
const QString kTrimStoredTexts = QStringLiteral("@TRIM_STORED_TEXTS@");
const QString kTell = QStringLiteral("@TELL@");

// Runs one schema file in a transaction of its own, unless another start
// ran it meanwhile; true when this one did. `within` is told how far a
// long step of the file got.
bool applyFile(Db& db, const QString& name, const Progress& within, QStringList& told)
{
    Transaction tx(db);
    db.buildingSchema();
    lockSchema(db);
    if (alreadyApplied(db, name))
        return false;
    QStringList said;
    db.execScript(readSchemaFile(name), [&](const QString& statement) {
        if (statement == kTrimStoredTexts)
            said << trimStoredTexts(db, within);
        else if (statement.startsWith(kTell))
            said << db.query(statement.mid(kTell.size())).texts();
        else
            return false;
        return true;
    });
    db.exec(QStringLiteral("INSERT INTO SchemaMigrations(文件, 执行时间) VALUES (?, ?)"), {name, db.serverNow()});
    tx.commit();
    told << said;
    return true;
}

// Steps a file counts for in the progress told: a long step within it
// moves the bar too.
constexpr int kStepsAFile = 100;

} // namespace

QStringList migrateSchema(Db& db)
{
    return migrateSchema(db, appliedSchemaFiles(db));
}

QStringList migrateSchema(Db& db, const QSet<QString>& applied, const Progress& progress, QStringList* told)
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
    QStringList said;
    int done = 0;
    const int total = int(pending) * kStepsAFile;
    for (const QString& name : files) {
        const Progress within = [&](int part, int parts) {
            return !progress || progress(done * kStepsAFile + part * (kStepsAFile - 1) / std::max(parts, 1), total);
        };
        if (applyFile(db, name, within, said))
            ran << name;
        if (!applied.contains(name))
            stepDone(progress, ++done * kStepsAFile, total);
    }
    if (told)
        *told << said;
    return ran;
}

} // namespace platform
