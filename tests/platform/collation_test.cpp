#include "platform/db/collation.h"
#include "test_db.h"
#include "test_registry.h"

#include <QTest>

namespace {

QStringList storeNamesInPinyinOrder(platform::Db& db)
{
    return db.query("SELECT 名称 FROM 库房信息表 ORDER BY 名称 COLLATE pinyin, 编号").texts();
}

} // namespace

class CollationTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void namesComeBackInPinyinOrder_data();
    void namesComeBackInPinyinOrder();
    void reopenedConnectionStillKnowsTheOrder();
    void aboveFiguresLieOnlyTexts();
};

void CollationTest::namesComeBackInPinyinOrder_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("listed");

    // Code-point order would give 张 李 王 阿.
    QTest::newRow("Chinese names") << QStringList{"张三", "李四", "王五", "阿坝"}
                                   << QStringList{"阿坝", "李四", "王五", "张三"};
    QTest::newRow("common first character") << QStringList{"王五", "王二", "王八"}
                                            << QStringList{"王八", "王二", "王五"};
    // Letter case aside, then upper before lower as the code points have it.
    QTest::newRow("letters") << QStringList{"b", "B", "a", "A"} << QStringList{"A", "a", "B", "b"};
    QTest::newRow("digits, letters, Chinese") << QStringList{"钢筋", "2号库", "Z库", "10号库"}
                                              << QStringList{"10号库", "2号库", "钢筋", "Z库"};
}

// The same assertion runs on SQLite and on PostgreSQL: both list alike.
void CollationTest::namesComeBackInPinyinOrder()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, listed);
    TestDb t;
    for (int i = 0; i < stored.size(); ++i)
        t->exec("INSERT INTO 库房信息表(编号, 名称) VALUES (?, ?)", {i + 1, stored.at(i)});
    QCOMPARE(storeNamesInPinyinOrder(t.db()), listed);
}

void CollationTest::reopenedConnectionStillKnowsTheOrder()
{
    TestDb t;
    t->exec("INSERT INTO 库房信息表(编号, 名称) VALUES (1, '张三'), (2, '阿坝')");
    t->close();
    QVERIFY(t->open());
    QCOMPARE(storeNamesInPinyinOrder(t.db()), QStringList({"阿坝", "张三"}));
}

// A report read along an index in pinyin order takes the texts below
// pinyinAboveFigures() for those it must put in order itself, and the rest
// for texts in the grids' order: the server's collation splits them so.
void CollationTest::aboveFiguresLieOnlyTexts()
{
    const QStringList below{"", " 安", "8", "-5", "+3", ".5", "1,234.5", "12%", "1e5", "2024-01-05", "2024/1/5 08:30",
                            "12mm", "(新)", "#1", "¥5", "９号"};
    const QStringList above{"阿坝", "吖", "中", "A", "a", "z", "Φ12", "Ⅻ"};
    TestDb t;
    int number = 0;
    // Written as they are, as an older database holds them: a bound text
    // loses the blanks at its ends.
    for (const QString& text : below + above)
        t->exec(QStringLiteral("INSERT INTO 库房信息表(编号, 名称) VALUES (?, '%1')").arg(text), {++number});
    const platform::Rows found =
        t->query("SELECT 编号 FROM 库房信息表 WHERE 名称 COLLATE pinyin < ? ORDER BY 编号", {platform::pinyinAboveFigures()});
    QStringList foundBelow;
    for (int r = 0; r < found.size(); ++r)
        foundBelow << below.value(found.at(r, 0).toInt() - 1, QStringLiteral("above: ") + above.value(found.at(r, 0).toInt() - 1 - below.size()));
    QCOMPARE(foundBelow, below);
    for (const QString& text : above)
        QCOMPARE(platform::sortKeyOf(text).kind, platform::SortKind::Text);
}

QUARROW_TEST(CollationTest)
#include "collation_test.moc"
