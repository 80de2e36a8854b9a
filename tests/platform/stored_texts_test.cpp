#include "test_db.h"
#include "test_registry.h"

#include <QTest>

using platform::Db;

namespace {

const QString kIdeographic(QChar(0x3000));
const QString kBom(QChar(0xFEFF));
const QString kZeroWidth(QChar(0x200B));

// A text written into the statement itself, as an older build or another
// program stored it: a bound text would be trimmed on the way.
QString literal(const QString& text)
{
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

// The texts of `column` in `table` by 编号, each read after a character of
// the test's own: PostgreSQL's driver drops a U+FEFF a text begins with.
QStringList column(Db& db, const QString& column, const QString& table, const QString& where = QStringLiteral("1 = 1"))
{
    QStringList values;
    const platform::Rows rows =
        db.query(QStringLiteral("SELECT '|' || %1 FROM %2 WHERE %3 ORDER BY 编号").arg(column, table, where));
    for (int r = 0; r < rows.size(); ++r)
        values << (rows.at(r, 0).isNull() ? QStringLiteral("<null>") : rows.at(r, 0).toString().mid(1));
    return values;
}

} // namespace

class StoredTextsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyTableHasItsTextsTrimmed();
    void aRowThatWouldRepeatAUniqueKeyIsLeftAndTold();
    void stockRowsOfOneMaterialAreAddedTogether();
};

// Every column of texts of every table, one the program never heard of
// included, as trimmedText trims them: the ends alone, the text inside, a
// NULL and the numbers beside them as they were.
void StoredTextsTest::everyTableHasItsTextsTrimmed()
{
    TestDb t;
    t->exec("CREATE TABLE 另一程序的表 (编号 INTEGER, 名称 VARCHAR(40), 说明 TEXT, 数量 DOUBLE PRECISION)");
    const QStringList stored{QStringLiteral(" 宏达建材 "), QStringLiteral("宏达建材") + kIdeographic,
                             kBom + QStringLiteral("宏达 建材"), QStringLiteral("宏达建材\t") + kZeroWidth, kZeroWidth};
    for (int i = 0; i < stored.size(); ++i) {
        t->exec(QStringLiteral("INSERT INTO 另一程序的表 VALUES (%1, %2, NULL, 1.5)").arg(i).arg(literal(stored.at(i))));
        t->exec(QStringLiteral("INSERT INTO 材料入库表 (编号, 姓名, 品名, 数量, 状态) VALUES ('DR%1', %2, %2, 1.5, 1)")
                    .arg(i)
                    .arg(literal(stored.at(i))));
    }
    QCOMPARE(bringUpToThisBuild(t.db()), QStringList());
    const QStringList trimmed{"宏达建材", "宏达建材", "宏达 建材", "宏达建材", ""};
    QCOMPARE(column(t.db(), "名称", "另一程序的表"), trimmed);
    QCOMPARE(column(t.db(), "姓名", "材料入库表"), trimmed);
    QCOMPARE(column(t.db(), "品名", "材料入库表"), trimmed);
    const platform::Rows others = t->query("SELECT DISTINCT 说明, 数量 FROM 另一程序的表");
    QCOMPARE(others.size(), 1);
    QVERIFY(others.at(0, 0).isNull());
    QCOMPARE(others.at(0, 1).toDouble(), 1.5);
}

