#include "common/document_numbers.h"

#include "common/store_transaction.h"
#include "test_db.h"
#include "test_registry.h"
#include "workstations.h"

#include <QMutex>
#include <QTest>
#include <QThread>

using common::drawNumbers;
using common::NewDocumentNumber;
using common::NewMasterNumber;
using common::NewWageNumber;
using common::NextSequenceNumber;
using common::NumberSeries;
using common::nextNumber;
using platform::Db;
using platform::DbError;
using platform::Transaction;

namespace {

const QDate kDay(2016, 2, 1);
const QString kTable = QStringLiteral("测试单据表");

// A flat document table of the usual shape: numbers repeat, nothing unique.
void createDocumentTable(Db& db)
{
    db.execScript(QStringLiteral("CREATE TABLE 测试单据表 (行ID @IDENTITY@, 编号 VARCHAR(20), 工资编号 VARCHAR(20))"));
}

void store(Db& db, const QStringList& numbers, const QString& column = QStringLiteral("编号"))
{
    for (const QString& number : numbers)
        db.exec(QStringLiteral("INSERT INTO 测试单据表(%1) VALUES (?)").arg(Db::checkedIdentifier(column)), {number});
}

// A table of years: 200,000 numbers of two prefixes over a thousand earlier
// days, indexed as the document tables' numbers are, with the statistics a
// server's autovacuum gathers.
void storeYears(Db& db)
{
    db.exec(QStringLiteral("CREATE INDEX ix_测试单据表_编号 ON 测试单据表 (编号)"));
    db.exec(QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM s WHERE n < 199999) "
                           "INSERT INTO 测试单据表(编号) SELECT CASE WHEN n % 2 = 0 THEN 'DR' ELSE 'DC' END "
                           "|| CAST(150000 + n / 200 AS VARCHAR(6)) || SUBSTR(CAST(1000 + n % 200 AS VARCHAR(4)), 2, 3) FROM s"));
    if (db.backend() == platform::Backend::PostgreSQL)
        db.exec(QStringLiteral("ANALYZE 测试单据表"));
}

// The plan each backend chooses, one step a line. PostgreSQL cannot prepare
// an EXPLAIN: there the values (plain texts) are written into the statement.
QStringList planOf(Db& db, const common::NumberRead& read)
{
    platform::Rows plan;
    if (db.backend() == platform::Backend::SQLite) {
        plan = db.query(QStringLiteral("EXPLAIN QUERY PLAN ") + read.sql, read.params);
    } else {
        QString literal = read.sql;
        qsizetype at = 0;
        for (const QVariant& value : read.params) {
            at = literal.indexOf(u'?', at);
            const QString quoted = u'\'' + value.toString() + u'\'';
            literal.replace(at, 1, quoted);
            at += quoted.size();
        }
        plan = db.query(QStringLiteral("EXPLAIN ") + literal);
    }
    QStringList lines;
    for (int r = 0; r < plan.size(); ++r)
        lines << plan.at(r, plan.columnCount() - 1).toString();
    return lines;
}

QStringList drawCommitted(Db& db, const NumberSeries& series, const QDate& day, int count = 1)
{
    Transaction transaction(db);
    const QStringList numbers = drawNumbers(db, series, day, count);
    transaction.commit();
    return numbers;
}

} // namespace

class DocumentNumbersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void followsStoredNumbersOfTheDay_data();
    void followsStoredNumbersOfTheDay();
    void wageNumbersReadTheirOwnColumn();
    void followsStoredMasterNumbers_data();
    void followsStoredMasterNumbers();
    void drawsConsecutiveSerialsSharedByAllPrefixes();
    void aNumberStoredSinceTheLastDrawLiftsTheCounter();
    void rolledBackDrawGivesItsSerialsBack();
    void refusesToPassSerial999();
    void failures();
    void nextSequenceNumber_data();
    void nextSequenceNumber();
    void readsATableOfYearsByIndexRangesOnly_data();
    void readsATableOfYearsByIndexRangesOnly();
    void concurrentSavesNeverShareANumber();
    void aSaveLosingTheLastNumberIsToldTheyAreUsedUp();
};

