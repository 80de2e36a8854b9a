/*
 * Checks the shared query helpers and the functions that fill combo and list boxes from SQL. The
 * helpers answer a failing statement with a plain value, such as empty text, 0 or false, instead
 * of throwing, so the tables list failure beside no row and NULL. The fillers are also tested for
 * what may happen around them: events arriving in mid-fill, the widget deleted, a read that works
 * only later. The last two tests cut the connection and check that it is reopened, except inside a
 * transaction. Every test opens its own TestDb.
 */
#include "common/db_routines.h"
#include "ui/fill_from_sql.h"
#include "test_db.h"
#include "test_registry.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QDate>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPointer>
#include <QTest>
#include <QThread>

using platform::Backend;
using platform::Db;
using platform::DbError;
using platform::Transaction;

namespace {

// A statement whose rows hold `values` (SQL literals) in order in the first
// field; no value gives a statement without rows.
QString rowsOf(const QStringList& values)
{
    // WHERE 1 = 0 keeps the column but yields no row, so the statement succeeds and is merely
    // empty.
    if (values.isEmpty())
        return QStringLiteral("SELECT 1 AS v WHERE 1 = 0");
    QStringList selects;
    // Numbers the values in a column k, as UNION ALL alone promises no order. For 'a' and 'b' this
    // gives SELECT 0 AS k, 'a' AS v and SELECT 1 AS k, 'b' AS v, joined and then sorted by k.
    for (int i = 0; i < values.size(); ++i)
        selects << QStringLiteral("SELECT %1 AS k, %2 AS v").arg(i).arg(values.at(i));
    return QStringLiteral("SELECT v FROM (%1) t ORDER BY k").arg(selects.join(QStringLiteral(" UNION ALL ")));
}

// The cast gives the NULL a type, so that it fits the other numbers in a UNION on PostgreSQL.
const QString kNullNumber = QStringLiteral("CAST(NULL AS DOUBLE PRECISION)");
// Fails on both backends because the table does not exist.
const QString kFailing = QStringLiteral("SELECT 名称 FROM 没有这张表");

QStringList comboItems(const QComboBox& combo)
{
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items << combo.itemText(i);
    return items;
}

QStringList listItems(const QListWidget& list)
{
    QStringList items;
    for (int i = 0; i < list.count(); ++i)
        items << list.item(i)->text();
    return items;
}

// Takes the connection away under the program's feet: on PostgreSQL another
// session ends its server process, as an administrator or a dropped network
// would; SQLite has no server, so the handle itself is closed.
void dropConnection(TestDb& t)
{
    // Closing the handle leaves the database itself in place, so a reopened connection finds the
    // committed rows.
    if (TestDb::backend() == Backend::SQLite) {
        t->connection().close();
        return;
    }
    // Asked on the connection that is to die, since the function names the process serving whoever
    // calls it.
    const QVariant pid = t->scalar(QStringLiteral("SELECT pg_backend_pid()"));
    // A second session does the ending and stays usable to watch the first one disappear.
    auto killer = t.connect();
    QVERIFY(killer->scalar(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid}).toBool());
    QElapsedTimer waited;
    waited.start();
    // pg_terminate_backend only reports that the signal was sent. Waiting until the process has
    // left pg_stat_activity makes sure the next statement really meets a dead connection; after
    // ten seconds the test gives up.
    while (killer->scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ?"), {pid}).toInt() > 0) {
        QVERIFY2(waited.elapsed() < 10000, "the server process did not end");
        QThread::msleep(20);
    }
}

} // namespace

class DbRoutinesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void singleValueReaders_data();
    void singleValueReaders();
    void queryTextKeepsTheValuesType();
    void queryScalar_data();
    void queryScalar();
    void sumOfFourFields_data();
    void sumOfFourFields();
    void recordTests_data();
    void recordTests();
    void execSqlTellsWhetherATableExists();

    void fillersSkipNullFirstFields();
    void itemsShowValuesAlikeOnBothBackends();
    void fillComboTwoFields();
    void fillComboFromSqlFound_data();
    void fillComboFromSqlFound();
    void failingFillersAddNothing();
    void failedFillIsReadAgainWhenTheComboIsUsed();
    void eventsRunningDuringAFillMayUseTheConnection();
    void fillStopsWhenTheComboGoesAway();

    void keepAliveReopensADroppedConnection();
    void keepAliveNeverReopensInsideATransaction();
};