// Two suppliers that trimming would make one name, which the table keeps
// unique: the one stored trimmed stays, the other is left as stored and
// named with the characters at its ends. Of two untrimmed twins without a
// trimmed one, one is trimmed and the other left. The step is told so.
void StoredTextsTest::aRowThatWouldRepeatAUniqueKeyIsLeftAndTold()
{
    TestDb t;
    const QStringList names{QStringLiteral("宏达建材"), QStringLiteral("宏达建材") + kIdeographic,
                            QStringLiteral("宏远钢材 "), kBom + QStringLiteral("宏远钢材"), QStringLiteral("远方砂石 ")};
    for (int i = 0; i < names.size(); ++i)
        t->exec(QStringLiteral("INSERT INTO 原材料供应商 (编号, 供应商名称, 地址) VALUES (%1, %2, ' 北京 ')")
                    .arg(i + 1)
                    .arg(literal(names.at(i))));
    const QStringList told = bringUpToThisBuild(t.db());
    const QStringList stored = column(t.db(), "供应商名称", "原材料供应商");
    QCOMPARE(stored.at(0), QStringLiteral("宏达建材"));
    QCOMPARE(stored.at(1), names.at(1));
    QVERIFY2(stored.at(2) == QStringLiteral("宏远钢材") ? stored.at(3) == names.at(3)
                                                        : stored.at(3) == QStringLiteral("宏远钢材") && stored.at(2) == names.at(2),
             qPrintable(stored.join(u'|')));
    QCOMPARE(stored.at(4), QStringLiteral("远方砂石"));
    // The rest of a row left as stored is left too; every other row's is trimmed.
    QCOMPARE(column(t.db(), "地址", "原材料供应商", "编号 IN (1, 5)"), QStringList({"北京", "北京"}));
    QCOMPARE(told.size(), 3);
    QVERIFY2(told.at(0).contains(QStringLiteral("保持原样")), qPrintable(told.join(u'\n')));
    QVERIFY2(told.contains(QStringLiteral("原材料供应商：供应商名称“宏达建材”（后有 U+3000），地址“北京”（前有 U+0020，后有 U+0020）")),
             qPrintable(told.join(u'\n')));
    QVERIFY2(told.filter(QStringLiteral("原材料供应商：供应商名称“宏远钢材”")).size() == 1, qPrintable(told.join(u'\n')));
}

// A store's stock of a material is one row: rows that trimming makes one
// material of one store are added into the row stored trimmed (else the
// first), quantities and amounts, the price their quotient, and the others
// go, told. Another store's row and a row of another spec stay apart.
void StoredTextsTest::stockRowsOfOneMaterialAreAddedTogether()
{
    TestDb t;
    t->exec("INSERT INTO 库房信息表 (编号, 名称) VALUES (1, '一号库'), (2, '二号库')");
    const QString insert = QStringLiteral("INSERT INTO 材料规格表 (编号, 类别, 品名, 规格, 类别2, 单位, 数量, 金额, 单位平均价格, 库房编号) "
                                          "VALUES (%1, '大材', %2, %3, %4, '吨', %5, %6, %7, %8)");
    const auto add = [&](int id, const QString& name, const QString& spec, const QString& subclass, double quantity,
                         double amount, int store) {
        t->exec(insert.arg(id)
                    .arg(literal(name), literal(spec), subclass.isNull() ? QStringLiteral("NULL") : literal(subclass))
                    .arg(quantity)
                    .arg(amount)
                    .arg(quantity != 0 ? amount / quantity : 0)
                    .arg(store));
    };
    add(1, "钢筋", "Φ12", QString(), 10, 100, 1);
    add(2, QStringLiteral("钢筋") + kIdeographic, "Φ12", QString(), 5, 60, 1);
    add(3, "钢筋", "Φ12 ", " ", 2, 20, 1);
    add(4, "钢筋", "Φ12", QString(), 7, 70, 2);
    add(5, "钢筋", "Φ14", QString(), 1, 11, 1);
    add(6, "水泥 ", "P42.5", QString(), 3, 30, 1);
    add(7, kBom + QStringLiteral("水泥"), "P42.5", QString(), 1, 10, 1);
    const QStringList told = bringUpToThisBuild(t.db());
    const platform::Rows rows =
        t->query("SELECT 编号, 品名, 规格, 类别2, 数量, 金额, 单位平均价格 FROM 材料规格表 WHERE 库房编号 IS NOT NULL ORDER BY 编号");
    QStringList stock;
    for (int r = 0; r < rows.size(); ++r) {
        QStringList values;
        for (int c = 0; c < rows.columnCount(); ++c)
            values << (rows.at(r, c).isNull() ? QStringLiteral("-")
                       : c >= 4                ? QString::number(rows.at(r, c).toDouble(), 'g', 6)
                                               : rows.at(r, c).toString());
        stock << values.join(u' ');
    }
    QCOMPARE(stock, QStringList({"1 钢筋 Φ12 - 17 180 10.588", "4 钢筋 Φ12 - 7 70 10", "5 钢筋 Φ14 - 1 11 11",
                                 "6 水泥 P42.5 - 4 40 10"}));
    QCOMPARE(told.filter(QStringLiteral("已合为一行")).size(), 3);
    QVERIFY2(told.contains(QStringLiteral("库存：库房“一号库”中钢筋 Φ12有两行库存，已合为一行：编号 2 的一行文字两端带空白或"
                                          "看不见的字符，它的数量和金额已加到另一行上")),
             qPrintable(told.join(u'\n')));
}

QUARROW_TEST(StoredTextsTest)
#include "stored_texts_test.moc"
