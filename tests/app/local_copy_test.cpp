/*
 * Checks the copying of stock rows and stores from the main database into a local SQLite file,
 * with each test working in its own temporary folder. The source tables are filled with known
 * rows, the copy is run, and the file is read back through a separate connection as plain strings.
 * The copy has to be all or nothing: it replaces what was there, and on failure it leaves the file
 * as it was. The local file must be created before the first copy, since the copy refuses a
 * missing one.
 */
#include "admin/local_db.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Both tables must be empty before this runs if the results are to be compared exactly. The
// apostrophes in a store name and in a specification show that values travel as data and do not
// break a statement.
void addStock(platform::Db& db)
{
    db.exec("INSERT INTO 库房信息表(编号, 名称) VALUES (3, '一号库'), (5, 'O''Neil库')");
    const QString insert = "INSERT INTO 材料规格表(编号, 类别, 品名, 规格, 单位, 数量, 库房编号, 单位平均价格, 金额, 类别2) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    db.exec(insert, {1, "钢材", "螺纹钢", "Φ12", "吨", 2.5, 3, 4100.0, 10250.0, "建筑钢"});
    // 类别2 is a typed null here, to see what the copy makes of a missing value.
    db.exec(insert, {2, "木材", "模板", "1830'915", "张", 10.0, 5, 45.5, 455.0,
                     QVariant(QMetaType(QMetaType::QString))});
}

// The local rows as "编号|库房编号|规格|类别2|数量".
QStringList localStock(const QString& path)
{
    platform::DbTarget target;
    target.sqlitePath = path;
    platform::Db local(target);
    // A file that cannot be opened gives a one-element list, which no expected list equals, so the
    // comparison fails with a readable text.
    if (!local.open())
        return {QStringLiteral("unreadable")};
    QStringList out;
    const platform::Rows rows = local.query("SELECT 编号, 库房编号, 规格, 类别2, 数量 FROM 材料规格表 ORDER BY 编号");
    for (int i = 0; i < rows.size(); ++i) {
        QStringList fields;
        // NULL is written out as a word so that it can be told from an empty string.
        for (int c = 0; c < rows.columnCount(); ++c)
            fields << (rows.at(i, c).isNull() ? QStringLiteral("NULL") : rows.at(i, c).toString());
        out << fields.join(u'|');
    }
    const platform::Rows stores = local.query("SELECT 编号, 名称 FROM 库房信息表 ORDER BY 编号");
    for (int i = 0; i < stores.size(); ++i)
        out << stores.at(i, 0).toString() + u':' + stores.at(i, 1).toString();
    return out;
}

} // namespace

class LocalCopyTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void refreshCopiesStockRowsAndStores();
    void failedRefreshKeepsThePreviousCopy();
    void missingOrDamagedFileIsNotTouched();
};

void LocalCopyTest::refreshCopiesStockRowsAndStores()
{
    TestDb t(TestDb::Content::Seeded);
    // The seeded content may hold rows of its own; they are removed so that the lists below are
    // complete.
    t->exec("DELETE FROM 材料规格表");
    t->exec("DELETE FROM 库房信息表");
    addStock(t.db());
    QTemporaryDir dir;
    // The LocalDb folder does not exist yet, so creating the database has to create the folder as
    // well.
    const QString path = dir.filePath("LocalDb/LocalDb.db");
    ScriptedPrompter prompter;
    QVERIFY(admin::CreateLocalDatabase(path, prompter));

    QVERIFY(admin::CopyMaterialTablesToLocalDb(t.db(), path));
    // The null 类别2 of row 2 arrives as an empty string: its fourth field is blank, not "NULL". The
    // quantity 10.0 reads back as "10".
    const QStringList expected = {"1|3|Φ12|建筑钢|2.5", "2|5|1830'915||10", "3:一号库", "5:O'Neil库"};
    QCOMPARE(localStock(path), expected);

    // The next refresh replaces the copy, it does not add to it.
    t->exec("DELETE FROM 材料规格表 WHERE 编号 = 1");
    t->exec("DELETE FROM 库房信息表");
    QVERIFY(admin::CopyMaterialTablesToLocalDb(t.db(), path));
    QCOMPARE(localStock(path), QStringList{"2|5|1830'915||10"});
}

void LocalCopyTest::failedRefreshKeepsThePreviousCopy()
{
    TestDb t(TestDb::Content::Seeded);
    t->exec("DELETE FROM 材料规格表");
    t->exec("DELETE FROM 库房信息表");
    addStock(t.db());
    QTemporaryDir dir;
    const QString path = dir.filePath("LocalDb.db");
    ScriptedPrompter prompter;
    QVERIFY(admin::CreateLocalDatabase(path, prompter));
    QVERIFY(admin::CopyMaterialTablesToLocalDb(t.db(), path));
    const QStringList before = localStock(path);

    // With the connection closed and the reopen handler answering false, the source cannot be read
    // at all. The copy must report failure and leave no transaction open on the source.
    t->close();
    t->setReopenHandler([](platform::Db&) { return false; });
    QVERIFY(!admin::CopyMaterialTablesToLocalDb(t.db(), path));
    QCOMPARE(localStock(path), before);
    QVERIFY(!t->inTransaction());

    // A failure half-way through the local writes undoes the whole refresh:
    // the stock rows already replaced come back.
    t->setReopenHandler({});
    QVERIFY(t->reopen());
    // Emptying the source makes the outcomes distinguishable: a refresh that kept its stock step
    // would leave 0 local rows, one that was undone leaves the earlier 2.
    t->exec("DELETE FROM 材料规格表");
    {
        // The inner scope closes this connection before the copy opens the file. Dropping the
        // store table makes the copy fail on the stores while the stock table is still there to be
        // written.
        platform::DbTarget target;
        target.sqlitePath = path;
        platform::Db local(target);
        QVERIFY(local.open());
        local.exec("DROP TABLE 库房信息表");
    }
    QVERIFY(!admin::CopyMaterialTablesToLocalDb(t.db(), path));
    platform::DbTarget target;
    target.sqlitePath = path;
    platform::Db local(target);
    QVERIFY(local.open());
    QCOMPARE(local.scalar("SELECT COUNT(*) FROM 材料规格表").toInt(), 2);
}

void LocalCopyTest::missingOrDamagedFileIsNotTouched()
{
    TestDb t(TestDb::Content::Seeded);
    QTemporaryDir dir;
    const QString missing = dir.filePath("LocalDb.db");
    QVERIFY(!admin::CopyMaterialTablesToLocalDb(t.db(), missing));
    // A file made here would have no tables, and start-up would then take
    // it for a good one.
    QVERIFY(!QFile::exists(missing));

    // The file exists but holds plain text, so a check for existence alone would let it through.
    // Its bytes are compared afterwards to show that the refused copy wrote nothing.
    const QString damaged = dir.filePath("damaged.db");
    QFile file(damaged);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("this is not a database file at all, just text that fills a page");
    file.close();
    QVERIFY(!admin::CopyMaterialTablesToLocalDb(t.db(), damaged));
    QFile reread(damaged);
    QVERIFY(reread.open(QIODevice::ReadOnly));
    QCOMPARE(reread.readAll(), QByteArray("this is not a database file at all, just text that fills a page"));
}

QUARROW_TEST(LocalCopyTest)
#include "local_copy_test.moc"