void DbRoutinesTest::singleValueReaders_data()
{
    // One statement is read by two helpers: first is what QueryText must give, last what
    // QueryLastRowText must give.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");

    QTest::newRow("no row") << rowsOf({}) << "" << "";
    QTest::newRow("one value") << rowsOf({"'a'"}) << "a" << "a";
    // The last row counts even when it is NULL: the answer is empty, not the 'a' before it.
    QTest::newRow("value then NULL") << rowsOf({"'a'", "CAST(NULL AS TEXT)"}) << "a" << "";
    QTest::newRow("NULL then value") << rowsOf({"CAST(NULL AS TEXT)", "'b'"}) << "" << "b";
    QTest::newRow("three values") << rowsOf({"'a'", "'b'", "'c'"}) << "a" << "c";
    QTest::newRow("failing statement") << kFailing << "" << "";
}

void DbRoutinesTest::singleValueReaders()
{
    QFETCH(QString, sql);
    QFETCH(QString, first);
    QFETCH(QString, last);
    TestDb t;
    const QVariant text = common::QueryText(t.db(), sql);
    const QVariant lastText = common::QueryLastRowText(t.db(), sql);
    QCOMPARE(text.toString(), first);
    QCOMPARE(lastText.toString(), last);
    // The failure value is text, so callers may compare it with "" safely.
    if (first.isEmpty())
        QCOMPARE(text.typeId(), QMetaType::QString);
    // Checked only where emptiness is expected; a found value may keep its own type, as the next
    // test shows.
    if (last.isEmpty())
        QCOMPARE(lastText.typeId(), QMetaType::QString);
}

void DbRoutinesTest::queryTextKeepsTheValuesType()
{
    TestDb t;
    t->exec(QStringLiteral("INSERT INTO 库房信息表(编号, 名称) VALUES (?, ?)"), {12, QStringLiteral("一号库")});
    const QVariant number = common::QueryText(t.db(), QStringLiteral("SELECT 编号 FROM 库房信息表 WHERE 名称 = ?"),
                                              {QStringLiteral("一号库")});
    QVERIFY2(number.typeId() != QMetaType::QString, number.typeName());
    QCOMPARE(number.toInt(), 12);
}

void DbRoutinesTest::queryScalar_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<double>("expected");

    // The helper walks through the rows and the last number wins, so 9 is neither a sum nor the
    // first value.
    QTest::newRow("last of 5, 7, 9") << rowsOf({"5", "7", "9"}) << 9.0;
    QTest::newRow("no row") << rowsOf({}) << 0.0;
    QTest::newRow("only NULL") << rowsOf({kNullNumber}) << 0.0;
    // The walk ends at the NULL with the 5 read so far; the 9 behind it is not reached.
    QTest::newRow("NULL second stops the walk")
        << rowsOf({"CAST(5 AS DOUBLE PRECISION)", kNullNumber, "CAST(9 AS DOUBLE PRECISION)"}) << 5.0;
    // '2.5' is text but reads as a number, 'abc' does not and ends the walk, so '9' is not reached
    // either.
    QTest::newRow("numeric text counts, other text stops") << rowsOf({"'2.5'", "'abc'", "'9'"}) << 2.5;
    QTest::newRow("failing statement") << kFailing << 0.0;
}

void DbRoutinesTest::queryScalar()
{
    QFETCH(QString, sql);
    QFETCH(double, expected);
    TestDb t;
    QCOMPARE(common::QueryScalar(t.db(), sql), expected);
}

