/*
 * Drives common::insertRows against a TestDb created per run and reads the table back to see what
 * was stored. Qt Test pairs each slot with the _data slot of the same name and runs it once per
 * row, so the addColumn and QFETCH names and types must match.
 */
#include "common/flat_document.h"

#include "test_db.h"
#include "test_registry.h"

#include <QTest>

using platform::Db;

class InsertRowsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // More rows than one statement may carry values for: every row lands,
    // in order, a NULL stays NULL.
    void rowsBeyondOneStatement_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("one row") << 1;
        QTest::newRow("one statement full") << 499;
        // At 499 rows a statement, 1100 rows split into 499 + 499 + 102, so a short last statement
        // is covered too.
        QTest::newRow("three statements") << 1100;
    }

    void rowsBeyondOneStatement()
    {
        QFETCH(int, count);
        TestDb t;
        std::vector<QVariantList> rows;
        // Numbers start at 1, so rows 7, 14, 21 and so on carry a typed NULL name.
        for (int i = 1; i <= count; ++i)
            rows.push_back({i, i % 7 ? QVariant(QStringLiteral("库%1").arg(i)) : QVariant(QMetaType(QMetaType::QString))});
        common::insertRows(t.db(), QStringLiteral("库房信息表"), {QStringLiteral("编号"), QStringLiteral("名称")}, rows);

        const platform::Rows stored = t->query(QStringLiteral("SELECT 编号, 名称 FROM 库房信息表 ORDER BY 编号"));
        QCOMPARE(stored.size(), count);
        for (int i = 0; i < count; ++i) {
            QCOMPARE(stored.at(i, 0).toInt(), i + 1);
            QCOMPARE(stored.at(i, 1).isNull(), (i + 1) % 7 == 0);
            if (!stored.at(i, 1).isNull())
                QCOMPARE(stored.at(i, 1).toString(), QStringLiteral("库%1").arg(i + 1));
        }
    }

    // A row refused halfway through a statement of many rows: no row of it
    // stays, whether the statement ran alone or inside a transaction (which
    // may then only roll back).
    void refusedRowLeavesNoRow_data()
    {
        QTest::addColumn<bool>("inTransaction");
        QTest::newRow("alone") << false;
        QTest::newRow("in a transaction") << true;
    }

    void refusedRowLeavesNoRow()
    {
        QFETCH(bool, inTransaction);
        TestDb t;
        std::vector<QVariantList> rows;
        // Row 30 carries the NULL 编号, with 30 good rows ahead of it and 19 behind.
        for (int i = 0; i < 50; ++i)
            rows.push_back({i == 30 ? QVariant(QMetaType(QMetaType::QString)) : QVariant(QStringLiteral("DR240315001")),
                            QStringLiteral("材料%1").arg(i)});
        const QStringList columns{QStringLiteral("编号"), QStringLiteral("品名")};
        const auto insert = [&] { common::insertRows(t.db(), QStringLiteral("材料入库表"), columns, rows); };
        if (inTransaction) {
            // The inner catch swallows insert()'s error, so the DbError expected here has to come
            // from commit(). The Transaction is destroyed inside the macro, before the rows are
            // counted.
            QVERIFY_THROWS_EXCEPTION(platform::DbError, {
                platform::Transaction transaction(t.db());
                try {
                    insert();
                } catch (const platform::DbError&) {
                }
                transaction.commit();
            });
        } else {
            QVERIFY_THROWS_EXCEPTION(platform::DbError, insert());
        }
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 材料入库表")).toInt(), 0);
    }

    void noRowsWritesNothing()
    {
        TestDb t;
        common::insertRows(t.db(), QStringLiteral("库房信息表"), {QStringLiteral("编号"), QStringLiteral("名称")}, {});
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 库房信息表")).toInt(), 0);
    }
};

QUARROW_TEST(InsertRowsTest)
#include "insert_rows_test.moc"
