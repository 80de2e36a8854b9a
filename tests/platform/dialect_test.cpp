#include "test_db.h"
#include "test_registry.h"

#include "platform/db/sql_dialect.h"

#include <QTest>
#include <QThread>
#include <atomic>
#include <thread>

using platform::Db;
using platform::DbError;
using platform::SqlDialect;
using platform::Transaction;

namespace {

enum class LockKind { Row, Document, Number };

const SqlDialect& dialect()
{
    return platform::dialectFor(TestDb::backend());
}

// Store names that code-point order and a language's order put apart, a
// permanent table `work` and this connection's temporary table of that name.
void fillFixture(Db& db)
{
    const QStringList names = {"a", "B", "_", "钢"};
    for (int i = 0; i < names.size(); ++i)
        db.exec("INSERT INTO 库房信息表(编号, 名称) VALUES (?, ?)", {i + 1, names.at(i)});
    db.exec("CREATE TABLE work (名称 VARCHAR(10))");
    db.exec("INSERT INTO work(名称) VALUES (?)", {"常设"});
    db.exec("CREATE TEMP TABLE work (名称 VARCHAR(10))");
    db.exec("INSERT INTO work(名称) VALUES (?)", {"临时"});
}

void takeLock(Db& db, LockKind kind)
{
    switch (kind) {
    case LockKind::Row:
        db.lockRow("部门表", "GroupID", "01");
        return;
    case LockKind::Document:
        db.lockDocument("材料入库表", "RK2612160001");
        return;
    case LockKind::Number:
        db.lockNumber(4242);
        return;
    }
}

} // namespace

Q_DECLARE_METATYPE(LockKind)

class DialectTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void statementsRun_data();
    void statementsRun();
    void secondWriterWaitsForTheFirst_data();
    void secondWriterWaitsForTheFirst();
    void tempTableBelongsToItsConnection();
    void identityNumbersAreNeverReused();
    void createAsSelectTakesValuesOnlyWhereSaid();
    void connectionProbeAndClock();
    void statementHeadIsItsFirstWord_data();
    void statementHeadIsItsFirstWord();
};

// Each piece of SQL the dialect gives, run inside a write as the stores run it.
void DialectTest::statementsRun_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("params");
    QTest::addColumn<QStringList>("expected");

    const SqlDialect& d = dialect();
    QTest::newRow("for update clause") << "SELECT 名称 FROM 库房信息表 WHERE 编号 = ?" + d.forUpdateClause()
                                       << QVariantList{2} << QStringList{"B"};
    QTest::newRow("for update clause after ORDER BY")
        << "SELECT 名称 FROM 库房信息表 WHERE 编号 IN (?, ?) ORDER BY 编号" + d.forUpdateClause()
        << QVariantList{1, 3} << QStringList{"a", "_"};
    QTest::newRow("code point order") << "SELECT 名称 FROM 库房信息表 ORDER BY 名称" + d.codePointCollation()
                                      << QVariantList{} << QStringList{"B", "_", "a", "钢"};
    // The qualified name reaches the temporary table, never the permanent one.
    QTest::newRow("temp schema") << "SELECT 名称 FROM " + d.tempSchema() + ".work" << QVariantList{}
                                 << QStringList{"临时"};
}

void DialectTest::statementsRun()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, params);
    QFETCH(QStringList, expected);
    TestDb t;
    fillFixture(t.db());
    Transaction tx(t.db());
    QCOMPARE(t->query(sql, params).texts(), expected);
    t->exec("UPDATE 库房信息表 SET 名称 = ? WHERE 编号 = ?", {"b", 2});
    tx.commit();
    QCOMPARE(t->scalar("SELECT 名称 FROM 库房信息表 WHERE 编号 = ?", {2}).toString(), QString("b"));
}

void DialectTest::secondWriterWaitsForTheFirst_data()
{
    QTest::addColumn<LockKind>("kind");
    QTest::newRow("row") << LockKind::Row;
    QTest::newRow("document") << LockKind::Document;
    QTest::newRow("number") << LockKind::Number;
}

