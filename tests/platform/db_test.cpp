#include "pg_proxy.h"
#include "platform/db/connection_failure.h"
#include "platform/db/server_session.h"
#include "test_db.h"
#include "test_registry.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <functional>
#include <optional>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using platform::Backend;
using platform::Db;
using platform::DbError;
using platform::Transaction;
using platform::textOf;

namespace {

void addDepartment(Db& db, const QString& id, const QString& name)
{
    db.exec("INSERT INTO 部门表(GroupID, GroupName) VALUES (?, ?)", {id, name});
}

int departmentCount(Db& db)
{
    return db.scalar("SELECT COUNT(*) FROM 部门表").toInt();
}

QStringList departmentIds(Db& db)
{
    QStringList ids;
    const platform::Rows rows = db.query("SELECT GroupID FROM 部门表 ORDER BY GroupID");
    for (int i = 0; i < rows.size(); ++i)
        ids << rows.at(i, 0).toString();
    return ids;
}

// Cuts the program's connection from outside, as a network drop or a server
// restart would: the server ends the backend on PostgreSQL; on SQLite the
// handle itself is closed.
void dropConnection(TestDb& t)
{
    if (TestDb::backend() == Backend::PostgreSQL) {
        const QVariant pid = t->scalar("SELECT pg_backend_pid()");
        auto other = t.connect();
        other->query("SELECT pg_terminate_backend(CAST(? AS INTEGER))", {pid});
    } else {
        t->connection().close();
    }
}

} // namespace

class DbTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void bindsValuesLiterally();
    void transactionCommitsOrRollsBack();
    void nestedTransactionIsSavepoint();
    void failedStatementFailsCommit_data();
    void failedStatementFailsCommit();
    void keepAliveNeverReopensInsideTransaction();
    void scratchWritesGoUnflushedOnlyWhileTheyLast();
    void likeKeywordIsLiteral_data();
    void likeKeywordIsLiteral();
    void checkedIdentifier_data();
    void checkedIdentifier();
    void tableExists();
    void closingGathersSqliteStatistics();
    void lockRowSerialisesWriters();
    void columnLookupIgnoresCase();
    void ownPlanReadsAsTheSharedStatement();
    void preparedStatementsStayBounded();
    void newTextCostsOneRoundTrip_data();
    void newTextCostsOneRoundTrip();
    void daysTextsStayPreparedAmongOneOffs();
    void listOfAnyLengthIsOneText();
    void freesAfterFailedTextsStayBounded_data();
    void freesAfterFailedTextsStayBounded();
    void eachConnectionDrawsATagOfItsOwn();
    void workTableWritesGoInOneRoundTrip();
    void loginCutAtItsBoundLeavesAnothersSocketOpen();
    void periodIncludesWholeLastDay();
    void retargetOpensAnotherDatabase();
    void backgroundKeepAliveReopensWithoutAsking();
    void readAfterLostConnectionReconnects();
    void keepAliveProbesOnlyAfterAFailure();
    void failureKeepsDriverTextOutOfTheMessage();
    void serverTooOldIsRefusedSayingWhy();
};

void DbTest::bindsValuesLiterally()
{
    TestDb t;
    t->exec("INSERT INTO 部门表(GroupID, GroupName) VALUES (?, ?)", {"01", "O'Brien; DROP TABLE 部门表"});
    QCOMPARE(t->scalar("SELECT GroupName FROM 部门表 WHERE GroupID = ?", {"01"}).toString(),
             QString("O'Brien; DROP TABLE 部门表"));
    // What comes back is what was bound: a null text or date is NULL, an
    // empty text is no NULL, a backslash and a '?' are text, a double keeps
    // every digit.
    t->exec("CREATE TEMP TABLE 值 (编号 INTEGER, 文字 VARCHAR(20), 日期 DATE, 数 DOUBLE PRECISION)");
    const QVariantList bound[] = {{1, QString(), QDate(), 0.1 + 0.2},
                                  {2, QString(""), QDate(2024, 2, 29), -1234567.891},
                                  {3, QString("a\\b'?c"), QVariant(), 1e-9}};
    for (const QVariantList& values : bound)
        t->exec("INSERT INTO 值(编号, 文字, 日期, 数) VALUES (?, ?, ?, ?)", values);
    const platform::Rows rows =
        t->query("SELECT 编号, CASE WHEN 文字 IS NULL THEN 'NULL' ELSE '[' || 文字 || ']' END, "
                 "CASE WHEN 日期 IS NULL THEN 'NULL' ELSE CAST(日期 AS VARCHAR(10)) END, 数 FROM 值 WHERE 编号 >= ? ORDER BY 编号",
                 {1});
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0, 1).toString(), QString("NULL"));
    QCOMPARE(rows.at(1, 1).toString(), QString("[]"));
    QCOMPARE(rows.at(2, 1).toString(), QString("[a\\b'?c]"));
    QCOMPARE(rows.at(0, 2).toString(), QString("NULL"));
    QCOMPARE(rows.at(1, 2).toString(), QString("2024-02-29"));
    QCOMPARE(rows.at(2, 2).toString(), QString("NULL"));
    QCOMPARE(rows.at(0, 3).toDouble(), 0.1 + 0.2);
    QCOMPARE(rows.at(1, 3).toDouble(), -1234567.891);
    QCOMPARE(rows.at(2, 3).toDouble(), 1e-9);
}