void DbRoutinesTest::sumOfFourFields_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariant>("expected");

    const QString fourFields = QStringLiteral(
        "SELECT 材料费预算, 人工费预算, 机械费预算, 其它费预算 FROM 工地名称 WHERE 工地名称 = ?");
    // The NULL counts as nothing: 1 + 2.5 + 3 = 6.5.
    QTest::newRow("1, NULL, 2.5, 3") << fourFields << QVariant(6.5);
    // Without a row there is no sum, which is told by empty text and not by 0.
    QTest::newRow("no row") << fourFields + QStringLiteral(" AND 1 = 0") << QVariant(QString());
    // Here a row exists, so four NULLs add up to the number 0.0. The insert in the test leaves
    // this column out.
    QTest::newRow("all NULL") << QStringLiteral("SELECT 预算金额, 预算金额, 预算金额, 预算金额 FROM 工地名称 "
                                                "WHERE 工地名称 = ?")
                              << QVariant(0.0);
    // Too few fields is treated like a failure, with empty text and no partial sum.
    QTest::newRow("fewer than four fields")
        << QStringLiteral("SELECT 材料费预算 FROM 工地名称 WHERE 工地名称 = ?") << QVariant(QString());
    QTest::newRow("failing statement") << QStringLiteral("SELECT a, b, c, d FROM 没有这张表 WHERE x = ?")
                                       << QVariant(QString());
}

void DbRoutinesTest::sumOfFourFields()
{
    QFETCH(QString, sql);
    QFETCH(QVariant, expected);
    TestDb t;
    t->exec(QStringLiteral("INSERT INTO 工地名称(工地编号, 工地名称, 材料费预算, 人工费预算, 机械费预算, 其它费预算) "
                           "VALUES (1, ?, ?, NULL, ?, ?)"),
            {QStringLiteral("一号工地"), 1.0, 2.5, 3.0});
    const QVariant sum = common::QuerySumOfFourFields(t.db(), sql, {QStringLiteral("一号工地")});
    // Compares the type as well, because empty text means no sum while 0.0 is a sum.
    QCOMPARE(sum.typeId(), expected.typeId());
    QCOMPARE(sum, expected);
}

void DbRoutinesTest::recordTests_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("expected");

    QTest::newRow("a row") << QStringLiteral("SELECT 名称 FROM 库房信息表 WHERE 名称 = ?") << true;
    // The question is whether a row exists; what its field holds does not matter.
    QTest::newRow("a row with a NULL field")
        << QStringLiteral("SELECT CAST(NULL AS TEXT) FROM 库房信息表 WHERE 名称 = ?") << true;
    QTest::newRow("no row") << QStringLiteral("SELECT 名称 FROM 库房信息表 WHERE 名称 = ? AND 1 = 0") << false;
    QTest::newRow("failing statement") << QStringLiteral("SELECT 名称 FROM 没有这张表 WHERE 名称 = ?") << false;
}

void DbRoutinesTest::recordTests()
{
    QFETCH(QString, sql);
    QFETCH(bool, expected);
    TestDb t;
    // The apostrophe would end an SQL literal early if the name were pasted into the statement. It
    // works because the value is bound as a parameter.
    t->exec(QStringLiteral("INSERT INTO 库房信息表(编号, 名称) VALUES (1, ?)"), {QStringLiteral("O'Brien 库")});
    const QVariantList params = {QStringLiteral("O'Brien 库")};
    // Both helpers must give the same answer in every row of the table.
    QCOMPARE(common::RecordExists(t.db(), sql, params), expected);
    QCOMPARE(common::RecordFound(t.db(), sql, params), expected);
}

void DbRoutinesTest::execSqlTellsWhetherATableExists()
{
    TestDb t;
    // The table exists but holds no rows at this point: true means that the statement ran, not
    // that it found something.
    QVERIFY(common::ExecSql(t.db(), QStringLiteral("SELECT * FROM 库房信息表")));
    QVERIFY(!common::ExecSql(t.db(), QStringLiteral("SELECT * FROM 没有这张表")));
    // A failed probe leaves the connection usable for the next statement.
    QVERIFY(common::RecordExists(t.db(), QStringLiteral("SELECT 1")));
}

