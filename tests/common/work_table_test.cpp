/*
 * Checks the work table that one connection builds for a job: made as an empty copy, from a query
 * or from listed columns, then filled, read back and dropped. Each test opens its own TestDb,
 * works on find010001 and reads the outcome back, much of it with plain SQL. Two tests open a
 * second connection on the same TestDb to tell what belongs to one connection from what lies in
 * the database itself.
 */
#include "ui/printing.h"
#include "common/work_table.h"

#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"

#include <QRandomGenerator>
#include <QTest>

#include <bit>
#include <cmath>

using common::WorkColumn;
using common::WorkColumnType;
using common::WorkTable;
using platform::Db;
using platform::DbError;

namespace {

// Several statements below spell this name out, so a change here has to be made in them too.
const QString kName = QStringLiteral("find010001");

// The values bind by position: number, name, arrival date. The rest is fixed; the empty-copy test
// reads the base pay of 150 back.
void addEmployee(Db& db, const QString& number, const QString& name, const QDate& arrival)
{
    db.exec("INSERT INTO 员工表 (编号, 姓名, 工种, 到岗日期, 工资类型, 基本工资, 工地名称) "
            "VALUES (?, ?, '木工', ?, '日工资', 150, '一号工地')",
            {number, name, arrival});
}

// WHERE 1 = 0 matches no row, so the result carries just the column names in table order. A table
// name cannot be bound as a value and goes into the text, so pass names the test itself controls.
QStringList columnsOf(Db& db, const QString& table)
{
    return db.query(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table)).columns();
}

// Reads find010001 as the given connection sees it, which is how two tables of the same name are
// told apart.
QStringList names(Db& db)
{
    QStringList result;
    const platform::Rows rows = db.query("SELECT 姓名 FROM find010001 ORDER BY 编号");
    for (int i = 0; i < rows.size(); ++i)
        result << rows.at(i, 0).toString();
    return result;
}

} // namespace

class WorkTableTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void emptyCopyWithTypedExtraColumns();
    void eachJobReplacesTheTable();
    void explicitColumnsKeepTheWritingOrder();
    void createAsSelectBindsItsValues();
    void insertedRowsComeBackExactlyAndInOrder();
    void invisibleToAnotherConnectionOfTheSameUser();
    void refusedInsideATransaction();
    void neverTouchesARealTableOfTheSameName();
    void refusesNamesThatAreNotPlain();
    void emptyCopyFailureShowsTheStatement();
};

void WorkTableTest::emptyCopyWithTypedExtraColumns()
{
    TestDb t;
    addEmployee(t.db(), "YG001", "张三", QDate(2016, 2, 1));
    WorkTable table(t.db(), kName);
    QVERIFY(!table.exists());
    table.createEmptyCopy("员工表", {{"金额大写", WorkColumnType::Text, 100}, {"份数", WorkColumnType::Integer}});
    QVERIFY(table.exists());
    QCOMPARE(table.rowCount(), 0);
    const QStringList columns = columnsOf(t.db(), kName);
    // The expected count comes from 员工表 itself, so a column added there does not break the test.
    // The extra two must stand last, since mid() takes the final two names.
    QCOMPARE(columns.size(), columnsOf(t.db(), "员工表").size() + 2);
    QCOMPARE(columns.mid(columns.size() - 2), QStringList({"金额大写", "份数"}));

    // The printing window copies the saved lines in and fills its own columns.
    t->exec("INSERT INTO find010001 (编号, 姓名, 基本工资, 金额大写, 份数) SELECT 编号, 姓名, 基本工资, ?, ? FROM 员工表",
            {QString(60, u'壹'), 2});
    const platform::Rows rows = t->query("SELECT 姓名, 基本工资, 金额大写, 份数 FROM find010001");
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.value(0, "基本工资").toDouble(), 150.0);
    QCOMPARE(rows.value(0, "金额大写").toString(), QString(60, u'壹'));
    QCOMPARE(rows.value(0, "份数").toInt(), 2);
}

void WorkTableTest::eachJobReplacesTheTable()
{
    TestDb t;
    addEmployee(t.db(), "YG001", "张三", QDate(2016, 2, 1));
    WorkTable table(t.db(), kName);
    // The same read of each job's table, a value bound (a statement kept
    // prepared): it reads the table as this job made it.
    const auto columnsRead = [&t] { return t->query("SELECT * FROM find010001 WHERE 1 = ?", {1}).columnCount(); };
    table.createAsSelect("SELECT 编号, 姓名 FROM 员工表");
    QCOMPARE(table.rowCount(), 1);
    // Just the two selected columns: a table made from a query gets no 行ID, unlike one made from
    // listed columns.
    QCOMPARE(columnsRead(), 2);
    table.createEmptyCopy("员工表");
    QCOMPARE(table.rowCount(), 0);
    QCOMPARE(columnsRead(), int(columnsOf(t.db(), "员工表").size()));
    table.createWithColumns({{"品名", WorkColumnType::Text, 80}});
    // PostgreSQL folds the ASCII part of an unquoted name.
    QCOMPARE(columnsOf(t.db(), kName).join(',').toLower(), QString("行id,品名"));
    // The first job also had 2 columns, but the wide copy was read in between, so a statement
    // still tied to an older shape would fail one of the three counts.
    QCOMPARE(columnsRead(), 2);
    table.drop();
    QVERIFY(!table.exists());
    table.drop();   // nothing left to drop: no error
}