void DbTest::transactionCommitsOrRollsBack()
{
    TestDb t;
    auto other = t.connect();
    {
        Transaction tx(t.db());
        QVERIFY(t->inTransaction());
        addDepartment(t.db(), "01", "工程部");
        tx.commit();
    }
    QVERIFY(!t->inTransaction());
    QCOMPARE(departmentIds(*other), QStringList{"01"});

    {
        Transaction tx(t.db());
        addDepartment(t.db(), "02", "财务部");
        // Left without commit, as when a store throws half-way.
    }
    QVERIFY(!t->inTransaction());
    QCOMPARE(departmentIds(t.db()), QStringList{"01"});
    QCOMPARE(departmentIds(*other), QStringList{"01"});
}

void DbTest::nestedTransactionIsSavepoint()
{
    TestDb t;
    {
        Transaction outer(t.db());
        addDepartment(t.db(), "01", "工程部");
        {
            Transaction inner(t.db());
            addDepartment(t.db(), "02", "财务部");
        }
        QVERIFY(t->inTransaction());
        {
            Transaction inner(t.db());
            addDepartment(t.db(), "03", "材料部");
            inner.commit();
        }
        addDepartment(t.db(), "04", "办公室");
        outer.commit();
    }
    QCOMPARE(departmentIds(t.db()), (QStringList{"01", "03", "04"}));

    // A committed inner unit is still undone with its outer one.
    {
        Transaction outer(t.db());
        addDepartment(t.db(), "05", "安全部");
        {
            Transaction inner(t.db());
            addDepartment(t.db(), "06", "质检部");
            inner.commit();
        }
    }
    QCOMPARE(departmentIds(t.db()), (QStringList{"01", "03", "04"}));
    QVERIFY(!t->inTransaction());
}

void DbTest::failedStatementFailsCommit_data()
{
    QTest::addColumn<bool>("insideSavepoint");
    QTest::newRow("in the transaction") << false;
    QTest::newRow("in a nested unit") << true;
}

void DbTest::failedStatementFailsCommit()
{
    QFETCH(bool, insideSavepoint);
    TestDb t;
    addDepartment(t.db(), "01", "工程部");
    {
        Transaction tx(t.db());
        addDepartment(t.db(), "02", "财务部");
        {
            std::optional<Transaction> inner;
            if (insideSavepoint)
                inner.emplace(t.db());
            // A duplicate key: the caller swallows the error and carries on.
            QVERIFY_THROWS_EXCEPTION(DbError, addDepartment(t.db(), "01", "重复"));
            if (inner)
                QVERIFY_THROWS_EXCEPTION(DbError, inner->commit());
        }
        try {
            addDepartment(t.db(), "03", "材料部");
        } catch (const DbError&) {
            // PostgreSQL refuses every statement after a failure; SQLite runs it.
        }
        QVERIFY_THROWS_EXCEPTION(DbError, tx.commit());
    }
    QVERIFY(!t->inTransaction());
    auto other = t.connect();
    QCOMPARE(departmentIds(*other), QStringList{"01"});

    // The connection is usable for the next unit of work.
    Transaction tx(t.db());
    addDepartment(t.db(), "04", "办公室");
    tx.commit();
    QCOMPARE(departmentIds(*other), (QStringList{"01", "04"}));
}

void DbTest::keepAliveNeverReopensInsideTransaction()
{
    TestDb t;
    {
        Transaction tx(t.db());
        addDepartment(t.db(), "01", "工程部");
        dropConnection(t);
        QVERIFY_THROWS_EXCEPTION(DbError, addDepartment(t.db(), "02", "财务部"));
        QVERIFY(!t->ensureConnection());
        QVERIFY(t->inTransaction());
        // Had it reopened, this statement would autocommit on its own.
        QVERIFY_THROWS_EXCEPTION(DbError, addDepartment(t.db(), "03", "财务部"));
        QVERIFY_THROWS_EXCEPTION(DbError, tx.commit());
    }
    QVERIFY(!t->inTransaction());

    // Outside a transaction the keep-alive brings the connection back.
    t->ensureConnection();
    QVERIFY(t->ensureConnection());
    QCOMPARE(departmentCount(t.db()), 0);
    auto other = t.connect();
    QCOMPARE(departmentCount(*other), 0);
}

// A work table's commits wait on no flush while it is written, and every
// other commit does: after, inside a transaction, and on a connection whose
// setting could not be put back.
void DbTest::scratchWritesGoUnflushedOnlyWhileTheyLast()
{
    if (TestDb::backend() != Backend::PostgreSQL)
        QSKIP("SQLite's commits are the file's own");
    TestDb t;
    // The tests' cluster flushes nothing: this database does, as a real
    // server's defaults have it.
    t->exec("DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET synchronous_commit = on', current_database()); END $$");
    QVERIFY(t->reopen());
    const auto flushed = [&t] { return t->scalar("SHOW synchronous_commit").toString() == QLatin1String("on"); };
    QVERIFY(flushed());
    {
        const Db::ScratchWrites outer(t.db());
        {
            const Db::ScratchWrites inner(t.db());
            QVERIFY(!flushed());
        }
        QVERIFY2(!flushed(), "put back while an outer one lasts");
        QVERIFY_THROWS_EXCEPTION(std::logic_error, Transaction(t.db()));
        QVERIFY(!t->inTransaction());
    }
    QVERIFY(flushed());
    {
        Transaction tx(t.db());
        const Db::ScratchWrites inside(t.db());
        QVERIFY(flushed());
    }
    {
        const Db::ScratchWrites unflushed(t.db());
        dropConnection(t);
    }
    t->ensureConnection();
    QVERIFY(flushed());
}

