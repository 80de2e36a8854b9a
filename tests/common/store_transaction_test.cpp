#include "common/stock_posting.h"
#include "common/store_transaction.h"

#include "test_db.h"
#include "test_registry.h"

#include <QTest>

using common::SaveOutcome;
using platform::Db;
using platform::DbError;
using Status = SaveOutcome::Status;

namespace {

const QString kDriverText = QStringLiteral("ERROR: deadlock detected DETAIL: Process 4711 waits for 供应商=宏达建材");

} // namespace

class StoreTransactionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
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
        QTest::newRow("a deadlock once: run again") << "deadlock,-" << int(Status::Saved) << QString() << QString() << 2;
        QTest::newRow("a serialization failure once: run again")
            << "serialization,-" << int(Status::Saved) << QString() << QString() << 2;
        QTest::newRow("deadlocked every time: a plain message")
            << "deadlock,deadlock,deadlock,deadlock,deadlock,-" << int(Status::Failed) << platform::kDatabaseBusy
            << QString() << 5;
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
            const QString what = plan.value(tried++);
            t->exec(QStringLiteral("INSERT INTO 库房信息表(编号, 名称) VALUES (?, ?)"), {tried, what});
            if (what == "refused")
                throw common::Refused(QStringLiteral("供应商名称不能为空！"), QStringLiteral("supplier"));
            if (what == "stock")
                throw common::StockRefusal(QStringLiteral("三号库不存在，请检查！"));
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
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 库房信息表")).toInt(), outcome.saved() ? 1 : 0);
        if (outcome.status == Status::NeedsAnswers) {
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
            t->exec(QStringLiteral("INSERT INTO 库房信息表(编号, 名称) VALUES (1, 'a'), (1, 'b')"));
            QFAIL("the duplicate key was accepted");
        } catch (const DbError& e) {
            QVERIFY(!e.isRetryable());
            if (TestDb::backend() == platform::Backend::PostgreSQL)
                QCOMPARE(e.sqlState(), QStringLiteral("23505"));
        }
        QVERIFY(DbError(kDriverText, QStringLiteral("40P01")).isRetryable());
        QVERIFY(DbError(kDriverText, QStringLiteral("40001")).isRetryable());
    }
};

QUARROW_TEST(StoreTransactionTest)
#include "store_transaction_test.moc"
