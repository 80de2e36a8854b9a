/*
 * Checks which loans BorrowQueryStore::find returns for one condition at a time, and that it
 * refuses a date it cannot read. The data rows name a member of BorrowQueryConditions and its
 * text; the test sets that member, runs the query as the fixture's user and compares the loan
 * numbers found.
 */
#include "common/session.h"
#include "materials/borrow_query_store.h"

#include "material_store_fixture.h"
#include "test_db.h"
#include "test_registry.h"

#include <QTest>

using materials::BorrowQueryConditions;
using materials::BorrowQueryStore;
using platform::Db;

namespace {

// JY1 and JY2 of 一号工地, JY3 of 二号工地 (outside the user's sites).
void addQueryLoans(Db& db)
{
    // The values overlap on purpose: JY3 shares borrower, returner and return date with JY1, so
    // only the site limit keeps it out, and JY2 was lent on the day JY1 came back, so mixing up
    // the two dates would find the wrong loan.
    const QString insert = QStringLiteral(
        "INSERT INTO 借用表(编号, 日期, 品名, 规格, 数量, 已还数量, 经手人, 归还人, 归还日期, 制单人, 归还标志, 工地名称, "
        "承包商名称) VALUES (?, ?, '扣件', '直角', ?, ?, ?, ?, ?, '张三', ?, ?, '木工班')");
    db.exec(insert, {"JY1", "2024-03-01", 10.0, 4.0, "王五", "李四", "2024-03-09", "未还", "一号工地"});
    // The typed null variants store NULL: nobody has returned anything on JY2 yet.
    db.exec(insert, {"JY2", "2024-03-09", 5.0, 0.0, "赵六", QVariant(QMetaType(QMetaType::QString)),
                     QVariant(QMetaType(QMetaType::QString)), "未还", "一号工地"});
    db.exec(insert, {"JY3", "2024-03-02", 7.0, 0.0, "王五", "李四", "2024-03-09", "未还", "二号工地"});
}

} // namespace

class BorrowQueryStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void conditionsFindLines_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("numbers");
        QTest::newRow("none") << "" << "" << QStringList{"JY1", "JY2"};
        QTest::newRow("借用人") << "person" << " 王五 " << QStringList{"JY1"};
        QTest::newRow("归还人") << "returnedBy" << "李四" << QStringList{"JY1"};
        QTest::newRow("site outside the user's") << "site" << "二号工地" << QStringList{};
        QTest::newRow("blanks are no condition") << "person" << "  " << QStringList{"JY1", "JY2"};
        QTest::newRow("a blank date is no condition") << "loanDate" << "   " << QStringList{"JY1", "JY2"};
        QTest::newRow("归还日期 compares the return") << "returnDate" << "2024-03-09" << QStringList{"JY1"};
        // Written unlike the stored 2024-03-09, yet it must match, so the text is read as a date.
        QTest::newRow("借用日期") << "loanDate" << "2024/3/9" << QStringList{"JY2"};
    }
    void conditionsFindLines()
    {
        QFETCH(QString, member);
        QFETCH(QString, value);
        QFETCH(QStringList, numbers);
        TestDb t;
        addQueryLoans(t.db());
        BorrowQueryConditions c;
        // Maps the names in the data rows to the fields of c; at() throws on a name missing here.
        std::map<QString, QString*> members{{"person", &c.person}, {"returnedBy", &c.returnedBy}, {"site", &c.site},
                                            {"returnDate", &c.returnDate}, {"loanDate", &c.loanDate}};
        if (!member.isEmpty())
            *members.at(member) = value;
        const common::Session session = material_store_fixture::user();
        const materials::BorrowQueryResult result = BorrowQueryStore(t.db(), session).find(c);
        QVERIFY(!result.refusal);
        QStringList found;
        for (const QStringList& row : result.rows)
            found << row.at(1);
        // Compares the order as well as the numbers.
        QCOMPARE(found, numbers);
        // The row with the foreign site finds nothing, and front() on an empty result is
        // undefined. Cell 0 is a running number from 1, cell 1 the loan number.
        if (!result.rows.empty()) {
            QCOMPARE(result.rows.front().at(0), QStringLiteral("1"));
            QCOMPARE(result.rows.front().size(), 13);
        }
    }

    void badDateRefused()
    {
        TestDb t;
        const common::Session session = material_store_fixture::user();
        BorrowQueryConditions c;
        c.returnDate = QStringLiteral("昨天");
        const materials::BorrowQueryResult result = BorrowQueryStore(t.db(), session).find(c);
        // Checked first because the next line reads through it. The field names the condition at
        // fault.
        QVERIFY(result.refusal);
        QCOMPARE(result.refusal->field, QStringLiteral("returnDate"));
    }
};

QUARROW_TEST(BorrowQueryStoreTest)
#include "borrow_query_store_test.moc"
