#include "common/names.h"
#include "common/session.h"
#include "dialogs/return_search_store.h"
#include "dialogs/return_search_table.h"

#include "material_store_fixture.h"
#include "test_db.h"
#include "test_registry.h"

#include <QTest>

using dialogs::ReturnSearchConditions;
using dialogs::ReturnSearchStore;
using platform::Db;

namespace {

// Loans: JY1 of 一号工地 today (10 lent, 4 back, open), JY2 of 一号工地 on
// 2024-03-01 (5, closed), JY3 of 二号工地 today (outside the user's sites).
void addLoans(Db& db)
{
    const QVariant today = db.serverToday().toString(Qt::ISODate);
    const QString insert = QStringLiteral(
        "INSERT INTO 借用表(编号, 日期, 品名, 规格, 数量, 已还数量, 经手人, 制单人, 归还标志, 工地名称, 承包商名称, 单位, 库房名称, 类别) "
        "VALUES (?, ?, '扣件', '直角', ?, ?, ?, '张三', ?, ?, '木工班', '个', '一号库', '零星材料')");
    db.exec(insert, {"JY1", today, 10.0, 4.0, "王五", "未还", "一号工地"});
    db.exec(insert, {"JY2", "2024-03-01", 5.0, 5.0, "赵六", "已还", "一号工地"});
    db.exec(insert, {"JY3", today, 7.0, 0.0, "王五", "未还", "二号工地"});
}

// Number and quantity cell of each row found.
QStringList searchedLoans(Db& db, int code, const ReturnSearchConditions& conditions)
{
    const common::Session session = material_store_fixture::user();
    ReturnSearchStore store(db, session, *dialogs::returnSearchCaller(code));
    const dialogs::ReturnSearchResult result = store.search(conditions);
    QStringList rows;
    for (size_t i = 0; i < result.rows.size(); ++i)
        rows << result.rows[i].at(1) + u'/' + result.rows[i].at(5) + (result.versions[i].isEmpty() ? "/-" : "");
    return rows;
}

} // namespace

class BorrowSearchTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Loans (8) find every state with the stored quantity; returns of
    // loans (9) find the open ones with what is still out. Each row carries
    // its number and version; nothing leaves the user's sites.
    void conditionsFindRows_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("person");
        QTest::addColumn<bool>("todayOnly");
        QTest::addColumn<QStringList>("rows");
        const int loans = names::return_search::kBorrowing;
        const int returns = names::return_search::kBorrowingReturns;
        QTest::newRow("8 none") << loans << "" << "" << false << QStringList{"JY2/5", "JY1/10"};
        QTest::newRow("9 none") << returns << "" << "" << false << QStringList{"JY1/6"};
        QTest::newRow("8 today default") << loans << "" << "" << true << QStringList{"JY1/10"};
        QTest::newRow("8 number of another site") << loans << "JY3" << "" << false << QStringList{};
        QTest::newRow("8 number only") << loans << "JY2" << "" << false << QStringList{"JY2/5"};
        QTest::newRow("9 closed number") << returns << "JY2" << "" << false << QStringList{};
        QTest::newRow("8 borrower") << loans << "" << "赵六" << false << QStringList{"JY2/5"};
    }
    void conditionsFindRows()
    {
        QFETCH(int, code);
        QFETCH(QString, number);
        QFETCH(QString, person);
        QFETCH(bool, todayOnly);
        QFETCH(QStringList, rows);
        TestDb t;
        addLoans(t.db());
        ReturnSearchConditions c;
        c.number = number;
        c.person = person;
        if (todayOnly)
            c.from = c.to = t.db().serverToday().toString(Qt::ISODate);
        QCOMPARE(searchedLoans(t.db(), code, c), rows);
    }

    // A date that is not one is refused, naming its field, with no rows.
    void badDateFindsNothing()
    {
        TestDb t;
        addLoans(t.db());
        const common::Session session = material_store_fixture::user();
        ReturnSearchStore store(t.db(), session, *dialogs::returnSearchCaller(names::return_search::kBorrowingReturns));
        ReturnSearchConditions c;
        c.from = QStringLiteral("3月");
        const dialogs::ReturnSearchResult result = store.search(c);
        QVERIFY(result.refusal);
        QCOMPARE(result.refusal->field, QStringLiteral("from"));
        QVERIFY(result.rows.empty());
    }
};

QUARROW_TEST(BorrowSearchTest)
#include "borrow_search_test.moc"