void DbTest::likeKeywordIsLiteral_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<bool>("startsWith");
    QTest::addColumn<QStringList>("matches");

    QTest::newRow("percent") << "0%" << false << QStringList{"100%", "50% off"};
    QTest::newRow("percent at start") << "50%" << true << QStringList{"50% off"};
    QTest::newRow("underscore") << "_" << false << QStringList{"a_b"};
    QTest::newRow("underscore at start") << "a_" << true << QStringList{"a_b"};
    QTest::newRow("escape char") << "!" << false << QStringList{"x!y", "x!!y"};
    QTest::newRow("escape char twice") << "!!" << false << QStringList{"x!!y"};
    QTest::newRow("quote") << "'" << false << QStringList{"O'Brien"};
    QTest::newRow("chinese") << "钢" << false << QStringList{"圆钢", "钢管"};
    QTest::newRow("chinese at start") << "钢" << true << QStringList{"钢管"};
}

void DbTest::likeKeywordIsLiteral()
{
    QFETCH(QString, keyword);
    QFETCH(bool, startsWith);
    QFETCH(QStringList, matches);

    TestDb t;
    const QStringList names{"100%", "1000", "50% off", "a_b", "axb", "x!y", "xy", "x!!y",
                            "O'Brien", "OBrien", "圆钢", "钢管"};
    for (int i = 0; i < names.size(); ++i)
        addDepartment(t.db(), QString::number(10 + i), names.at(i));

    const platform::Rows rows =
        t->query("SELECT GroupName FROM 部门表 WHERE GroupName LIKE ? ESCAPE '!' ORDER BY GroupID",
                 {startsWith ? platform::likeStartsWith(keyword) : platform::likeContains(keyword)});
    QStringList found;
    for (int i = 0; i < rows.size(); ++i)
        found << rows.at(i, 0).toString();
    QStringList expected = matches;
    std::sort(expected.begin(), expected.end(),
              [&](const QString& a, const QString& b) { return names.indexOf(a) < names.indexOf(b); });
    QCOMPARE(found, expected);
}

void DbTest::checkedIdentifier_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("statement separator") << "a;b" << false;
    QTest::newRow("blank") << "a b" << false;
    QTest::newRow("quote and comment") << "x'--" << false;
    QTest::newRow("double quote") << "a\"b" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("chinese") << "材料规格表" << true;
    QTest::newRow("work table") << "find010001" << true;
    QTest::newRow("underscore") << "临时_表1" << true;
}

void DbTest::checkedIdentifier()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    if (accepted)
        QCOMPARE(Db::checkedIdentifier(name), name);
    else
        QVERIFY_THROWS_EXCEPTION(DbError, Db::checkedIdentifier(name));
}

void DbTest::tableExists()
{
    TestDb t;
    QVERIFY(t->tableExists("用户表"));
    QVERIFY(t->tableExists("MyVersion"));
    QVERIFY(!t->tableExists("find010001"));
    QVERIFY(!t->tableExists("不存在的表"));

    // Print work tables are TEMP tables of the program's own connection.
    t->exec("CREATE TEMP TABLE find010001 (名称 VARCHAR(20))");
    QVERIFY(t->tableExists("find010001"));
    auto other = t.connect();
    QVERIFY(!other->tableExists("find010001"));
}

// SQLite plans a table without statistics as if it were small: the program's
// connection leaves them behind when it closes, for the tables it read.
void DbTest::closingGathersSqliteStatistics()
{
    if (TestDb::backend() != Backend::SQLite)
        QSKIP("a PostgreSQL server's autovacuum keeps its statistics");
    TestDb t;
    t->execScript("CREATE TABLE 统计测试 (类别 INTEGER, 名称 VARCHAR(10)); CREATE INDEX ix_统计测试_类别 ON 统计测试 (类别)");
    t->exec("WITH RECURSIVE s(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM s WHERE n < 9999) "
            "INSERT INTO 统计测试 SELECT n % 50, '名称' FROM s");
    t->query("SELECT 名称 FROM 统计测试 WHERE 类别 = ?", {7});
    const auto statistics = [&] {
        return t->tableExists("sqlite_stat1")
                   ? t->scalar("SELECT stat FROM sqlite_stat1 WHERE idx = 'ix_统计测试_类别'").toString()
                   : QString();
    };
    QCOMPARE(statistics(), QString());

    t->close();
    QVERIFY(t->open());
    // "<rows> <rows a category>", estimated from a bounded sample.
    QVERIFY2(statistics().split(u' ').size() == 2, qPrintable(statistics()));
}