void DbRoutinesTest::fillersSkipNullFirstFields()
{
    TestDb t;
    // The order 'b' before 'a' shows that items keep the statement's order and are not sorted by
    // the filler.
    const QString sql = rowsOf({"'b'", "CAST(NULL AS TEXT)", "'a'"});

    QComboBox combo;
    combo.addItem(QStringLiteral("旧"));
    // Filling first removes what the combo held, so the old item is gone; the Add functions below
    // append to it.
    common::FillComboFromSql(t.db(), sql, {}, combo);
    QCOMPARE(comboItems(combo), QStringList({"b", "a"}));

    common::AddComboItemsFromSql(t.db(), sql, {}, combo);
    QCOMPARE(comboItems(combo), QStringList({"b", "a", "b", "a"}));

    QListWidget list;
    list.addItem(QStringLiteral("旧"));
    common::AddListBoxItemsFromSql(t.db(), sql, {}, list);
    QCOMPARE(listItems(list), QStringList({"旧", "b", "a"}));
}

// The list was read while the database could not answer: it stays empty,
// and the user coming to it once it answers finds it filled, his typing kept.
void DbRoutinesTest::failedFillIsReadAgainWhenTheComboIsUsed()
{
    TestDb t;
    // The read fails until the table is there, as it fails while the server is away.
    const QString sql = QStringLiteral("SELECT 名称 FROM 稍后的表 ORDER BY 名称 DESC");
    QComboBox combo;
    combo.setEditable(true);
    // Besides leaving the combo empty, the failed read has to be remembered with its statement, so
    // that a later focus can repeat it.
    common::FillComboFromSql(t.db(), sql, {}, combo);
    QCOMPARE(combo.count(), 0);
    QFocusEvent focus(QEvent::FocusIn);
    // Sent directly, as the combo is not shown and would get no focus of its own. The table is
    // still missing, so this retry fails too and must not use up the later one.
    QApplication::sendEvent(&combo, &focus);
    QCOMPARE(combo.count(), 0);
    t->exec(QStringLiteral("CREATE TABLE 稍后的表 (名称 VARCHAR(10))"));
    t->exec(QStringLiteral("INSERT INTO 稍后的表(名称) VALUES ('a'), ('b')"));
    // Typed before the list arrives. The descending order puts b first, so a fill that selected
    // its first item would show b here instead of a.
    combo.setEditText(QStringLiteral("a"));
    QApplication::sendEvent(&combo, &focus);
    QCOMPARE(comboItems(combo), QStringList({"b", "a"}));
    QCOMPARE(combo.currentText(), QStringLiteral("a"));
    // Read once: a later visit sends nothing.
    const qint64 sent = t->statementCount();
    QApplication::sendEvent(&combo, &focus);
    // An unchanged statement count proves that the successful read ended the retrying.
    QCOMPARE(t->statementCount(), sent);
}

void DbRoutinesTest::itemsShowValuesAlikeOnBothBackends()
{
    TestDb t;
    // 0.1 + 0.2 is 0.30000000000000004 as a double; the item must read 0.3. The 3.0 of the second
    // row must read 3, without a point.
    t->exec(QStringLiteral("INSERT INTO 工地名称(工地编号, 工地名称, 开始日期, 建筑面积) VALUES (?, ?, ?, ?)"),
            {7, QStringLiteral("一号工地"), QDate(2024, 3, 5), 0.1 + 0.2});
    t->exec(QStringLiteral("INSERT INTO 工地名称(工地编号, 工地名称, 开始日期, 建筑面积) VALUES (?, ?, ?, ?)"),
            {8, QStringLiteral("二号工地"), QDate(2024, 12, 31), 3.0});

    QComboBox combo;
    common::FillComboFromSql(t.db(), QStringLiteral("SELECT 开始日期 FROM 工地名称 ORDER BY 工地编号"), {}, combo);
    // A date is shown as year, month and day, with no time behind it, whichever backend delivers
    // it.
    QCOMPARE(comboItems(combo), QStringList({"2024-03-05", "2024-12-31"}));
    common::FillComboFromSql(t.db(), QStringLiteral("SELECT 建筑面积 FROM 工地名称 ORDER BY 工地编号"), {}, combo);
    QCOMPARE(comboItems(combo), QStringList({"0.3", "3"}));
    common::FillComboFromSql(t.db(), QStringLiteral("SELECT 工地编号 FROM 工地名称 ORDER BY 工地编号"), {}, combo);
    QCOMPARE(comboItems(combo), QStringList({"7", "8"}));
}