void DocumentNumbersTest::followsStoredNumbersOfTheDay_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("expected");   // empty: the day is used up

    QTest::newRow("empty table") << QStringList() << "DR" << "DR160201001";
    QTest::newRow("earlier days only") << QStringList{"DR160131005", "DR160130009"} << "DR" << "DR160201001";
    QTest::newRow("041") << QStringList{"DR160201009", "DR160201041", "DR160131200"} << "DR" << "DR160201042";
    QTest::newRow("099") << QStringList{"DR160201099"} << "DR" << "DR160201100";
    QTest::newRow("998") << QStringList{"DR160201998"} << "DR" << "DR160201999";
    QTest::newRow("999") << QStringList{"DR160201999"} << "DR" << "";
    // The highest number of the day in character order decides, whatever its prefix.
    QTest::newRow("other prefix higher") << QStringList{"DC160201005", "DR160201003"} << "DC" << "DC160201004";
    QTest::newRow("own prefix lower") << QStringList{"LR160201002", "LT160201006"} << "LR" << "LR160201007";
    // A three-letter number holds the date one place later than DR expects.
    QTest::newRow("other prefix length") << QStringList{"DR160201004", "DZJ160201005"} << "DR" << "DR160201001";
    QTest::newRow("four-letter prefix") << QStringList{"GXHT160201012"} << "GXHT" << "GXHT160201013";
    // Case counts: 'z' sorts after 'Z'.
    QTest::newRow("GzJ after GZJ") << QStringList{"GZJ160201004", "GzJ160201002"} << "GzJ" << "GzJ160201003";
    QTest::newRow("unreadable serial") << QStringList{"DR160201x7"} << "DR" << "DR160201001";
}

void DocumentNumbersTest::followsStoredNumbersOfTheDay()
{
    QFETCH(QStringList, stored);
    QFETCH(QString, prefix);
    QFETCH(QString, expected);
    TestDb t;
    createDocumentTable(t.db());
    store(t.db(), stored);
    const NumberSeries series = NewDocumentNumber(kTable, prefix);

    QCOMPARE(nextNumber(t.db(), series, kDay), expected);

    Transaction transaction(t.db());
    if (expected.isEmpty()) {
        try {
            drawNumbers(t.db(), series, kDay);
            QFAIL("a 1000th number of the day was drawn");
        } catch (const common::Refused& e) {
            QCOMPARE(e.refusal().message, common::kNumbersUsedUp);
        }
    } else {
        QCOMPARE(drawNumbers(t.db(), series, kDay), QStringList{expected});
    }
}

void DocumentNumbersTest::wageNumbersReadTheirOwnColumn()
{
    TestDb t;
    createDocumentTable(t.db());
    store(t.db(), {"GZ160201007"});
    store(t.db(), {"GZ160201002"}, QStringLiteral("工资编号"));
    const NumberSeries wages = NewWageNumber(kTable, QStringLiteral("GZ"));

    QCOMPARE(nextNumber(t.db(), wages, kDay), QStringLiteral("GZ160201003"));
    QCOMPARE(drawCommitted(t.db(), wages, kDay), QStringList{"GZ160201003"});
    // The other column of the same table keeps a serial of its own.
    QCOMPARE(drawCommitted(t.db(), NewDocumentNumber(kTable, QStringLiteral("GZ")), kDay),
             QStringList{"GZ160201008"});
}

void DocumentNumbersTest::followsStoredMasterNumbers_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("expected");    // empty: no number can be made
    QTest::addColumn<QString>("following");   // the draw after it, on another day

    QTest::newRow("FBS") << QStringList{"FBS007", "FBS003"} << "FBS" << "FBS008" << "FBS009";
    QTest::newRow("YG") << QStringList{"YG099", "YG120"} << "YG" << "YG121" << "YG122";
    QTest::newRow("ZH") << QStringList{"ZH001"} << "ZH" << "ZH002" << "ZH003";
    QTest::newRow("unknown prefix, empty table") << QStringList() << "X" << "X001" << "X002";
    QTest::newRow("unknown prefix, rows") << QStringList{"QQ004"} << "QQ" << "" << "";
    QTest::newRow("999") << QStringList{"ZC999"} << "ZC" << "" << "";
}