void DbTest::lockRowSerialisesWriters()
{
    if (TestDb::backend() == Backend::SQLite)
        QSKIP("SQLite has no row locks: BEGIN IMMEDIATE already admits one writer at a time");

    TestDb t;
    addDepartment(t.db(), "01", "工程部");
    auto watcher = t.connect();

    Transaction tx(t.db());
    t->lockRow("部门表", "GroupID", "01");

    std::atomic<int> secondPid{0};
    QString seenBySecond;
    QString secondError;
    std::thread second([&] {
        try {
            auto db = t.connect();
            secondPid = db->scalar("SELECT pg_backend_pid()").toInt();
            Transaction tx2(*db);
            db->lockRow("部门表", "GroupID", "01");
            seenBySecond = db->scalar("SELECT GroupName FROM 部门表 WHERE GroupID = ?", {"01"}).toString();
            tx2.commit();
        } catch (const DbError& e) {
            secondError = e.text();
        }
    });

    // Waits until the second writer is queued behind our lock (the server
    // says so), rather than guessing with a sleep.
    bool waiting = false;
    QElapsedTimer timer;
    timer.start();
    while (!waiting && timer.elapsed() < 10000) {
        if (secondPid != 0)
            waiting = watcher->scalar("SELECT wait_event_type FROM pg_stat_activity WHERE pid = ?",
                                      {secondPid.load()})
                          .toString()
                      == "Lock";
        if (!waiting)
            QThread::msleep(10);
    }
    t->exec("UPDATE 部门表 SET GroupName = ? WHERE GroupID = ?", {"工程一部", "01"});
    tx.commit();
    second.join();

    QVERIFY2(waiting, "the second writer was never blocked by the row lock");
    QCOMPARE(secondError, QString());
    QCOMPARE(seenBySecond, QString("工程一部"));
}

void DbTest::columnLookupIgnoresCase()
{
    TestDb t;
    addDepartment(t.db(), "01", "工程部");
    t->exec("INSERT INTO 用户表(PersonID, PersonName, GroupID) VALUES (?, ?, ?)", {"010001", "张三", "01"});
    const platform::Rows rows = t->query("SELECT PersonID, PersonName FROM 用户表");
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.value(0, "PersonID").toString(), QString("010001"));
    QCOMPARE(rows.value(0, "personid").toString(), QString("010001"));
    QCOMPARE(rows.value(0, "PERSONNAME").toString(), QString("张三"));
    QCOMPARE(rows.columnIndex("personName"), 1);
    QCOMPARE(rows.columnIndex("GroupID"), -1);
    QVERIFY_THROWS_EXCEPTION(DbError, rows.value(0, "GroupID"));
}

// A read planned for its values gives what the shared statement gives,
// its columns even without a row, and is prepared anew every run.
void DbTest::ownPlanReadsAsTheSharedStatement()
{
    TestDb t;
    addDepartment(t.db(), "01", "工程部");
    addDepartment(t.db(), "02", "财务部");
    const QString sql = QStringLiteral("SELECT GroupID, GroupName FROM 部门表 WHERE GroupID >= ? ORDER BY GroupID");
    for (const QString& from : {QStringLiteral("00"), QStringLiteral("02"), QStringLiteral("03")}) {
        const qint64 prepared = t->prepareCount();
        const platform::Rows own = t->queryPlannedForValues(sql, {from});
        QCOMPARE(t->prepareCount(), prepared + 1);
        const platform::Rows shared = t->query(sql, {from});
        QCOMPARE(own.columnCount(), 2);
        QCOMPARE(own.columnIndex("groupname"), 1);
        QCOMPARE(own.size(), shared.size());
        for (int r = 0; r < own.size(); ++r)
            QCOMPARE(own.row(r), shared.row(r));
    }
}

// A day of pages and one-off reads on one connection: every text a new
// one, read as shared statements, statements of their own and scans. What
// the server keeps prepared for the connection stays within its bound, the
// least used freed as others come, and a text freed runs again.
void DbTest::preparedStatementsStayBounded()
{
    if (TestDb::backend() != Backend::PostgreSQL)
        QSKIP("statements kept in a server session (DbTest_pg)");
    TestDb t;
    const auto kept = [&t] { return t->scalar("SELECT COUNT(*) FROM pg_prepared_statements").toInt(); };
    const int before = kept();
    const QString page = QStringLiteral("SELECT n FROM generate_series(1, 100) AS s(n) ORDER BY n LIMIT ? OFFSET ?");
    for (int i = 0; i < 3000; ++i) {
        QCOMPARE(t->scalar(page, {1, i % 100}).toInt(), i % 100 + 1);
        QCOMPARE(t->scalar(QStringLiteral("SELECT CAST(? AS INTEGER) + %1").arg(i), {1}).toInt(), i + 1);
        QCOMPARE(t->scalar(QStringLiteral("SELECT %1").arg(i)).toInt(), i);
        if (i % 10 == 0) {
            const platform::Rows own =
                t->queryPlannedForValues(QStringLiteral("SELECT CAST(? AS INTEGER) * %1").arg(i), {2});
            QCOMPARE(own.at(0, 0).toInt(), 2 * i);
            int scanned = 0;
            t->scan(QStringLiteral("SELECT CAST(? AS INTEGER) - %1").arg(i), {i}, [&](const QSqlQuery& q) {
                scanned += 1 + q.value(0).toInt();
            });
            QCOMPARE(scanned, 1);
        }
    }
    QVERIFY2(kept() - before <= platform::ServerSession::kKeptAtMost + 2, qPrintable(QString::number(kept())));
    QCOMPARE(t->scalar(QStringLiteral("SELECT CAST(? AS INTEGER) + 0"), {5}).toInt(), 5);
    QCOMPARE(t->scalar(page, {1, 7}).toInt(), 8);
}