void DbRoutinesTest::fillComboTwoFields()
{
    TestDb t;
    QComboBox combo;
    combo.addItem(QStringLiteral("旧"));
    common::FillComboTwoFields(t.db(),
                               QStringLiteral("SELECT a, b FROM (SELECT 1 AS k, 'A' AS a, 'B' AS b "
                                              "UNION ALL SELECT 2, 'C', NULL "
                                              "UNION ALL SELECT 3, NULL, 'D') t ORDER BY k"),
                               {}, combo);
    // Two blanks join the fields. A NULL second field leaves "C" with its two blanks, while a NULL
    // first field drops the row.
    QCOMPARE(comboItems(combo), QStringList({"A  B", "C  "}));
}

void DbRoutinesTest::fillComboFromSqlFound_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QStringList>("items");

    QTest::newRow("values") << rowsOf({"'a'", "CAST(NULL AS TEXT)", "'b'"}) << true << QStringList({"a", "b"});
    // found tells whether there were rows, not whether there are items: two NULL rows give true
    // and an empty combo.
    QTest::newRow("only NULLs") << rowsOf({"CAST(NULL AS TEXT)", "CAST(NULL AS TEXT)"}) << true << QStringList();
    QTest::newRow("no row") << rowsOf({}) << false << QStringList();
    QTest::newRow("failing statement") << kFailing << false << QStringList();
}

void DbRoutinesTest::fillComboFromSqlFound()
{
    QFETCH(QString, sql);
    QFETCH(bool, found);
    QFETCH(QStringList, items);
    TestDb t;
    QComboBox combo;
    combo.addItem(QStringLiteral("旧"));
    // The old item is gone in every case, even when the statement fails or has no row.
    QCOMPARE(common::FillComboFromSqlFound(t.db(), sql, {}, combo), found);
    QCOMPARE(comboItems(combo), items);
}

void DbRoutinesTest::failingFillersAddNothing()
{
    TestDb t;
    QComboBox combo;
    combo.addItem(QStringLiteral("旧"));
    common::AddComboItemsFromSql(t.db(), kFailing, {}, combo);
    // Appending leaves earlier items alone when the read fails; the replacing fill below has
    // emptied the combo all the same.
    QCOMPARE(comboItems(combo), QStringList({"旧"}));
    common::FillComboFromSql(t.db(), kFailing, {}, combo);
    QCOMPARE(comboItems(combo), QStringList());

    QListWidget list;
    list.addItem(QStringLiteral("旧"));
    common::AddListBoxItemsFromSql(t.db(), kFailing, {}, list);
    QCOMPARE(listItems(list), QStringList({"旧"}));
}

void DbRoutinesTest::eventsRunningDuringAFillMayUseTheConnection()
{
    TestDb t;
    t->exec(QStringLiteral("INSERT INTO 库房信息表(编号, 名称) VALUES (1, ?), (2, ?), (3, ?)"),
            {QStringLiteral("一号库"), QStringLiteral("二号库"), QStringLiteral("三号库")});
    QComboBox combo;
    // A handler that runs in the middle of the fill (a timer, a click) and
    // queries the same connection must neither fail nor cut the fill short.
    QStringList seenByHandler;
    QObject context;
    // Queued, so it waits for an event loop. Nothing in this test runs one, so the handler can
    // only be called from inside the fill.
    QMetaObject::invokeMethod(
        &context,
        [&] {
            seenByHandler << common::QueryText(t.db(), QStringLiteral("SELECT 名称 FROM 库房信息表 WHERE 编号 = ?"), {3})
                                 .toString();
        },
        Qt::QueuedConnection);
    common::FillComboFromSql(t.db(), QStringLiteral("SELECT 名称 FROM 库房信息表 ORDER BY 编号"), {}, combo);
    // One entry shows that the handler ran during the fill and got its own answer on the shared
    // connection.
    QCOMPARE(seenByHandler, QStringList({"三号库"}));
    // The rows are all there and in order, so the handler's query did not disturb the one being
    // read.
    QCOMPARE(comboItems(combo), QStringList({"一号库", "二号库", "三号库"}));
}