// Whether the lock is a row lock, an advisory lock or the one write lock
// taken at BEGIN, a second writer that takes the same lock reads what the
// first one committed, never what was there before.
void DialectTest::secondWriterWaitsForTheFirst()
{
    QFETCH(LockKind, kind);
    TestDb t;
    t->exec("INSERT INTO 部门表(GroupID, GroupName) VALUES (?, ?)", {"01", "工程部"});

    Transaction tx(t.db());
    takeLock(t.db(), kind);

    std::atomic<bool> ready{false};
    QString seenBySecond;
    QString secondError;
    std::thread second([&] {
        try {
            auto db = t.connect();
            ready = true;
            Transaction tx2(*db);
            takeLock(*db, kind);
            seenBySecond = db->scalar("SELECT GroupName FROM 部门表 WHERE GroupID = ?", {"01"}).toString();
            tx2.commit();
        } catch (const DbError& e) {
            ready = true;
            secondError = e.text();
        }
    });
    while (!ready)
        QThread::msleep(5);
    // Time for the second writer to reach the lock; if it were not held, the
    // second would read the old name.
    QThread::msleep(300);
    t->exec("UPDATE 部门表 SET GroupName = ? WHERE GroupID = ?", {"工程一部", "01"});
    tx.commit();
    second.join();

    QCOMPARE(secondError, QString());
    QCOMPARE(seenBySecond, QString("工程一部"));
}

void DialectTest::tempTableBelongsToItsConnection()
{
    TestDb t;
    fillFixture(t.db());
    auto other = t.connect();
    const SqlDialect& d = t->dialect();

    QVERIFY(d.tempTableExists(t.db(), "work"));
    QVERIFY(d.tableExists(*other, "work"));
    QVERIFY2(!d.tempTableExists(*other, "work"), "the permanent table was taken for a temporary one");

    other->exec("CREATE TEMP TABLE scratch (名称 VARCHAR(10))");
    QVERIFY(d.tempTableExists(*other, "scratch"));
    QVERIFY(!d.tempTableExists(t.db(), "scratch"));
    QVERIFY(!d.tableExists(t.db(), "scratch"));

    t->exec("DROP TABLE " + d.tempSchema() + ".work");
    QVERIFY(!d.tempTableExists(t.db(), "work"));
    QCOMPARE(t->query("SELECT 名称 FROM work").texts(), QStringList{"常设"});
}

// A hidden identity keeps a stable order: a deleted last row's number is not
// handed out again.
void DialectTest::identityNumbersAreNeverReused()
{
    TestDb t;
    t->execScript("CREATE TEMP TABLE numbered (行ID @IDENTITY@, 名称 VARCHAR(10))");
    t->exec("INSERT INTO numbered(名称) VALUES (?)", {"一"});
    t->exec("INSERT INTO numbered(名称) VALUES (?)", {"二"});
    t->exec("DELETE FROM numbered WHERE 名称 = ?", {"二"});
    t->exec("INSERT INTO numbered(名称) VALUES (?)", {"三"});
    QCOMPARE(t->query("SELECT 行ID FROM numbered ORDER BY 行ID").texts(), (QStringList{"1", "3"}));
}

void DialectTest::createAsSelectTakesValuesOnlyWhereSaid()
{
    TestDb t;
    bool created = true;
    try {
        t->exec("CREATE TEMP TABLE valued AS SELECT CAST(? AS INTEGER) AS 数量", {7});
    } catch (const DbError&) {
        created = false;
    }
    QCOMPARE(created, t->dialect().bindsValuesInCreateAsSelect());
    if (created)
        QCOMPARE(t->scalar("SELECT 数量 FROM valued").toInt(), 7);
}

void DialectTest::connectionProbeAndClock()
{
    TestDb t;
    const SqlDialect& d = t->dialect();
    QVERIFY(!t->scalar(d.versionProbe()).toString().isEmpty());
    // The server runs on this machine: its clock is read, and close.
    const std::optional<qint64> offset = d.serverClockOffsetMs(t.db());
    QVERIFY(offset.has_value());
    QVERIFY2(qAbs(*offset) < 60 * 1000, qPrintable(QString::number(*offset)));
}

// What the connection asks of every statement it sends (is it a SELECT it
// may send again after a reconnect, a COMMIT answered at once): the first
// word, however the statement was laid out.
void DialectTest::statementHeadIsItsFirstWord_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("head");
    QTest::newRow("one line") << "select 1 from t" << "SELECT";
    QTest::newRow("laid out over lines") << "\n    SELECT\n        a, b\n    FROM t" << "SELECT";
    QTest::newRow("a word alone") << "COMMIT" << "COMMIT";
    QTest::newRow("nothing") << "  " << "";
}

void DialectTest::statementHeadIsItsFirstWord()
{
    QFETCH(QString, sql);
    QFETCH(QString, head);
    QCOMPARE(platform::statementHead(sql), head);
}

QUARROW_TEST(DialectTest)
#include "dialect_test.moc"