void WorkTableTest::explicitColumnsKeepTheWritingOrder()
{
    TestDb t;
    WorkTable table(t.db(), kName);
    table.createWithColumns({{"品名", WorkColumnType::Text, 80},
                             {"数量", WorkColumnType::Double},
                             {"日期", WorkColumnType::Date},
                             {"时间", WorkColumnType::Timestamp}});
    for (const char* name : {"水泥", "河沙", "碎石"})
        t->exec("INSERT INTO find010001 (品名, 数量, 日期, 时间) VALUES (?, ?, ?, ?)",
                {QString::fromUtf8(name), 2.5, QDate(2016, 2, 1), QDateTime(QDate(2016, 2, 1), QTime(8, 30))});
    const platform::Rows rows = t->query("SELECT 行ID, 品名, 数量 FROM find010001 ORDER BY 行ID");
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.value(0, "品名").toString(), QString("水泥"));
    QCOMPARE(rows.value(2, "品名").toString(), QString("碎石"));
    QCOMPARE(rows.value(2, "数量").toDouble(), 2.5);
}

// Enough rows for several statements on either backend; values that a
// careless trip through text would change: doubles of every size, quotes,
// backslashes, NULL beside the empty text.
void WorkTableTest::insertedRowsComeBackExactlyAndInOrder()
{
    TestDb t;
    WorkTable table(t.db(), kName);
    const QList<WorkColumn> columns{{"品名", WorkColumnType::Text, 80}, {"数量", WorkColumnType::Double}};
    table.createWithColumns(columns);
    // The texts cover quoting, the empty text and two forms of null: a null QVariant of string
    // type, and a QVariant holding a null QString.
    const QList<QVariant> names{QStringLiteral("O'Neil \\\n \"钢\""), QString(""), QVariant(QMetaType(QMetaType::QString)),
                                QString()};
    // 0.1 + 0.2 is 0.30000000000000004 and needs 17 significant digits to survive as text. The
    // smallest normal and the largest finite double are here too, and a null ends the list.
    QList<QVariant> numbers{0.1 + 0.2, 1.0 / 3, -1e-7, 123456789012.345, 5e300, 0.0, 2.2250738585072014e-308,
                            1.7976931348623157e308, 9007199254740993.0, QVariant(QMetaType(QMetaType::Double))};
    // Doubles of every exponent, as a price divided down or a sum run up gives them.
    QRandomGenerator random(7);
    // The fixed seed repeats the same numbers on each run. generateDouble() + 0.5 lies in [0.5,
    // 1.5), so none is zero, and the exponents run from -60 to 59 because the upper bound is
    // exclusive.
    for (int i = 0; i < 40; ++i)
        numbers << std::ldexp(random.generateDouble() + 0.5, int(random.bounded(-60, 60)));
    std::vector<QVariantList> rows;
    // With 4 names and 50 numbers the pairs repeat after 100 rows. Row 9, for one, pairs the empty
    // text (9 % 4 = 1) with the null number (9 % 50 = 9).
    for (int i = 0; i < 6000; ++i)
        rows.push_back({names.at(i % names.size()), numbers.at(i % numbers.size())});
    table.insertRows(columns, rows);
    const platform::Rows back = t->query("SELECT 品名, 数量 FROM find010001 ORDER BY 行ID");
    QCOMPARE(back.size(), int(rows.size()));
    for (int i = 0; i < back.size(); ++i) {
        const QVariantList& row = rows[size_t(i)];
        // In Qt 6 a QVariant holding a null QString is not null itself, so the text inside is
        // asked too. The text comparison below could not tell, since QString treats null and empty
        // as equal.
        QCOMPARE(back.at(i, 0).isNull(), row.at(0).isNull() || row.at(0).toString().isNull());
        QCOMPARE(back.at(i, 0).toString(), row.at(0).toString());
        QCOMPARE(back.at(i, 1).isNull(), row.at(1).isNull());
        // Bit for bit: QCOMPARE would forgive a last bit lost on the way.
        QCOMPARE(std::bit_cast<quint64>(back.at(i, 1).toDouble()), std::bit_cast<quint64>(row.at(1).toDouble()));
    }
}