void DbRoutinesTest::fillStopsWhenTheComboGoesAway()
{
    TestDb t;
    // QPointer turns null when the object is deleted, so the test can ask about the combo without
    // touching freed memory.
    QPointer<QComboBox> combo = new QComboBox;
    QObject context;
    // The window closes while its list fills.
    QMetaObject::invokeMethod(&context, [&] { delete combo.data(); }, Qt::QueuedConnection);
    // The filler holds a plain reference, which is dead once the queued delete has run. It has to
    // notice this before adding the next item.
    common::AddComboItemsFromSql(t.db(), rowsOf({"'a'", "'b'", "'c'"}), {}, *combo);
    // No events run between the fill and this line, so a null pointer means that the deletion
    // happened during the fill.
    QVERIFY(combo.isNull());
}

void DbRoutinesTest::keepAliveReopensADroppedConnection()
{
    TestDb t;
    // Written outside a transaction, so the row is committed and must be found again through the
    // new connection.
    t->exec(QStringLiteral("INSERT INTO 库房信息表(编号, 名称) VALUES (1, ?)"), {QStringLiteral("一号库")});
    dropConnection(t);
    // A failed QVERIFY returns only from dropConnection, not from here. Without this check the
    // test would go on with a connection that was never dropped.
    if (QTest::currentTestFailed())
        return;

    // The read itself notices the lost connection, reopens it and still delivers its value; the
    // caller does nothing special.
    QCOMPARE(common::QueryText(t.db(), QStringLiteral("SELECT 名称 FROM 库房信息表 WHERE 编号 = ?"), {1}).toString(),
             QStringLiteral("一号库"));
    QVERIFY(t->isOpen());
    QVERIFY(common::EnsureConnection(t.db()));
}

void DbRoutinesTest::keepAliveNeverReopensInsideATransaction()
{
    TestDb t;
    // Committed before the transaction begins: the one row that must survive.
    t->exec(QStringLiteral("INSERT INTO 库房信息表(编号, 名称) VALUES (1, ?)"), {QStringLiteral("一号库")});
    {
        Transaction tx(t.db());
        // Written inside the transaction and not committed, so it is lost with the connection.
        t->exec(QStringLiteral("INSERT INTO 库房信息表(编号, 名称) VALUES (2, ?)"), {QStringLiteral("二号库")});
        dropConnection(t);
        if (QTest::currentTestFailed())
            return;
        // A reopened connection would run the rest of the save outside any
        // transaction, committing half of it.
        QCOMPARE(common::QueryText(t.db(), QStringLiteral("SELECT 名称 FROM 库房信息表 WHERE 编号 = ?"), {1}).toString(),
                 QString());
        // Refuses to reopen while the transaction is open, although the connection is gone.
        QVERIFY(!common::EnsureConnection(t.db()));
        // The transaction still counts as open after the drop. That is what keeps every later
        // statement of the same save from starting on a new connection.
        QVERIFY(t->inTransaction());
        // The commit has to fail loudly, or the caller would take the lost save for a stored one.
        QVERIFY_THROWS_EXCEPTION(DbError, tx.commit());
    }
    // Leaving the block destroyed tx, which ended the transaction even though its commit had
    // failed.
    QVERIFY(!t->inTransaction());

    // Once the transaction is over, the next read reopens and finds only what
    // was committed before it.
    QCOMPARE(common::QueryText(t.db(), QStringLiteral("SELECT COUNT(*) FROM 库房信息表")).toInt(), 1);
    // A separate connection confirms the count, so the single row is what the database holds and
    // not just what the reopened session sees.
    auto other = t.connect();
    QCOMPARE(other->scalar(QStringLiteral("SELECT COUNT(*) FROM 库房信息表")).toInt(), 1);
}

QUARROW_TEST(DbRoutinesTest)
#include "db_routines_test.moc"