void DocumentNumbersTest::followsStoredMasterNumbers()
{
    QFETCH(QStringList, stored);
    QFETCH(QString, prefix);
    QFETCH(QString, expected);
    QFETCH(QString, following);
    TestDb t;
    createDocumentTable(t.db());
    store(t.db(), stored);
    const NumberSeries series = NewMasterNumber(kTable, prefix);

    QCOMPARE(nextNumber(t.db(), series, kDay), expected);

    Transaction transaction(t.db());
    if (expected.isEmpty() && stored.contains(prefix + "999")) {
        QVERIFY_THROWS_EXCEPTION(common::Refused, drawNumbers(t.db(), series, kDay));
    } else if (expected.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(DbError, drawNumbers(t.db(), series, kDay));
    } else {
        QCOMPARE(drawNumbers(t.db(), series, kDay), QStringList{expected});
        // Master numbers carry no date: the serial runs on across days.
        QCOMPARE(drawNumbers(t.db(), series, kDay.addDays(1)), QStringList{following});
    }
}

void DocumentNumbersTest::drawsConsecutiveSerialsSharedByAllPrefixes()
{
    TestDb t;
    createDocumentTable(t.db());
    const NumberSeries dr = NewDocumentNumber(kTable, QStringLiteral("DR"));
    const NumberSeries dc = NewDocumentNumber(kTable, QStringLiteral("DC"));

    QCOMPARE(drawCommitted(t.db(), dr, kDay, 3), (QStringList{"DR160201001", "DR160201002", "DR160201003"}));
    // Drawn but not (yet) stored: the preview still moves past them.
    QCOMPARE(nextNumber(t.db(), dr, kDay), QStringLiteral("DR160201004"));
    QCOMPARE(drawCommitted(t.db(), dc, kDay), QStringList{"DC160201004"});
    // A number stored without the counter (typed, imported) lifts the start.
    store(t.db(), {"DR160201050"});
    QCOMPARE(nextNumber(t.db(), dc, kDay), QStringLiteral("DC160201051"));
    QCOMPARE(drawCommitted(t.db(), dc, kDay), QStringList{"DC160201051"});
    // Each day starts again; the previous one is untouched.
    QCOMPARE(drawCommitted(t.db(), dr, kDay.addDays(1), 2), (QStringList{"DR160202001", "DR160202002"}));
    QCOMPARE(drawCommitted(t.db(), dr, kDay), QStringList{"DR160201052"});
}

// The counter already runs for the day when a number above it is stored
// without it (typed, imported): the next draw continues after that number,
// and a number stored below the counter changes nothing.
void DocumentNumbersTest::aNumberStoredSinceTheLastDrawLiftsTheCounter()
{
    TestDb t;
    createDocumentTable(t.db());
    const NumberSeries series = NewDocumentNumber(kTable, QStringLiteral("DR"));
    QCOMPARE(drawCommitted(t.db(), series, kDay, 2), (QStringList{"DR160201001", "DR160201002"}));
    store(t.db(), {QStringLiteral("DR160201001"), QStringLiteral("DR160201002"), QStringLiteral("DR160201007")});
    QCOMPARE(drawCommitted(t.db(), series, kDay, 2), (QStringList{"DR160201008", "DR160201009"}));
    store(t.db(), {QStringLiteral("DR160201003")});
    QCOMPARE(drawCommitted(t.db(), series, kDay), QStringList{"DR160201010"});
}

void DocumentNumbersTest::rolledBackDrawGivesItsSerialsBack()
{
    TestDb t;
    createDocumentTable(t.db());
    const NumberSeries series = NewDocumentNumber(kTable, QStringLiteral("DR"));
    QCOMPARE(drawCommitted(t.db(), series, kDay), QStringList{"DR160201001"});
    {
        Transaction failedSave(t.db());
        QCOMPARE(drawNumbers(t.db(), series, kDay, 2), (QStringList{"DR160201002", "DR160201003"}));
    }
    QCOMPARE(nextNumber(t.db(), series, kDay), QStringLiteral("DR160201002"));
    QCOMPARE(drawCommitted(t.db(), series, kDay), QStringList{"DR160201002"});
}