// Over a slow link a read under a text the connection has not sent before
// (or has let go) waits one round trip, as one it keeps prepared does:
// outside a transaction, inside one, with statements to free in front, and
// after one whose run failed.
void DbTest::newTextCostsOneRoundTrip_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("read with values") << "query";
    QTest::newRow("read without values") << "scalar";
    QTest::newRow("read planned for its values") << "planned";
    QTest::newRow("scan") << "scan";
    QTest::newRow("write in a transaction") << "transaction";
    QTest::newRow("read after a failed run") << "after failure";
}

void DbTest::newTextCostsOneRoundTrip()
{
    if (TestDb::backend() != Backend::PostgreSQL)
        QSKIP("round trips to a server (DbTest_pg)");
    QFETCH(QString, how);
    TestDb t;
    t->exec("CREATE TABLE 往返 (编号 INTEGER)");
    PgProxy proxy(t.target().port);
    Db db(proxy.target(t.target()));
    QVERIFY2(db.open(), qPrintable(db.lastError()));
    // Past the bound of what stays prepared, every new text frees another.
    for (int i = 0; i < platform::ServerSession::kKeptAtMost + 4; ++i)
        QCOMPARE(db.scalar(QStringLiteral("SELECT CAST(? AS INTEGER) + %1").arg(i), {1}).toInt(), i + 1);
    const auto turnsOf = [&](const std::function<void()>& step) {
        const int before = proxy.turns();
        step();
        return proxy.turns() - before;
    };
    const QString text = QStringLiteral("SELECT CAST(? AS INTEGER) * 3 + COUNT(*) FROM 往返");
    if (how == "query") {
        QCOMPARE(turnsOf([&] { QCOMPARE(db.query(text, {2}).at(0, 0).toInt(), 6); }), 1);
        QCOMPARE(turnsOf([&] { QCOMPARE(db.query(text, {3}).at(0, 0).toInt(), 9); }), 1);
    } else if (how == "scalar") {
        QCOMPARE(turnsOf([&] { QCOMPARE(db.scalar("SELECT COUNT(*) + 7 FROM 往返").toInt(), 7); }), 1);
    } else if (how == "planned") {
        QCOMPARE(turnsOf([&] { QCOMPARE(db.queryPlannedForValues(text, {4}).at(0, 0).toInt(), 12); }), 1);
    } else if (how == "scan") {
        int seen = 0;
        QCOMPARE(turnsOf([&] { db.scan(text, {5}, [&](const QSqlQuery& q) { seen += q.value(0).toInt(); }); }), 1);
        QCOMPARE(seen, 15);
    } else if (how == "transaction") {
        platform::Transaction tx(db);
        QCOMPARE(turnsOf([&] { db.exec("INSERT INTO 往返(编号) VALUES (?)", {1}); }), 1);
        tx.commit();
        QCOMPARE(db.query(text, {1}).at(0, 0).toInt(), 4);
    } else {
        QVERIFY_THROWS_EXCEPTION(DbError, db.scalar("SELECT 1 / (CAST(? AS INTEGER) - 1)", {1}));
        QCOMPARE(turnsOf([&] { QCOMPARE(db.query(text, {2}).at(0, 0).toInt(), 6); }), 1);
        QCOMPARE(db.scalar("SELECT 1 / (CAST(? AS INTEGER) - 1)", {2}).toInt(), 1);
    }
}

// A day's texts stay prepared among texts run once: each prepared once (a
// second time where texts run once pushed it out before it came back),
// whatever else the day reads; from then on only what is new is prepared.
void DbTest::daysTextsStayPreparedAmongOneOffs()
{
    if (TestDb::backend() != Backend::PostgreSQL)
        QSKIP("statements kept in a server session (DbTest_pg)");
    TestDb t;
    constexpr int kDaysTexts = 100;   // more than were once kept at all
    constexpr int kOneOffs = 300;
    qint64 settled = 0;
    for (int round = 0; round < 5; ++round) {
        if (round == 2)
            settled = t->prepareCount();
        for (int k = 0; k < kDaysTexts; ++k)
            QCOMPARE(t->scalar(QStringLiteral("SELECT CAST(? AS INTEGER) + %1").arg(k), {round}).toInt(), round + k);
        for (int once = 0; once < kOneOffs; ++once)
            QCOMPARE(t->scalar(QStringLiteral("SELECT %1 + CAST(? AS INTEGER)").arg(round * 1000 + once), {1}).toInt(),
                     round * 1000 + once + 1);
    }
    QCOMPARE(t->prepareCount() - settled, qint64(3 * kOneOffs));
}

