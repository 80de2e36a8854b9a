/*
 * Drives the transaction wrappers for saves and writes, and the reads with a fallback, against a
 * real test database. Each test builds its own TestDb, hands a lambda to the wrapper, and checks
 * both the outcome returned and the rows left in 库房信息表. The lambdas insert a row before they
 * refuse or throw, so a missing rollback shows up as a wrong row count. Expected log warnings are
 * announced before the call that causes them.
 */
#include "common/read_or.h"
#include "common/stock_posting.h"
#include "common/store_transaction.h"

#include "test_db.h"
#include "test_registry.h"

#include <QRegularExpression>
#include <QTest>

using common::SaveOutcome;
using common::WriteOutcome;
using platform::Db;
using platform::DbError;
using Status = SaveOutcome::Status;

namespace {

// Thrown with retryable and other states alike, so the text cannot be what decides a retry. The
// outcome tests compare against plain messages, so any of it leaking to the user fails them, and
// 4711 is what the log check looks for.
const QString kDriverText = QStringLiteral("ERROR: deadlock detected DETAIL: Process 4711 waits for 供应商=宏达建材");

// Reads through the same connection as the writes, so a row still uncommitted there is counted
// too.
int storeRows(Db& db)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM 库房信息表")).toInt();
}

void addStore(Db& db, int number)
{
    db.exec(QStringLiteral("INSERT INTO 库房信息表(编号, 名称) VALUES (?, ?)"), {number, QStringLiteral("库%1").arg(number)});
}

} // namespace

class StoreTransactionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The columns after the first are what outcomes() expects for that plan; tries is how often
    // the lambda must have run.
    void outcomes_data()
    {
        QTest::addColumn<QString>("throws");   // what the write throws on each try, '-' for nothing
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("tries");

        QTest::newRow("written") << "-" << int(Status::Saved) << QString() << QString() << 1;
        QTest::newRow("a refusal keeps its field")
            << "refused" << int(Status::Refused) << QStringLiteral("供应商名称不能为空！") << "supplier" << 1;
        QTest::newRow("a stock refusal is a refusal")
            << "stock" << int(Status::Refused) << QStringLiteral("三号库不存在，请检查！") << QString() << 1;
        QTest::newRow("missing rows become questions") << "missing" << int(Status::NeedsAnswers) << QString()
                                                       << QString() << 1;
        // Try 1 throws 40P01, try 2 reads '-' and returns done: two tries, one row kept.
        QTest::newRow("a deadlock once: run again") << "deadlock,-" << int(Status::Saved) << QString() << QString() << 2;
        QTest::newRow("a serialization failure once: run again")
            << "serialization,-" << int(Status::Saved) << QString() << QString() << 2;
        // Five deadlocks use up the tries. The trailing '-' would succeed, so a sixth try would
        // turn the row into Saved with 6 tries instead of Failed with 5.
        QTest::newRow("deadlocked every time: a plain message")
            << "deadlock,deadlock,deadlock,deadlock,deadlock,-" << int(Status::Failed) << platform::kDatabaseBusy
            << QString() << 5;
        // The '-' after the failure is there to be left unread: a wrong retry would reach it and
        // save.
        QTest::newRow("any other failure: no retry, a plain message")
            << "failure,-" << int(Status::Failed) << common::kWriteFailed << QString() << 1;
    }

    // Every try starts from scratch and only the last one's row is kept;
    // whatever a try threw is rolled back and never reaches the user as the
    // driver's text.
    void outcomes()
    {
        QFETCH(QString, throws);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(QString, field);
        QFETCH(int, tries);
        TestDb t;
        const QStringList plan = throws.split(u',');
        int tried = 0;
        const SaveOutcome outcome = common::saveInTransaction(t.db(), [&] {
            // The counter lives outside the lambda and so survives a rollback, which lets each try
            // take the next entry of the plan. Past the end value() gives a default string instead
            // of failing.
            const QString what = plan.value(tried++);
            // Inserted before anything is thrown, so every try has something to roll back. tried
            // is already incremented: the first try writes number 1, the second number 2. A row
            // left over from an earlier try therefore adds to the count and does not clash with
            // the next key.
            t->exec(QStringLiteral("INSERT INTO 库房信息表(编号, 名称) VALUES (?, ?)"), {tried, what});
            if (what == "refused")
                throw common::Refused(QStringLiteral("供应商名称不能为空！"), QStringLiteral("supplier"));
            if (what == "stock")
                throw common::Refused(QStringLiteral("三号库不存在，请检查！"));
            if (what == "missing")
                throw common::StockRowsMissing({{2, QStringLiteral("新建？"), QStringLiteral("没有")}});
            if (what == "deadlock")
                throw DbError(kDriverText, QStringLiteral("40P01"));
            if (what == "serialization")
                throw DbError(kDriverText, QStringLiteral("40001"));
            if (what == "failure")
                throw DbError(kDriverText, QStringLiteral("23505"));
            return SaveOutcome::done(QStringLiteral("DR240315001"), 0, {});
        });
        QCOMPARE(int(outcome.status), status);
        QCOMPARE(outcome.refusal.message, message);
        QCOMPARE(outcome.refusal.field, field);
        QCOMPARE(tried, tries);
        // For "deadlock,-" a count of 2 would mean that the first try's row had survived.
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 库房信息表")).toInt(), outcome.saved() ? 1 : 0);
        if (outcome.status == Status::NeedsAnswers) {
            // The size is checked first because a failed QCOMPARE leaves the test before the index
            // is used.
            QCOMPARE(int(outcome.questions.size()), 1);
            QCOMPARE(outcome.questions[0].id, 2);
            QCOMPARE(outcome.questions[0].declinedNotice, QStringLiteral("没有\n") + common::stockCreateFailedText());
        }
    }

    // The server names deadlocks and serialization failures by SQLSTATE;
    // the retry is decided on it, not on the text.
    void serverErrorsCarryTheirState()
    {
        TestDb t;
        try {
            // Both rows carry number 1 in a single statement, so the error comes from the database
            // itself and not from a DbError built by hand.
            t->exec(QStringLiteral("INSERT INTO 库房信息表(编号, 名称) VALUES (1, 'a'), (1, 'b')"));
            QFAIL("the duplicate key was accepted");
        } catch (const DbError& e) {
            QVERIFY(!e.isRetryable());
            // The exact state is compared on PostgreSQL only; on another backend the test asks no
            // more than that a duplicate key is not retryable.
            if (TestDb::backend() == platform::Backend::PostgreSQL)
                QCOMPARE(e.sqlState(), QStringLiteral("23505"));
        }
        QVERIFY(DbError(kDriverText, QStringLiteral("40P01")).isRetryable());
        QVERIFY(DbError(kDriverText, QStringLiteral("40001")).isRetryable());
    }

    // A store refuses on what it read inside its transaction by returning
    // the refusal: whatever it wrote before goes with the transaction.
    void returnedRefusalsRollBack()
    {
        TestDb t;
        const SaveOutcome refusedSave = common::saveInTransaction(t.db(), [&] {
            addStore(t.db(), 1);
            // Returned and not thrown, so the wrapper has to look at the outcome to know that it
            // must not commit.
            return SaveOutcome::refused(common::Refusal(QStringLiteral("名称已经存在！"), QStringLiteral("name")));
        });
        QCOMPARE(int(refusedSave.status), int(Status::Refused));
        QCOMPARE(refusedSave.refusal.field, QStringLiteral("name"));
        const WriteOutcome refusedWrite = common::writeInTransaction(t.db(), [&] {
            addStore(t.db(), 2);
            return WriteOutcome::refused(QStringLiteral("记录已经不存在！"));
        });
        QVERIFY(!refusedWrite.ok && !refusedWrite.failed);
        QCOMPARE(refusedWrite.refusal.message, QStringLiteral("记录已经不存在！"));
        // Checked before the count: the rows could still be sitting in an open transaction.
        QVERIFY(!t->inTransaction());
        QCOMPARE(storeRows(t.db()), 0);

        // After two refusals the same connection must still be able to commit; only this row,
        // number 3, may remain.
        const WriteOutcome written = common::writeInTransaction(t.db(), [&] {
            addStore(t.db(), 3);
            return WriteOutcome::done({QStringLiteral("操作成功！")});
        });
        QVERIFY(written.ok);
        QCOMPARE(written.notices, QStringList{QStringLiteral("操作成功！")});
        QCOMPARE(storeRows(t.db()), 1);
    }

    // A failed write is told apart from a refusal, in a plain message; the
    // driver's text goes to the log only.
    void failedWriteIsPlainAndLogged()
    {
        TestDb t;
        // Must stand before the write. The test also fails if no such warning arrives, so this
        // proves that the driver's text is logged.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("write failed: .*4711")));
        // The return type is spelled out because a body that only throws would be deduced as void.
        const WriteOutcome outcome = common::writeInTransaction(t.db(), [&]() -> QStringList {
            addStore(t.db(), 1);
            throw DbError(kDriverText, QStringLiteral("23505"));
        });
        // A refusal has both flags false; failed is what sets this case apart.
        QVERIFY(!outcome.ok && outcome.failed);
        QCOMPARE(outcome.refusal.message, common::kWriteFailed);
        QCOMPARE(storeRows(t.db()), 0);
    }

    // A read with a fallback: the value when the database answers, the
    // fallback and a line in the log when it fails.
    void readsFallBackWhenTheDatabaseFails()
    {
        TestDb t;
        addStore(t.db(), 7);
        // Runs the query anew on each call, so the same callable succeeds before the table is
        // dropped and throws after it.
        const auto names = [&] {
            return t->query(QStringLiteral("SELECT 名称 FROM 库房信息表 ORDER BY 编号")).texts();
        };
        // The fallback "-" differs from the stored 库7, so the result shows which of the two was
        // returned.
        QCOMPARE(common::readOr(names, QStringList{QStringLiteral("-")}), QStringList{QStringLiteral("库7")});
        QVERIFY(common::tryDb([&] { names(); }));

        dropTable(t.db(), QStringLiteral("库房信息表"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("database read failed: .+")));
        QCOMPARE(common::readOr(names, QStringList{QStringLiteral("-")}), QStringList{QStringLiteral("-")});
        // One ignoreMessage covers one message, so the second failing read needs its own.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("database read failed: .+")));
        QVERIFY(!common::tryDb([&] { names(); }));
        QVERIFY(!t->inTransaction());
    }
};

QUARROW_TEST(StoreTransactionTest)
#include "store_transaction_test.moc"