// Of the three employees just YG001 meets both conditions: YG002 has another name and YG003
// arrived a day too early. The quote in O'Neil would break the statement if the value were pasted
// in raw.
void WorkTableTest::createAsSelectBindsItsValues()
{
    TestDb t;
    addEmployee(t.db(), "YG001", "O'Neil", QDate(2016, 2, 1));
    addEmployee(t.db(), "YG002", "张三", QDate(2016, 2, 1));
    addEmployee(t.db(), "YG003", "O'Neil", QDate(2015, 12, 31));
    WorkTable table(t.db(), kName);
    // A '?' inside a literal is text, not a value to bind.
    table.createAsSelect("SELECT 编号, 姓名, 到岗日期, '?' AS 标记 FROM 员工表 WHERE 姓名 = ? AND 到岗日期 >= ? "
                         "ORDER BY 编号",
                         {"O'Neil", QDate(2016, 1, 1)});
    const platform::Rows rows = t->query("SELECT 编号, 标记 FROM find010001 ORDER BY 编号");
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.value(0, "编号").toString(), QString("YG001"));
    QCOMPARE(rows.value(0, "标记").toString(), QString("?"));
}

void WorkTableTest::invisibleToAnotherConnectionOfTheSameUser()
{
    TestDb t;
    addEmployee(t.db(), "YG001", "张三", QDate(2016, 2, 1));
    addEmployee(t.db(), "YG002", "李四", QDate(2016, 2, 2));
    WorkTable mine(t.db(), kName);
    mine.createAsSelect("SELECT * FROM 员工表 WHERE 编号 = ?", {"YG001"});

    // The same user on a second workstation.
    auto other = t.connect();
    WorkTable theirs(*other, kName);
    QVERIFY(!theirs.exists());
    QVERIFY_THROWS_EXCEPTION(DbError, other->query("SELECT * FROM find010001"));
    theirs.createAsSelect("SELECT * FROM 员工表 WHERE 编号 = ?", {"YG002"});

    // The second table was made after the first under the same name, so finding 张三 here shows it
    // replaced nothing on this connection.
    QCOMPARE(names(t.db()), QStringList({"张三"}));
    QCOMPARE(names(*other), QStringList({"李四"}));
}

void WorkTableTest::refusedInsideATransaction()
{
    TestDb t;
    WorkTable table(t.db(), kName);
    {
        // The inner braces end the transaction object's life before exists() is asked, and the
        // commit follows both refusals.
        platform::Transaction transaction(t.db());
        QVERIFY_THROWS_EXCEPTION(DbError, table.createEmptyCopy("员工表"));
        QVERIFY_THROWS_EXCEPTION(DbError, table.createAsSelect("SELECT * FROM 员工表"));
        transaction.commit();
    }
    QVERIFY(!table.exists());
}

void WorkTableTest::neverTouchesARealTableOfTheSameName()
{
    TestDb t;
    // A table of that name in the database itself, as an older version left it.
    t->exec("CREATE TABLE find010001 (旧列 VARCHAR(10))");
    t->exec("INSERT INTO find010001 (旧列) VALUES ('old')");
    WorkTable table(t.db(), kName);
    // No work table exists yet but the real one does, so an unqualified DROP TABLE would remove it
    // here.
    table.drop();
    table.createEmptyCopy("员工表");
    table.drop();
    auto other = t.connect();
    // Read through a connection that made no work table, so the name can mean just the table in
    // the database itself.
    QCOMPARE(other->scalar("SELECT 旧列 FROM find010001").toString(), QString("old"));
}

void WorkTableTest::refusesNamesThatAreNotPlain()
{
    TestDb t;
    // The constructor itself refuses, before any method could put the name into a statement. The
    // source table and the column names are checked when the table is created.
    QVERIFY_THROWS_EXCEPTION(DbError, WorkTable(t.db(), "find1; DROP TABLE 员工表"));
    WorkTable table(t.db(), kName);
    QVERIFY_THROWS_EXCEPTION(DbError, table.createEmptyCopy("员工表 WHERE 1=1 --"));
    QVERIFY_THROWS_EXCEPTION(DbError, table.createWithColumns({{"a b", WorkColumnType::Text, 10}}));
}

void WorkTableTest::emptyCopyFailureShowsTheStatement()
{
    TestDb t;
    ScriptedPrompter prompter;
    QVERIFY(common::CreateEmptyCopyTable(t.db(), prompter, kName, "员工表"));
    // The message has to be queued before the call that raises it. CreateEmptyCopyTable reports a
    // failed copy through the prompter and returns false, where the WorkTable methods tested above
    // throw.
    prompter.expectInform("CREATE TEMP TABLE find010001 AS SELECT s.* FROM 不存在的表");
    QVERIFY(!common::CreateEmptyCopyTable(t.db(), prompter, kName, "不存在的表"));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    // The old work table went before the copy failed.
    QVERIFY(!WorkTable(t.db(), kName).exists());
    common::DropTempTable(t.db(), kName);   // nothing there: silent
}

QUARROW_TEST(WorkTableTest)
#include "work_table_test.moc"