// A list of two or more values is one text whatever its length: prepared
// once, each length reading what its own list names, NULL among them or
// not, NOT IN too; a list of one reads as it did.
void DbTest::listOfAnyLengthIsOneText()
{
    TestDb t;
    t->exec("CREATE TEMP TABLE 清单 (编号 INTEGER, 名称 VARCHAR(10))");
    for (int i = 1; i <= 7; ++i)
        t->exec("INSERT INTO 清单(编号, 名称) VALUES (?, ?)", {i, QStringLiteral("名%1").arg(i)});
    const auto among = [](int count) {
        QVariantList names;
        for (int i = 1; i <= count; ++i)
            names << QStringLiteral("名%1").arg(i);
        return names;
    };
    const auto named = [&t](const QString& condition, int count, const QVariantList& values) {
        return t->scalar(QStringLiteral("SELECT COUNT(*) FROM 清单 WHERE %1").arg(condition.arg(platform::placeholders(count))),
                         values)
            .toInt();
    };
    QCOMPARE(named(QStringLiteral("名称 IN (%1)"), 1, among(1)), 1);
    const qint64 before = t->prepareCount();
    for (int count = 2; count <= 6; ++count) {
        QCOMPARE(named(QStringLiteral("名称 IN (%1)"), count, among(count)), count);
        QCOMPARE(named(QStringLiteral("名称 NOT IN (%1) AND 编号 > ?"), count, among(count) << 0), 7 - count);
        QCOMPARE(named(QStringLiteral("编号 IN (%1)"), count, QVariantList{QVariant()} + QVariantList(count - 1, 2)), 1);
    }
    if (TestDb::backend() == Backend::PostgreSQL)
        QCOMPARE(t->prepareCount() - before, qint64(3));
    // A quote or a comment holding such a list is the text's own.
    QCOMPARE(textOf(t->scalar("SELECT CAST(? AS TEXT) || ' IN (?, ?)' -- IN (?, ?)", {"名"})), QStringLiteral("名 IN (?, ?)"));
}

void DbTest::freesAfterFailedTextsStayBounded_data()
{
    QTest::addColumn<bool>("inFailedTransaction");
    QTest::newRow("texts after a failed statement") << true;
    QTest::newRow("texts that do not parse") << false;
}

// Texts run once push one another out, and each pushed out is freed in the
// round trip of the next one prepared: a text that fails before it runs
// (after a failed statement in its transaction, or not parsed) frees
// nothing, and what it was to free waits for the next.
void DbTest::freesAfterFailedTextsStayBounded()
{
    if (TestDb::backend() != Backend::PostgreSQL)
        QSKIP("statements kept in a server session (DbTest_pg)");
    QFETCH(bool, inFailedTransaction);
    TestDb t;
    const auto kept = [&t] { return t->scalar("SELECT COUNT(*) FROM pg_prepared_statements").toInt(); };
    const int before = kept();
    const QString failing = QStringLiteral("SELECT 1 / (CAST(? AS INTEGER) - 1)");
    for (int i = 0; i < 200; ++i) {
        QCOMPARE(t->scalar(QStringLiteral("SELECT CAST(? AS INTEGER) + %1").arg(i), {1}).toInt(), i + 1);
        const QString next = QStringLiteral("SELECT CAST(? AS INTEGER) * %1").arg(i);
        if (inFailedTransaction) {
            Transaction tx(t.db());
            QVERIFY_THROWS_EXCEPTION(DbError, t->scalar(failing, {1}));
            QVERIFY_THROWS_EXCEPTION(DbError, t->scalar(next, {2}));
        } else {
            QVERIFY_THROWS_EXCEPTION(DbError, t->scalar(QStringLiteral("SELEC") + next.mid(6), {2}));
        }
    }
    const int left = kept() - before;
    QVERIFY2(left <= platform::ServerSession::kOnTrialAtMost + 3, qPrintable(QString::number(left)));
}

// Every connection draws a tag of its own, and so does a connection made
// again: a statement run by its name alone lands only in the session that
// prepared it, never in another's that holds one of the same name.
void DbTest::eachConnectionDrawsATagOfItsOwn()
{
    if (TestDb::backend() != Backend::PostgreSQL)
        QSKIP("names in a server session (DbTest_pg)");
    TestDb t;
    Db a(t.target());
    Db b(t.target());
    QVERIFY2(a.open() && b.open(), qPrintable(a.lastError() + b.lastError()));
    QVERIFY(!a.ownNameTag().isEmpty());
    QVERIFY(a.ownNameTag() != b.ownNameTag());
    const QString first = a.ownNameTag();
    a.close();
    QVERIFY2(a.open(), qPrintable(a.lastError()));
    QVERIFY(a.ownNameTag() != first);
    QVERIFY(a.ownNameTag() != b.ownNameTag());
    const QString named = QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements WHERE name LIKE ? ESCAPE '!'");
    QVERIFY(a.scalar(named, {platform::likeStartsWith(QStringLiteral("quarrow_") + a.ownNameTag() + u'_')}).toInt() > 0);
    QCOMPARE(a.scalar(named, {platform::likeStartsWith(QStringLiteral("quarrow_") + first + u'_')}).toInt(), 0);
}

