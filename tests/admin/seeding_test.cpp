/*
 * Runs the seeding of the reference tables against a fresh test database and checks what is left
 * behind. Four cases are covered: an empty database is filled, a seeded one is left alone, a table
 * that already holds a row is not filled up, and a failure part-way leaves nothing new. The tests
 * compare row counts per table first and then single rows by id. Each test function builds its own
 * TestDb, so no state passes from one to the next.
 */
#include "test_db.h"
#include "test_registry.h"

#include "admin/seeding.h"

#include <QTest>
#include <map>

using platform::Db;

namespace {

// Table names cannot be bound as SQL parameters, so they are put into the statement text. The
// names come from this fixed list and not from data.
const QStringList kSeededTables{"系统功能表", "材料品名表", "材料规格表", "流程表", "综合项目表"};

// Returns the counts keyed by table name, so one QCOMPARE checks the five tables together and the
// order of the names does not matter.
std::map<QString, int> rowCounts(Db& db)
{
    std::map<QString, int> counts;
    for (const QString& table : kSeededTables)
        counts[table] = db.scalar(QString("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    return counts;
}

int count(Db& db, const QString& sql, const QVariantList& params = {})
{
    return db.scalar(sql, params).toInt();
}

} // namespace

class SeedingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void freshDatabaseGetsReferenceData();
    void seededRowsAreTheCatalogue_data();
    void seededRowsAreTheCatalogue();
    void seedingAgainChangesNothing();
    void existingRowsAreKept();
    void failureHalfWayLeavesEveryTable();
};

void SeedingTest::freshDatabaseGetsReferenceData()
{
    TestDb t;
    // Asked before and after, so the true answer below is known to come from the seeding.
    QVERIFY(!admin::SystemTablesSeeded(t.db()));
    QVERIFY(admin::SeedDatabase(t.db()));
    QVERIFY(admin::SystemTablesSeeded(t.db()));
    QVERIFY(!t->inTransaction());

    const std::map<QString, int> expected{
        {"系统功能表", 193}, {"材料品名表", 123}, {"材料规格表", 22}, {"流程表", 1}, {"综合项目表", 14}};
    // 193 functions are the 166 of the first id range and the 27 of the second, both checked
    // below.
    QCOMPARE(rowCounts(t.db()), expected);

    // Permission strings address functions by position: both id ranges are
    // dense and nothing lies between them.
    const platform::Rows functions = t->query("SELECT MIN(FunctionID), MAX(FunctionID), COUNT(*) FROM 系统功能表 "
                                              "WHERE FunctionID < 1101");
    QCOMPARE(functions.row(0).at(0).toInt(), 1);
    QCOMPARE(functions.row(0).at(1).toInt(), 166);
    // Least id 1, greatest 166 and 166 rows leave no gap when ids do not repeat: 166 - 1 + 1 =
    // 166.
    QCOMPARE(functions.row(0).at(2).toInt(), 166);
    const platform::Rows queries = t->query("SELECT MIN(FunctionID), MAX(FunctionID), COUNT(*) FROM 系统功能表 "
                                            "WHERE FunctionID >= 1101");
    QCOMPARE(queries.row(0).at(0).toInt(), 1101);
    QCOMPARE(queries.row(0).at(1).toInt(), 1127);
    // The same sum for the second range: 1127 - 1101 + 1 = 27.
    QCOMPARE(queries.row(0).at(2).toInt(), 27);
    QCOMPARE(count(t.db(), "SELECT COUNT(DISTINCT FunctionName) FROM 系统功能表"), 193);

    // One name may stand twice in the material list. The ids of the two rows, 51 and 85, are
    // checked in the catalogue test.
    QCOMPARE(count(t.db(), "SELECT COUNT(*) FROM 材料品名表 WHERE 品名 = ?", {"手套"}), 2);
    QCOMPARE(count(t.db(), "SELECT COUNT(*) FROM 材料品名表 WHERE 类别 = ?", {"大材"}), 12);
    QCOMPARE(count(t.db(), "SELECT COUNT(*) FROM 材料品名表 WHERE 类别 = ?", {"租赁材料"}), 13);
    // The three categories account for the whole table: 12 + 13 + 98 = 123.
    QCOMPARE(count(t.db(), "SELECT COUNT(*) FROM 材料品名表 WHERE 类别 = ?", {"零星材料"}), 98);
    QCOMPARE(count(t.db(), "SELECT COUNT(*) FROM 综合项目表 WHERE 类别 = ?", {"入帐"}), 4);
    // 4 + 10 = 14, the full count of this table.
    QCOMPARE(count(t.db(), "SELECT COUNT(*) FROM 综合项目表 WHERE 类别 = ?", {"其它支出"}), 10);
    // Seeded stock items belong to no store and hold nothing yet.
    QCOMPARE(count(t.db(), "SELECT COUNT(*) FROM 材料规格表 WHERE 库房编号 IS NULL AND 数量 IS NULL"), 22);

    const platform::Rows flow = t->query("SELECT 流程名称, 流程标志 FROM 流程表");
    QCOMPARE(flow.row(0).at(0).toString(), QString("强制计划"));
    QCOMPARE(flow.row(0).at(1).toInt(), 1);
}

void SeedingTest::seededRowsAreTheCatalogue_data()
{
    // Rows at the ends and in the middle of each list: a shifted or
    // mis-encoded list shows here.
    QTest::addColumn<QString>("sql");
    // Bound to the one placeholder of the statement in the sql column, so every statement below
    // must select by exactly one id and return one text.
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("expected");
    const QString function = "SELECT FunctionName FROM 系统功能表 WHERE FunctionID = ?";
    QTest::newRow("first function") << function << 1 << "工地参数设置";
    QTest::newRow("function 3") << function << 3 << "用户及权限设置";
    QTest::newRow("function 140") << function << 140 << "供应商付款二级级审核管理";
    QTest::newRow("last function") << function << 166 << "会议纪要归档管理";
    QTest::newRow("first query") << function << 1101 << "员工信息查询";
    QTest::newRow("last query") << function << 1127 << "总(分)包合同奖励查询";
    const QString name = "SELECT 类别 || '/' || 品名 FROM 材料品名表 WHERE 编号 = ?";
    QTest::newRow("first name") << name << 1 << "大材/钢材";
    QTest::newRow("first glove") << name << 51 << "零星材料/手套";
    QTest::newRow("second glove") << name << 85 << "零星材料/手套";
    QTest::newRow("last name") << name << 123 << "零星材料/茶叶";
    const QString item = "SELECT 类别 || '/' || 品名 || '/' || 规格 || '/' || 单位 FROM 材料规格表 WHERE 编号 = ?";
    QTest::newRow("first item") << item << 1 << "大材/钢材/Φ6.5mm/吨";
    QTest::newRow("roman numeral item") << item << 6 << "大材/钢材/Ⅲ罗纹Φ8mm/吨";
    QTest::newRow("concrete item") << item << 16 << "大材/商品混凝土/425#/立方米";
    QTest::newRow("last item") << item << 22 << "大材/黄砂/标准/吨";
    const QString subject = "SELECT 类别 || '/' || 名称 FROM 综合项目表 WHERE 编号 = ?";
    QTest::newRow("first subject") << subject << 1 << "入帐/工程付款";
    QTest::newRow("first expense") << subject << 5 << "其它支出/招待费";
    QTest::newRow("last subject") << subject << 14 << "其它支出/其它各项支出";
}

void SeedingTest::seededRowsAreTheCatalogue()
{
    QFETCH(QString, sql);
    QFETCH(int, id);
    QFETCH(QString, expected);
    // Built anew for every data row, since QTest calls this function once per row.
    TestDb t(TestDb::Content::Seeded);
    QCOMPARE(t->scalar(sql, {id}).toString(), expected);
}

void SeedingTest::seedingAgainChangesNothing()
{
    TestDb t(TestDb::Content::Seeded);
    // The subjects are the users' data from the start: an edit survives.
    t->exec("UPDATE 综合项目表 SET 名称 = ? WHERE 编号 = ?", {"招待费（改）", 5});
    // Removes the last seeded row, id 123. A seeding that filled in missing ids would bring it
    // back.
    t->exec("DELETE FROM 材料品名表 WHERE 编号 = ?", {123});
    // Taken after the edit and the delete, so 材料品名表 stands at 122 here and must still do so after
    // the second run.
    const auto before = rowCounts(t.db());

    QVERIFY(admin::SeedDatabase(t.db()));
    QCOMPARE(rowCounts(t.db()), before);
    QCOMPARE(t->scalar("SELECT 名称 FROM 综合项目表 WHERE 编号 = ?", {5}).toString(), QString("招待费（改）"));
    QCOMPARE(count(t.db(), "SELECT COUNT(*) FROM 材料品名表 WHERE 编号 = ?", {123}), 0);
}

void SeedingTest::existingRowsAreKept()
{
    TestDb t;
    // Uses id 1, which the first seeded item would also take. The row differs from that item in
    // specification, quantity, store and amount, so an overwrite shows.
    t->exec("INSERT INTO 材料规格表(编号, 类别, 品名, 规格, 单位, 数量, 库房编号, 单位平均价格, 金额) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {1, "大材", "钢材", "罗纹Φ12mm", "吨", 5.5, 2, 4200.0, 23100.0});

    QVERIFY(admin::SeedDatabase(t.db()));

    const platform::Rows stock = t->query("SELECT 编号, 规格, 数量, 库房编号, 金额 FROM 材料规格表");
    // One row, not 22 or 23: a table that holds anything is left as it is, while the empty tables
    // beside it are still filled.
    QCOMPARE(stock.size(), 1);
    QCOMPARE(stock.at(0, 1).toString(), QString("罗纹Φ12mm"));
    QCOMPARE(stock.at(0, 2).toDouble(), 5.5);
    QCOMPARE(stock.at(0, 3).toInt(), 2);
    QCOMPARE(stock.at(0, 4).toDouble(), 23100.0);

    const std::map<QString, int> expected{
        {"系统功能表", 193}, {"材料品名表", 123}, {"材料规格表", 1}, {"流程表", 1}, {"综合项目表", 14}};
    QCOMPARE(rowCounts(t.db()), expected);
}

void SeedingTest::failureHalfWayLeavesEveryTable()
{
    TestDb t;
    // Gives the last table one row of its own, so the count of 1 at the end shows that it was
    // neither filled up nor emptied.
    t->exec("INSERT INTO 综合项目表(编号, 类别, 名称) VALUES (?, ?, ?)", {1, "入帐", "工程付款"});
    // The workflow table is filled after the catalogue and material tables.
    t->exec("DROP TABLE 流程表");

    // The missing table is reported by the return value, not by an exception reaching the caller,
    // and no transaction may stay open afterwards.
    QVERIFY(!admin::SeedDatabase(t.db()));
    QVERIFY(!t->inTransaction());
    QVERIFY(!admin::SystemTablesSeeded(t.db()));
    // These tables come before the failing one, so zero rows here means that their inserts were
    // rolled back with it.
    for (const QString& table : QStringList{"系统功能表", "材料品名表", "材料规格表"})
        QCOMPARE(count(t.db(), QString("SELECT COUNT(*) FROM %1").arg(table)), 0);
    QCOMPARE(count(t.db(), "SELECT COUNT(*) FROM 综合项目表"), 1);

    // A catalogue that cannot be read counts as not seeded.
    t->exec("DROP TABLE 系统功能表");
    QVERIFY(!admin::SystemTablesSeeded(t.db()));
}

QUARROW_TEST(SeedingTest)
#include "seeding_test.moc"
