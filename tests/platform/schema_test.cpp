/*
 * Runs the schema migration against a test database and checks both what it creates and what it
 * records. The expected tables come from the SQL files themselves, through tablesCreatedBy, and
 * the files already run are read back from SchemaMigrations through recordedMigrations. Each test
 * builds its own TestDb, because some drop tables or count row numbers from 1.
 */
#include "test_db.h"
#include "test_registry.h"

#include "platform/db/schema.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

using platform::Db;
using platform::DbError;

namespace {

QStringList recordedMigrations(Db& db)
{
    QStringList names;
    const platform::Rows rows = db.query("SELECT 文件 FROM SchemaMigrations ORDER BY 文件");
    for (int i = 0; i < rows.size(); ++i)
        names << rows.at(i, 0).toString();
    return names;
}

// Gives the table names in the order the file creates them. A file that cannot be opened gives an
// empty list, which failedFileLeavesNoTrace catches by asking for at least two names.
QStringList tablesCreatedBy(const QString& file)
{
    QFile f(":/db/schema/" + file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The name ends at the first blank or opening parenthesis, so "CREATE TABLE a(" and "create
    // table if not exists a (" both capture "a".
    static const QRegularExpression create(R"(CREATE\s+TABLE\s+(?:IF\s+NOT\s+EXISTS\s+)?([^\s(]+))",
                                           QRegularExpression::CaseInsensitiveOption);
    QStringList tables;
    auto it = create.globalMatch(QString::fromUtf8(f.readAll()));
    while (it.hasNext())
        tables << it.next().captured(1);
    return tables;
}

} // namespace

class SchemaTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void migratedDatabaseRunsNothing();
    void everyFileIsRecorded();
    void everyTableExists();
    void failedFileLeavesNoTrace();
    void identityColumnNumbersRows();
};

void SchemaTest::migratedDatabaseRunsNothing()
{
    TestDb t;
    const QStringList before = recordedMigrations(t.db());
    QCOMPARE(platform::migrateSchema(t.db()), QStringList());
    QCOMPARE(recordedMigrations(t.db()), before);
}

void SchemaTest::everyFileIsRecorded()
{
    const QStringList files = platform::schemaFiles();
    QVERIFY(files.contains("0001_core.sql"));
    QVERIFY(files.contains("0002_reference_tables.sql"));
    QStringList sorted = files;
    // recordedMigrations sorts by file name, so the comparison below holds only if schemaFiles
    // gives the same order.
    sorted.sort();
    QCOMPARE(files, sorted);

    TestDb t;
    QCOMPARE(recordedMigrations(t.db()), files);
}

void SchemaTest::everyTableExists()
{
    TestDb t;
    // These names are fixed here, so they are checked even if the pattern in tablesCreatedBy
    // matched nothing.
    for (const QString& table : QStringList{"用户表", "编号计数表", "材料规格表", "合同表", "SchemaMigrations"})
        QVERIFY2(t->tableExists(table), qPrintable(table));

    for (const QString& file : platform::schemaFiles()) {
        for (const QString& table : tablesCreatedBy(file)) {
            QVERIFY2(t->tableExists(table), qPrintable(file + ": " + table));
            // Readable, not just listed in the catalogue.
            t->query(QString("SELECT * FROM %1 LIMIT 1").arg(Db::checkedIdentifier(table)));
        }
    }
}

void SchemaTest::failedFileLeavesNoTrace()
{
    // The first file is made to run again on a database that has all but its
    // first table: that one is created, the next collides with an existing
    // table. The file must land whole or not at all.
    TestDb t;
    const QString file = platform::schemaFiles().first();
    const QStringList tables = tablesCreatedBy(file);
    // Two tables are the least that work: the first is dropped and created again, the second must
    // still be there to collide.
    QVERIFY(tables.size() >= 2);
    t->exec(QString("DROP TABLE %1").arg(tables.first()));
    // With its record still in place the file would count as done, and nothing would run or throw.
    t->exec("DELETE FROM SchemaMigrations WHERE 文件 = ?", {file});

    QVERIFY_THROWS_EXCEPTION(DbError, platform::migrateSchema(t.db()));
    QVERIFY(!t->inTransaction());
    QVERIFY(!t->tableExists(tables.first()));
    QVERIFY(!recordedMigrations(t.db()).contains(file));
}

void SchemaTest::identityColumnNumbersRows()
{
    // 编号 is left out so that the identity supplies it, and RETURNING hands the number back.
    const QString insert = "INSERT INTO 流程表(流程名称, 流程标志) VALUES (?, ?) RETURNING 编号";
    {
        TestDb t;
        QCOMPARE(t->scalar(insert, {"甲", 0}).toLongLong(), 1);
        QCOMPARE(t->scalar(insert, {"乙", 1}).toLongLong(), 2);
    }
    {
        // The seeded switch took its number from the identity too, so the
        // next row does not collide with it.
        TestDb t(TestDb::Content::Seeded);
        // The seeded row holds 1, so this insert gets 2. Had the seed written 1 without advancing
        // the identity, the insert would be given 1 again.
        QCOMPARE(t->scalar(insert, {"甲", 0}).toLongLong(), 2);
        QCOMPARE(t->scalar("SELECT COUNT(DISTINCT 编号) FROM 流程表").toInt(), 2);
    }
}

QUARROW_TEST(SchemaTest)
#include "schema_test.moc"