// A report's work table written a part at a time: its BEGIN, DROP, CREATE,
// rows, index and COMMIT go in one round trip with the read that needs
// them; a write among them that fails is told by that read, which does not
// run, and nothing of them stays.
void DbTest::workTableWritesGoInOneRoundTrip()
{
    if (TestDb::backend() != Backend::PostgreSQL)
        QSKIP("round trips to a server (DbTest_pg)");
    TestDb t;
    PgProxy proxy(t.target().port);
    Db db(proxy.target(t.target()));
    QVERIFY2(db.open(), qPrintable(db.lastError()));
    const auto turnsOf = [&](const std::function<void()>& step) {
        const int before = proxy.turns();
        step();
        return proxy.turns() - before;
    };
    const auto write = [&db](int rows) {
        db.exec("DROP TABLE IF EXISTS pg_temp.余下");
        db.exec("CREATE TEMP TABLE 余下 (编号 INTEGER)");
        db.exec("INSERT INTO 余下(编号) SELECT n FROM generate_series(1, CAST(? AS INTEGER)) AS s(n)", {rows});
        db.exec("CREATE INDEX 余下_i ON 余下 (编号)");
    };
    const auto count = [&db] { return db.scalar("SELECT COUNT(*) FROM 余下").toInt(); };
    QCOMPARE(turnsOf([&] {
                 {
                     Db::ScratchWrites writes(db);
                     write(5);
                 }
                 QCOMPARE(count(), 5);
             }),
             1);
    // Read while they go on: what is left and the COMMIT go as they end,
    // leaving no transaction open.
    QCOMPARE(turnsOf([&] {
                 Db::ScratchWrites writes(db);
                 write(3);
                 QCOMPARE(count(), 3);
                 db.exec("INSERT INTO 余下(编号) VALUES (?)", {4});
             }),
             2);
    QCOMPARE(count(), 4);
    {
        Db::ScratchWrites writes(db);
        write(6);
        db.exec("INSERT INTO 余下(编号) VALUES (?)", {QStringLiteral("不是数")});
    }
    QVERIFY_THROWS_EXCEPTION(DbError, count());
    QVERIFY(db.isOpen());
    QCOMPARE(count(), 4);
}

// A server that lets nobody in within the bound: the connection being made
// is ended at the bound, and only it; a socket opened to the same port
// meanwhile (another part of the program, another program) stays open.
void DbTest::loginCutAtItsBoundLeavesAnothersSocketOpen()
{
    if (TestDb::backend() != Backend::PostgreSQL)
        QSKIP("a connection to a server (DbTest_pg)");
    TestDb t;
    PgProxy proxy(t.target().port);
    proxy.freeze();
    const platform::DbTarget frozen = proxy.target(t.target());
    Db db(frozen);
    platform::ServerWaits waits = db.waits();
    waits.loginMs = 1500;
    waits.controlAnswerMs = 1500;
    db.setWaits(waits);
    int other = -1;
    std::thread meanwhile([&] {
        QThread::msleep(300);
        other = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(proxy.port()));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(other, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            qWarning("the other socket not connected");
    });
    QElapsedTimer since;
    since.start();
    QVERIFY(!db.open());
    meanwhile.join();
    const auto closeOther = qScopeGuard([other] { ::close(other); });
    QVERIFY2(since.elapsed() < waits.loginMs + 3000, qPrintable(QString::number(since.elapsed())));
    QCOMPARE(platform::connectionFailure(frozen, db.lastError()), platform::ConnectionFailure::NoAnswerInTime);
    // Nothing came on it, and nothing ended it.
    pollfd still{other, POLLIN, 0};
    QCOMPARE(::poll(&still, 1, 200), 0);
}

void DbTest::periodIncludesWholeLastDay()
{
    TestDb t;
    t->exec("CREATE TEMP TABLE 时段 (编号 INTEGER, 日期 DATE, 时间 TIMESTAMP)");
    const struct {
        int id;
        QDateTime stamp;
    } rows[] = {
        {1, QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59))},
        {2, QDateTime(QDate(2024, 3, 1), QTime(0, 0, 0))},
        {3, QDateTime(QDate(2024, 3, 15), QTime(9, 30, 0))},
        {4, QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59))},
        {5, QDateTime(QDate(2024, 4, 1), QTime(0, 0, 0))},
    };
    for (const auto& row : rows)
        t->exec("INSERT INTO 时段(编号, 日期, 时间) VALUES (?, ?, ?)", {row.id, row.stamp.date(), row.stamp});

    const QDate start(2024, 3, 1);
    const QDate end(2024, 3, 31);
    auto ids = [&](const QString& column) {
        const platform::Rows found =
            t->query(QString("SELECT 编号 FROM 时段 WHERE %1 >= ? AND %1 < ? ORDER BY 编号").arg(column),
                     {start, end.addDays(1)});
        QList<int> list;
        for (int i = 0; i < found.size(); ++i)
            list << found.at(i, 0).toInt();
        return list;
    };
    QCOMPARE(ids("时间"), (QList<int>{2, 3, 4}));
    QCOMPARE(ids("日期"), (QList<int>{2, 3, 4}));

    // Read back, a value compares equal to what was bound.
    const platform::Rows back = t->query("SELECT 日期, 时间 FROM 时段 WHERE 编号 = ?", {4});
    QCOMPARE(back.at(0, 0).toDate(), QDate(2024, 3, 31));
    QCOMPARE(back.at(0, 1).toDateTime(), rows[3].stamp);
    QCOMPARE(t->scalar("SELECT 编号 FROM 时段 WHERE 日期 = ?", {QDate(2024, 3, 15)}).toInt(), 3);
}