void DocumentNumbersTest::refusesToPassSerial999()
{
    TestDb t;
    createDocumentTable(t.db());
    store(t.db(), {"DR160201997"});
    const NumberSeries series = NewDocumentNumber(kTable, QStringLiteral("DR"));
    {
        Transaction save(t.db());
        QVERIFY_THROWS_EXCEPTION(common::Refused, drawNumbers(t.db(), series, kDay, 3));
    }
    QCOMPARE(drawCommitted(t.db(), series, kDay, 2), (QStringList{"DR160201998", "DR160201999"}));
    QCOMPARE(nextNumber(t.db(), series, kDay), QString());
    Transaction save(t.db());
    try {
        drawNumbers(t.db(), series, kDay, 1, QStringLiteral("今天的入库单号已经用完，无法保存！"));
        QFAIL("a 1000th number of the day was drawn");
    } catch (const common::Refused& e) {
        QCOMPARE(e.refusal().message, QStringLiteral("今天的入库单号已经用完，无法保存！"));
    }
}

void DocumentNumbersTest::failures()
{
    TestDb t;
    createDocumentTable(t.db());
    const NumberSeries series = NewDocumentNumber(kTable, QStringLiteral("DR"));
    // A number drawn outside the save's transaction would not be guarded.
    QVERIFY_THROWS_EXCEPTION(DbError, drawNumbers(t.db(), series, kDay));
    QCOMPARE(nextNumber(t.db(), series, QDate()), QString());

    // A read that fails is no day without numbers: 添加 tells it.
    const NumberSeries missing = NewDocumentNumber(QStringLiteral("没有这张表"), QStringLiteral("DR"));
    QVERIFY_THROWS_EXCEPTION(DbError, nextNumber(t.db(), missing, kDay));
    Transaction save(t.db());
    QVERIFY_THROWS_EXCEPTION(DbError, drawNumbers(t.db(), missing, kDay));
}

void DocumentNumbersTest::nextSequenceNumber_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("expected");
    QTest::newRow("001") << "DR160201001" << "DR160201002";
    QTest::newRow("009") << "DR160201009" << "DR160201010";
    QTest::newRow("041") << "DR160201041" << "DR160201042";
    QTest::newRow("099") << "DR160201099" << "DR160201100";
    QTest::newRow("999") << "DR160201999" << "DR1602011000";
    QTest::newRow("no serial") << "DR160201" << "DR160201001";
    QTest::newRow("short") << "DR16" << "DR16001";
    QTest::newRow("letters in serial") << "DR160201x12" << "DR160201001";
}

void DocumentNumbersTest::nextSequenceNumber()
{
    QFETCH(QString, number);
    QFETCH(QString, expected);
    QCOMPARE(NextSequenceNumber(number), expected);
}

void DocumentNumbersTest::readsATableOfYearsByIndexRangesOnly_data()
{
    QTest::addColumn<bool>("dated");
    QTest::newRow("dated") << true;
    QTest::newRow("master") << false;
}

