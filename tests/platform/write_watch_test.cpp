/*
 * Feeds SQL text to platform::writtenColumns and compares the writes it reports, flattened into
 * one string, with the expected string of each data row. The statements are only parsed as text
 * here; no database is opened, so the tables they name need not exist.
 */
#include "platform/db/write_watch.h"

#include "test_registry.h"

#include <QTest>

// What a statement writes, as the watch over the accounts sees it: a table
// missed, or a column of a SET list missed, is a write no test catches.
class WriteWatchTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writtenColumnsOfAStatement_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("written");   // "table:col,col;table:" in statement order
        QTest::newRow("insert") << QStringLiteral("INSERT INTO 材料入库表(编号, 金额) VALUES (?, ?)") << QStringLiteral("材料入库表:");
        // Keywords in lower case count too, and 旧表, which is only read, must not be listed.
        QTest::newRow("insert select") << QStringLiteral("insert into 材料入库表 (编号) SELECT 编号 FROM 旧表")
                                       << QStringLiteral("材料入库表:");
        QTest::newRow("delete") << QStringLiteral("DELETE FROM 供应商帐目明细 WHERE 工资编号 = ?")
                                << QStringLiteral("供应商帐目明细:");
        // Neither the commas inside the quoted text and COALESCE nor the subquery's own FROM and
        // WHERE may end an assignment or the SET list: 结算日期, which follows them all, must still be
        // found.
        QTest::newRow("update, values with commas and subqueries")
            << QStringLiteral("UPDATE 材料入库表 SET 付款标志 = COALESCE(?, '未付, 已付'), 金额 = (SELECT SUM(x.金额) FROM "
                              "行表 x WHERE x.编号 = 材料入库表.编号), 结算日期 = CASE WHEN ? THEN 1 ELSE 2 END WHERE 编号 = ?")
            << QStringLiteral("材料入库表:付款标志,金额,结算日期");
        // The alias s is reported as the real table name, and the column loses its "s." prefix.
        QTest::newRow("update with alias and qualified column")
            << QStringLiteral("UPDATE 原材料供应商 AS s SET s.类别 = ? WHERE s.编号 = ?") << QStringLiteral("原材料供应商:类别");
        QTest::newRow("update, tuple") << QStringLiteral("UPDATE 原材料供应商 SET (类别, 付款限额) = (?, ?)")
                                       << QStringLiteral("原材料供应商:类别,付款限额");
        QTest::newRow("update from") << QStringLiteral("WITH v(行编号, 新数量) AS (VALUES (?, ?)) UPDATE 库存表 SET 数量 = v.新数量 "
                                                       "FROM v WHERE 库存表.行编号 = v.行编号")
                                     << QStringLiteral("库存表:数量");
        // Two writes to one table stay two entries, the one inside the WITH first; they are not
        // merged.
        QTest::newRow("delete then insert")
            << QStringLiteral("WITH 旧行 AS (DELETE FROM 资金流水表 WHERE 单据编号 = ? RETURNING 1) INSERT INTO 资金流水表(单据编号) "
                              "SELECT ?")
            << QStringLiteral("资金流水表:;资金流水表:");
        QTest::newRow("quoted names") << QStringLiteral("UPDATE \"原材料供应商\" SET \"付款限额\" = 1")
                                      << QStringLiteral("原材料供应商:付款限额");
        // An upsert is expected as a plain insert: 值, set after DO UPDATE, is not listed.
        QTest::newRow("upsert") << QStringLiteral("INSERT INTO 设置表(键, 值) VALUES (?, ?) ON CONFLICT (键) DO UPDATE SET 值 = "
                                                  "excluded.值")
                                << QStringLiteral("设置表:");
        // UPDATE here only locks rows, so no write is expected.
        QTest::newRow("select for update") << QStringLiteral("SELECT 1 FROM 合同表 WHERE 编号 = ? FOR UPDATE") << QString();
        QTest::newRow("text that reads like a write")
            << QStringLiteral("SELECT 'UPDATE 合同表 SET 金额 = 1' FROM 合同表 -- DELETE FROM 合同表") << QString();
    }
    void writtenColumnsOfAStatement()
    {
        QFETCH(QString, sql);
        QFETCH(QString, written);
        QStringList found;
        // The colon is added even without columns, so an insert gives "材料入库表:", while a statement
        // that writes nothing gives an empty string, which equals the null QString() of its row.
        for (const platform::WrittenColumns& w : platform::writtenColumns(sql))
            found << w.table + u':' + w.columns.join(u',');
        QCOMPARE(found.join(u';'), written);
    }
};

QUARROW_TEST(WriteWatchTest)
#include "write_watch_test.moc"