void DbTest::retargetOpensAnotherDatabase()
{
    TestDb first;
    TestDb second;
    addDepartment(second.db(), "01", "第二个库");

    first->close();
    first->retarget(second.target());
    QVERIFY2(first->open(), qPrintable(first->lastError()));
    QCOMPARE(first->scalar("SELECT GroupName FROM 部门表 WHERE GroupID = ?", {"01"}).toString(),
             QString("第二个库"));

    addDepartment(first.db(), "02", "经由新目标");
    QCOMPARE(departmentIds(second.db()), (QStringList{"01", "02"}));
    auto original = first.connect();
    QCOMPARE(departmentCount(*original), 0);
    first->close();
}

// A timer's check must never put the settings window (or the end of the
// program) in front of a user who is typing a document.
void DbTest::backgroundKeepAliveReopensWithoutAsking()
{
    TestDb t;
    int asked = 0;
    t->setReopenHandler([&](Db& db) {
        ++asked;
        return db.open();
    });
    t->connection().close();
    QVERIFY(!t->ensureConnection(Db::Reopen::Quietly));
    QCOMPARE(asked, 0);
    QVERIFY(t->ensureConnection(Db::Reopen::Quietly));
    t->connection().close();
    QVERIFY(!t->ensureConnection());
    QCOMPARE(asked, 1);
}

// A read after the server ended the connection finds its rows on a new
// one; a write is not sent twice (it may have landed) but leaves the
// connection made again for the next statement.
void DbTest::readAfterLostConnectionReconnects()
{
    TestDb t;
    addDepartment(t.db(), "01", "工程部");
    dropConnection(t);
    QCOMPARE(departmentCount(t.db()), 1);
    // A read is known by its first word wherever the text puts it.
    for (const char* laidOut : {"\n    SELECT COUNT(*)\n    FROM 部门表", "\t\r\n SELECT\nCOUNT(*) FROM 部门表"}) {
        dropConnection(t);
        QCOMPARE(t->scalar(QString::fromUtf8(laidOut)).toInt(), 1);
    }

    dropConnection(t);
    QVERIFY_THROWS_EXCEPTION(DbError, addDepartment(t.db(), "02", "财务部"));
    QCOMPARE(departmentCount(t.db()), 1);

    // A save's BEGIN is the first statement of its transaction: it reconnects.
    dropConnection(t);
    platform::runInTransaction(t.db(), [&] { addDepartment(t.db(), "03", "质检部"); });
    QCOMPARE(departmentCount(t.db()), 2);
}

// Each probe is a round trip: before an action it runs only when a
// statement failed since the last one that went through; the timer's
// check always runs it.
void DbTest::keepAliveProbesOnlyAfterAFailure()
{
    TestDb t;
    const qint64 before = t->statementCount();
    QVERIFY(t->ensureConnection());
    QCOMPARE(t->statementCount(), before);

    QVERIFY_THROWS_EXCEPTION(DbError, t->exec("SELECT * FROM 没有这张表"));
    const qint64 failed = t->statementCount();
    QVERIFY(t->ensureConnection());
    QCOMPARE(t->statementCount(), failed + 1);
    QVERIFY(t->ensureConnection());
    QCOMPARE(t->statementCount(), failed + 1);

    QVERIFY(t->ensureConnection(Db::Reopen::Quietly));
    QCOMPARE(t->statementCount(), failed + 2);
}

void DbTest::failureKeepsDriverTextOutOfTheMessage()
{
    TestDb t;
    try {
        t->exec("SELECT * FROM 没有这张表 WHERE x = ?", {1});
        QFAIL("the statement ran");
    } catch (const DbError& e) {
        QCOMPARE(e.text(), platform::kStatementFailed);
        QVERIFY(e.detail().contains(QStringLiteral("没有这张表")));
        QVERIFY(e.logText().contains(e.detail()));
    }
}

// A server older than the program needs is refused as the connection
// opens, and the user reads which version it needs, not a save failing.
void DbTest::serverTooOldIsRefusedSayingWhy()
{
    if (TestDb::backend() != Backend::PostgreSQL)
        QSKIP("a server's version (DbTest_pg)");
    TestDb t;
    PgProxy proxy(t.target().port);
    proxy.claimVersion("13.11");
    const platform::DbTarget older = proxy.target(t.target());
    Db db(older);
    QVERIFY(!db.open());
    QVERIFY(!db.isOpen());
    QCOMPARE(int(platform::connectionFailure(older, db.lastError())), int(platform::ConnectionFailure::ServerTooOld));
    QVERIFY2(platform::connectionFailureText(older, db.lastError()).contains("PostgreSQL 14"), qPrintable(db.lastError()));
}

QUARROW_TEST(DbTest)
#include "db_test.moc"