// However many numbers the table holds, the draw reads the number's index by
// ranges and probes: never a pass over the table or its index.
void DocumentNumbersTest::readsATableOfYearsByIndexRangesOnly()
{
    QFETCH(bool, dated);
    TestDb t;
    createDocumentTable(t.db());
    storeYears(t.db());
    const NumberSeries series = dated ? NewDocumentNumber(kTable, QStringLiteral("DR"))
                                      : NewMasterNumber(kTable, QStringLiteral("ZC"));

    // Without statistics, and with those a session leaves when the program
    // closes it (SQLite; the server's are in place).
    for (int session = 0; session < 2; ++session) {
        const QStringList plan = planOf(t.db(), common::numberRead(t.db(), series, kDay));
        QVERIFY2(plan.join(u'\n').contains(QStringLiteral("ix_测试单据表_编号")), qPrintable(plan.join(u'\n')));
        for (const QString& step : plan) {
            if (!step.contains(kTable))
                continue;
            // SQLite's SCAN walks a whole table or index; PostgreSQL's
            // index scans read the range their conditions bound.
            QVERIFY2(!step.contains(QStringLiteral("Seq Scan")) && !step.startsWith(QStringLiteral("SCAN")), qPrintable(step));
        }
        nextNumber(t.db(), series, kDay);
        t->close();
        QVERIFY(t->open());
    }
    // And the numbers still follow what is stored.
    store(t.db(), {dated ? QStringLiteral("DR160201007") : QStringLiteral("ZC041")});
    QCOMPARE(drawCommitted(t.db(), series, kDay), QStringList{dated ? QStringLiteral("DR160201008") : QStringLiteral("ZC042")});
}

// Two workstations saving documents of one kind at the same time: each
// draws in its own transaction on its own connection. On PostgreSQL the
// counter row is what keeps them apart; on SQLite the write lock is.
void DocumentNumbersTest::concurrentSavesNeverShareANumber()
{
    TestDb t;
    createDocumentTable(t.db());
    const NumberSeries series = NewDocumentNumber(kTable, QStringLiteral("DR"));
    constexpr int kSaves = 20;
    const QStringList failures = runWorkstations(t, 2, [&](Db& db, int) {
        for (int i = 0; i < kSaves; ++i) {
            Transaction save(db);
            const QStringList numbers = drawNumbers(db, series, kDay);
            QThread::msleep(1);   // widen the gap between drawing and storing
            db.exec(QStringLiteral("INSERT INTO 测试单据表(编号) VALUES (?)"), {numbers.value(0)});
            save.commit();
        }
    });
    QCOMPARE(failures, QStringList({"", ""}));

    const platform::Rows rows = t->query(QStringLiteral("SELECT 编号 FROM 测试单据表 ORDER BY 编号"));
    QStringList stored;
    for (int i = 0; i < rows.size(); ++i)
        stored << rows.at(i, 0).toString();
    QStringList expected;
    for (int serial = 1; serial <= 2 * kSaves; ++serial)
        expected << QStringLiteral("DR160201%1").arg(serial, 3, 10, QChar(u'0'));
    QCOMPARE(stored, expected);
}

// Two saves after the day's last free serial, as a store makes them: each
// sees one left before it draws. The one that loses the race is refused in
// the used-up words, not with a database failure.
void DocumentNumbersTest::aSaveLosingTheLastNumberIsToldTheyAreUsedUp()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("one writer at a time on SQLite");
    const QString usedUp = QStringLiteral("今天的入库单号已经用完，无法保存！");
    for (int round = 0; round < 5; ++round) {
        TestDb t;
        createDocumentTable(t.db());
        store(t.db(), {"DR160201998"});
        const NumberSeries series = NewDocumentNumber(kTable, QStringLiteral("DR"));
        QMutex mutex;
        QStringList outcomes;
        const QStringList failures = runWorkstations(t, 2, [&](Db& db, int) {
            const common::SaveOutcome outcome = common::saveInTransaction(db, [&] {
                if (common::nextNumber(db, series, kDay).isEmpty())
                    throw common::Refused(usedUp);
                QThread::msleep(20);   // both have looked before either draws
                const QString number = drawNumbers(db, series, kDay, 1, usedUp).value(0);
                db.exec(QStringLiteral("INSERT INTO 测试单据表(编号) VALUES (?)"), {number});
                return common::SaveOutcome::done(number);
            });
            QMutexLocker lock(&mutex);
            outcomes << (outcome.saved() ? outcome.number : outcome.refusal.message);
        });
        QCOMPARE(failures, QStringList({"", ""}));
        outcomes.sort();
        QCOMPARE(outcomes, QStringList({"DR160201999", usedUp}));
    }
}

QUARROW_TEST(DocumentNumbersTest)
#include "document_numbers_test.moc"
