#include "review/review_lists.h"

#include "common/session.h"
#include "test_db.h"
#include "test_registry.h"

#include <QTest>

using platform::Db;

namespace {

// Receipts (or direct deliveries) in every review state, at the user's site
// and another; a document of two lines is listed once.
void addDocuments(Db& db, const QString& table)
{
    const QVariant none;
    struct Row {
        const char* number;
        const char* site;
        QVariant state;
        int level;
        QVariant reviewer;
    };
    const Row rows[] = {
        {"DR240301001", "一号工地", "未审核", 1, none},   {"DR240301001", "一号工地", "未审核", 1, none},
        {"DR240301002", "二号工地", "未审核", 1, none},   {"DR240301003", "一号工地", "通过", 1, "王五"},
        {"DR240301004", "二号工地", "通过", 1, "王五"},   {"DR240301005", "一号工地", "通过", 1, "赵六"},
        {"DR240301006", "一号工地", "未通过", 1, "王五"}, {"DR240301007", "一号工地", none, 0, none},
    };
    for (const Row& r : rows)
        db.exec(QStringLiteral("INSERT INTO %1(编号, 工地名称, 审核状态, 级别, 审核人, 品名) VALUES (?, ?, ?, ?, ?, '钢筋')")
                    .arg(table),
                {QString::fromUtf8(r.number), QString::fromUtf8(r.site), r.state, r.level, r.reviewer});
}

common::Session user(const QString& name)
{
    common::Session session;
    session.personId = QStringLiteral("000002");
    session.personName = name;
    session.sites = {QStringLiteral("一号工地")};
    return session;
}

QStringList numbers(const std::vector<review::ReviewListRow>& rows)
{
    QStringList result;
    for (const review::ReviewListRow& row : rows)
        result << row.number + u'@' + row.site;
    return result;
}

} // namespace

class ReviewListsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lists_data();
    void lists();
};

void ReviewListsTest::lists_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("pending");
    QTest::addColumn<QStringList>("reviewed");

    // Both lists keep to his sites; reviewed: his passes, the superuser's
    // every reviewer's; rejected and level-0 documents in neither. A search
    // narrows what the page shows and never changes whose or where.
    const QStringList pending = {"DR240301001@一号工地"};
    for (const char* kind : {"大材入库", "大材直进直出"}) {
        QTest::addRow("%s, reviewer", kind) << kind << "王五" << "" << pending << QStringList{"DR240301003@一号工地"};
        QTest::addRow("%s, superuser", kind)
            << kind << "Velkan" << "" << pending << QStringList{"DR240301003@一号工地", "DR240301005@一号工地"};
    }
    QTest::addRow("reviewer searches") << "大材入库" << "王五" << "DR2403" << pending
                                       << QStringList{"DR240301003@一号工地"};
    QTest::addRow("superuser searches") << "大材入库" << "Velkan" << "DR2403" << pending
                                        << QStringList{"DR240301003@一号工地", "DR240301005@一号工地"};
    QTest::addRow("search narrows") << "大材入库" << "Velkan" << "005" << QStringList{}
                                    << QStringList{"DR240301005@一号工地"};
    QTest::addRow("nothing reviewed yet") << "大材入库" << "李四" << "" << pending << QStringList{};
}

void ReviewListsTest::lists()
{
    QFETCH(QString, kind);
    QFETCH(QString, user);
    QFETCH(QString, search);
    QFETCH(QStringList, pending);
    QFETCH(QStringList, reviewed);
    TestDb t;
    const review::ReviewKind* reviewKind = review::findKind(kind);
    QVERIFY(reviewKind);
    addDocuments(t.db(), reviewKind->table);
    const common::Session session = ::user(user);
    review::ReviewListShape shape;
    shape.filterColumns = {QStringLiteral("编号")};
    shape.filterText = search;
    QCOMPARE(numbers(review::pendingList(t.db(), session, *reviewKind, shape)), pending);
    QCOMPARE(numbers(review::reviewedList(t.db(), session, *reviewKind, shape)), reviewed);
    // An exact search keeps the same rule.
    if (!search.isEmpty())
        return;
    review::ReviewListShape exact;
    exact.equals = {qMakePair(QStringLiteral("工地名称"), QStringLiteral("一号工地"))};
    QCOMPARE(numbers(review::reviewedList(t.db(), session, *reviewKind, exact)), reviewed);
}

QUARROW_TEST(ReviewListsTest)
#include "review_lists_test.moc"
