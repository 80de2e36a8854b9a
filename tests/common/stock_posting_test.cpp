/*
 * Tests how document lines change the stock rows: posting, reversing, reposting an edited
 * document, creating missing rows and drawing row numbers. A StockLine names its row by class,
 * name, spec and store, with an optional sub-class; the posting runs inside a Transaction, finds
 * the row and rewrites quantity, amount and average price. Most tests seed rows with addRow, post
 * lines built by line(), and compare rowStock with worked figures. The last group runs two
 * workstations at once, to show that no receipt is lost and that saves do not deadlock.
 */
#include "common/row_ids.h"
#include "common/stock_posting.h"

#include "test_db.h"
#include "test_registry.h"
#include "workstations.h"

#include <QTest>

using common::findMissingStockRows;
using common::MissingStockRow;
using common::nextIntegerId;
using common::postStockLines;
using common::repostStockLines;
using common::reverseStockLines;
using common::StockLine;
using common::StockOp;
using common::StockPostingResult;
using common::Refused;
using common::StockRowsToCreate;
using platform::Db;
using platform::DbError;
using platform::Transaction;

namespace {

const QString kStore = QStringLiteral("一号库");
const QString kOtherStore = QStringLiteral("二号库");
const QString kNegative = QStringLiteral("钢筋 Φ12数量超过库存,请核实;库存将为负数！");
const QString kCreated = QStringLiteral("在物资库中新建该种物资成功！");
// A null that carries the type double, bound as SQL NULL for an empty quantity, amount or price.
const QVariant kNull = QVariant(QMetaType(QMetaType::Double));

// Doubles compared bit for bit; NULL shows as "NULL".
QString exact(const QVariant& value)
{
    return value.isNull() ? QStringLiteral("NULL") : QString::number(value.toDouble(), 'g', 17);
}

// A row's three figures as text from exact(), so equality is exact and NULL differs from 0.
struct Stock {
    QString quantity, amount, price;
    bool operator==(const Stock&) const = default;
};

// QCOMPARE picks this overload up to print both sides when they differ.
char* toString(const Stock& s)
{
    return QTest::toString(QStringLiteral("数量 %1, 金额 %2, 单位平均价格 %3").arg(s.quantity, s.amount, s.price));
}

Stock stock(const QVariant& quantity, const QVariant& amount, const QVariant& price)
{
    return {exact(quantity), exact(amount), exact(price)};
}

void addStores(Db& db)
{
    db.exec(QStringLiteral("INSERT INTO 库房信息表(编号, 名称) VALUES (1, ?), (2, ?)"), {kStore, kOtherStore});
}

// A stock row of 钢筋 Φ12 (大材) in store 1 unless told otherwise.
void addRow(Db& db, int id, const QVariant& quantity, const QVariant& amount, const QVariant& price,
            const QVariant& subclass = QVariant(QMetaType(QMetaType::QString)), int store = 1,
            const QString& name = QStringLiteral("钢筋"))
{
    // The class 大材, the spec Φ12 and the unit 吨 are fixed to the values line() uses, so a default
    // line finds a default row.
    db.exec(QStringLiteral("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量, 金额, 单位平均价格) "
                           "VALUES (?, '大材', ?, ?, 'Φ12', '吨', ?, ?, ?, ?)"),
            {id, subclass, name, store, quantity, amount, price});
}

Stock rowStock(Db& db, int id)
{
    const platform::Rows rows =
        db.query(QStringLiteral("SELECT 数量, 金额, 单位平均价格 FROM 材料规格表 WHERE 编号 = ?"), {id});
    // Gives a mismatch that reads "no row" instead of reading cells that do not exist.
    if (rows.isEmpty())
        return {QStringLiteral("no row"), {}, {}};
    return stock(rows.at(0, 0), rows.at(0, 1), rows.at(0, 2));
}

int count(Db& db, const QString& sql, const QVariantList& params = {})
{
    return db.scalar(sql, params).toInt();
}

// The line gives its store by name while the row holds a number, so posting needs the names from
// addStores. The sub-class is left unset, which means that it is not looked at; setting it to an
// empty QString instead asks for a row without one.
StockLine line(StockOp op, double quantity, double amount = 0, const QString& store = kStore)
{
    StockLine l;
    l.op = op;
    l.category = QStringLiteral("大材");
    l.name = QStringLiteral("钢筋");
    l.spec = QStringLiteral("Φ12");
    l.storeName = store;
    l.quantity = quantity;
    l.amount = amount;
    l.unit = QStringLiteral("吨");
    return l;
}

// The create argument lists the indexes of lines whose missing row may be created. The default
// list is empty, so a missing row is refused.
StockPostingResult postCommitted(Db& db, const std::vector<StockLine>& lines, const StockRowsToCreate& create = {})
{
    Transaction save(db);
    StockPostingResult result = postStockLines(db, lines, create);
    save.commit();
    return result;
}

QString refusalOf(const std::function<void()>& action)
{
    try {
        // A Transaction inside the action is destroyed while the exception unwinds, so its changes
        // are already rolled back when the text comes back. Exceptions of other types pass
        // through.
        action();
    } catch (const Refused& e) {
        return e.text();
    }
    return QStringLiteral("no refusal");
}

} // namespace

// Needed for QFETCH and addColumn to carry a Stock in a QVariant; it has to stand outside the
// unnamed namespace.
Q_DECLARE_METATYPE(Stock)

class StockPostingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void longDocumentsPostEveryLine();
    void postsOneLine_data();
    void postsOneLine();
    void reversalIsTheExactInverse_data();
    void reversalIsTheExactInverse();
    void editRepostsTheDocument();
    void createsAMissingRowWhenAgreed();
    void missingRowWithoutAgreementRefusesTheSave();
    void findsTheRowByItsKey();
    void refusals();
    void newRowNumbersFollowTheHighest();
    void concurrentReceiptsOnOneRow();
    void oppositeTransfersDoNotDeadlock();
    void largeDocumentsLockInOneOrder();
};

void StockPostingTest::postsOneLine_data()
{
    // Holds the numeric value of a StockOp, cast back in the test; the row titles say which
    // movement it is.
    QTest::addColumn<int>("op");
    QTest::addColumn<bool>("bySubclass");
    QTest::addColumn<bool>("recalculate");
    QTest::addColumn<bool>("quantityOnly");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("oldQuantity");
    QTest::addColumn<double>("amount");
    QTest::addColumn<Stock>("before");
    QTest::addColumn<Stock>("after");
    QTest::addColumn<QStringList>("notices");

    const Stock row10at5 = stock(10.0, 50.0, 5.0);
    // 10 + 10 = 20 and 50 + 100 = 150, so the average becomes 150 / 20 = 7.5.
    QTest::newRow("receipt recomputes the average") << 1 << true << true << false << 10.0 << 0.0 << 100.0
                                                    << row10at5 << stock(20.0, 150.0, 7.5) << QStringList();
    // The same movement without recalculateAverage: quantity and amount grow alike, but the price
    // stays 5.
    QTest::newRow("return keeps the average") << 1 << false << false << false << 10.0 << 0.0 << 100.0 << row10at5
                                              << stock(20.0, 150.0, 5.0) << QStringList();
    // 100 - 30 = 70 over 6 is 11.6667, stored as 11.667. An issue recomputes although recalculate
    // is false.
    QTest::newRow("issue recomputes to 3 decimals") << 3 << true << false << false << 4.0 << 0.0 << 30.0
                                                    << stock(10.0, 100.0, 10.0) << stock(6.0, 70.0, 11.667)
                                                    << QStringList();
    // With quantity 0 there is nothing to divide by, so the old average stays, even though an
    // amount of 20 is left over.
    QTest::newRow("issue of the whole stock keeps the average")
        << 3 << false << false << false << 10.0 << 0.0 << 80.0 << stock(10.0, 100.0, 10.0)
        << stock(0.0, 20.0, 10.0) << QStringList();
    // The notice is a warning and no refusal: the row really goes to -2 and -20, and -20 / -2 is
    // still 10.
    QTest::newRow("issue below zero warns and posts") << 3 << false << false << false << 12.0 << 0.0 << 120.0
                                                      << stock(10.0, 100.0, 10.0) << stock(-2.0, -20.0, 10.0)
                                                      << QStringList{kNegative};
    // Nothing is added, yet the average 4 is corrected to 50 / 10 = 5.
    QTest::newRow("zero receipt still recomputes") << 1 << false << true << false << 0.0 << 0.0 << 0.0
                                                   << stock(10.0, 50.0, 4.0) << row10at5 << QStringList();
    QTest::newRow("empty quantity and amount count as zero") << 1 << false << true << false << 5.0 << 0.0 << 10.0
                                                             << stock(kNull, kNull, kNull) << stock(5.0, 10.0, 2.0)
                                                             << QStringList();
    // The plain double sum 0.1 + 0.2 is not the double 0.3; rounding to 15 digits before storing
    // makes it so, and exact() would show the difference.
    QTest::newRow("sums stored to 15 digits") << 1 << false << false << false << 0.2 << 0.0 << 0.2
                                              << stock(0.1, 0.1, 1.0) << stock(0.3, 0.3, 1.0) << QStringList();
    // 2.001 / 2 = 1.0005, which must become 1.001 and not 1.000.
    QTest::newRow("average rounds its half up") << 1 << false << true << false << 2.0 << 0.0 << 2.001
                                                << stock(0.0, 0.0, 0.0) << stock(2.0, 2.001, 1.001) << QStringList();
    // Replaces an earlier quantity by a new one: 10 - 5 + 3 = 8. Amount and average stay.
    QTest::newRow("requantify") << 2 << false << false << false << 3.0 << 5.0 << 0.0 << row10at5
                                << stock(8.0, 50.0, 5.0) << QStringList();
    // Lending went down from 5 to 3, so 2 come back: 10 + 5 - 3 = 12, and the amount grows by 2 *
    // 5 to 60.
    QTest::newRow("revise lending at the average") << 4 << false << false << false << 3.0 << 5.0 << 0.0 << row10at5
                                                   << stock(12.0, 60.0, 5.0) << QStringList();
    // With a sub-class given, the quantity moves in the same way but the amount stays at 50.
    QTest::newRow("revise lending by sub-class keeps the amount")
        << 4 << true << false << false << 3.0 << 5.0 << 0.0 << row10at5 << stock(12.0, 50.0, 5.0) << QStringList();
    // A count sets the quantity instead of adding to it, and the amount is worked out afresh: 8 *
    // 2.5 = 20, whatever it was before.
    QTest::newRow("count values at the average") << 5 << false << false << false << 8.0 << 0.0 << 0.0
                                                 << stock(10.0, 50.0, 2.5) << stock(8.0, 20.0, 2.5) << QStringList();
    // Without a price the amount cannot be known, so it becomes NULL and the old 50 is not kept.
    // Lending in the same situation is refused, as refusals() shows.
    QTest::newRow("count without an average") << 5 << false << false << false << 8.0 << 0.0 << 0.0
                                              << stock(10.0, 50.0, kNull) << stock(8.0, kNull, kNull)
                                              << QStringList();
    // 3 leave at the average 5: 10 - 3 = 7 and 50 - 15 = 35. The next row runs the same figures
    // backwards.
    QTest::newRow("lend at the average") << 6 << false << false << false << 3.0 << 0.0 << 0.0 << row10at5
                                         << stock(7.0, 35.0, 5.0) << QStringList();
    QTest::newRow("return of lent at the average") << 7 << false << false << false << 3.0 << 0.0 << 0.0
                                                   << stock(7.0, 35.0, 5.0) << row10at5 << QStringList();
    QTest::newRow("lend by sub-class changes nothing") << 6 << true << false << false << 3.0 << 0.0 << 0.0
                                                       << row10at5 << row10at5 << QStringList();
    // The warning depends on the quantity the row has after the line, not on whether the line
    // changed it.
    QTest::newRow("untouched negative row still warns") << 7 << true << false << false << 3.0 << 0.0 << 0.0
                                                        << stock(-1.0, -5.0, 5.0) << stock(-1.0, -5.0, 5.0)
                                                        << QStringList{kNegative};
    // quantityOnly moves 10 to 15 and leaves amount and average alone, so the average is no longer
    // amount over quantity.
    QTest::newRow("rented arrival moves the quantity only") << 1 << false << false << true << 5.0 << 0.0 << 0.0
                                                            << row10at5 << stock(15.0, 50.0, 5.0) << QStringList();
    QTest::newRow("rented return keeps amount and average") << 3 << false << false << true << 4.0 << 0.0 << 0.0
                                                            << row10at5 << stock(6.0, 50.0, 5.0) << QStringList();
}

void StockPostingTest::postsOneLine()
{
    QFETCH(int, op);
    QFETCH(bool, bySubclass);
    QFETCH(bool, recalculate);
    QFETCH(bool, quantityOnly);
    QFETCH(double, quantity);
    QFETCH(double, oldQuantity);
    QFETCH(double, amount);
    QFETCH(Stock, before);
    QFETCH(Stock, after);
    QFETCH(QStringList, notices);
    TestDb t;
    addStores(t.db());
    // Turns the text from exact() back into a value to store; 17 digits read back as the very same
    // double.
    auto value = [](const QString& text) { return text == u"NULL" ? kNull : QVariant(text.toDouble()); };
    addRow(t.db(), 1, value(before.quantity), value(before.amount), value(before.price));

    StockLine l = line(StockOp(op), quantity, amount);
    l.oldQuantity = oldQuantity;
    l.recalculateAverage = recalculate;
    l.quantityOnly = quantityOnly;
    if (bySubclass)
        l.subclass = QString();   // no sub-class: matches the row's NULL 类别2
    QCOMPARE(postCommitted(t.db(), {l}).notices, notices);
    QCOMPARE(rowStock(t.db(), 1), after);
}

void StockPostingTest::reversalIsTheExactInverse_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<bool>("recalculate");
    QTest::addColumn<bool>("quantityOnly");
    QTest::addColumn<double>("price");   // the average after the reversal

    // The row's average 4 is not 金额 / 数量 (set by hand in the catalogue):
    // a movement that recomputes it leaves 5 after its reversal.
    QTest::newRow("receipt") << 1 << true << false << 5.0;
    // The return kept the average; taking it back must keep it too.
    QTest::newRow("return") << 1 << false << false << 4.0;
    QTest::newRow("issue") << 3 << false << false << 5.0;
    // Lending is valued at the average: 3 * 4 = 12 goes out and 12 comes back, and the price 4 is
    // untouched both ways.
    QTest::newRow("lend") << 6 << false << false << 4.0;
    QTest::newRow("return of lent") << 7 << false << false << 4.0;
    QTest::newRow("revise lending") << 4 << false << false << 4.0;
    QTest::newRow("rented return") << 3 << false << true << 4.0;
}

void StockPostingTest::reversalIsTheExactInverse()
{
    QFETCH(int, op);
    QFETCH(bool, recalculate);
    QFETCH(bool, quantityOnly);
    QFETCH(double, price);
    TestDb t;
    addStores(t.db());
    addRow(t.db(), 1, 10.0, 50.0, 4.0);
    // 31.3 has no exact binary form, so adding and subtracting it must not leave a remainder in
    // the amount. oldQuantity matters only to the revising movement: 10 + 1 - 3 = 8, then back to
    // 10.
    StockLine l = line(StockOp(op), 3.0, 31.3);
    l.oldQuantity = 1.0;
    l.recalculateAverage = recalculate;
    l.quantityOnly = quantityOnly;
    postCommitted(t.db(), {l});
    // Makes sure that the posting moved something; otherwise two calls that do nothing would pass
    // as inverses.
    QVERIFY(rowStock(t.db(), 1) != stock(10.0, 50.0, 4.0));

    Transaction deletion(t.db());
    reverseStockLines(t.db(), {l});
    deletion.commit();
    QCOMPARE(rowStock(t.db(), 1), stock(10.0, 50.0, price));
}

void StockPostingTest::editRepostsTheDocument()
{
    TestDb t;
    addStores(t.db());
    addRow(t.db(), 1, 10.0, 50.0, 5.0);
    addRow(t.db(), 2, 0.0, 0.0, 0.0, QVariant(QMetaType(QMetaType::QString)), 2);
    StockLine stored = line(StockOp::Receive, 10.0, 100.0);
    stored.recalculateAverage = true;
    // Row 1 now stands at 20, 150 and 7.5, the state that the edit must undo.
    postCommitted(t.db(), {stored});

    // The edited receipt moves to the other store with another quantity.
    StockLine edited = line(StockOp::Receive, 4.0, 60.0, kOtherStore);
    edited.recalculateAverage = true;
    Transaction edit(t.db());
    // Takes back the stored lines and posts the edited ones in the same transaction: row 1 returns
    // to 10, 50 and 5, and row 2 gets 4, 60 and 60 / 4 = 15.
    QCOMPARE(repostStockLines(t.db(), {stored}, {edited}).notices, QStringList());
    edit.commit();
    QCOMPARE(rowStock(t.db(), 1), stock(10.0, 50.0, 5.0));
    QCOMPARE(rowStock(t.db(), 2), stock(4.0, 60.0, 15.0));
}

void StockPostingTest::createsAMissingRowWhenAgreed()
{
    TestDb t;
    addStores(t.db());
    // Row 7 and entry 40 set the highest numbers in their tables, so the rows created below must
    // become 8 and 41.
    addRow(t.db(), 7, 1.0, 1.0, 1.0, QVariant(QMetaType(QMetaType::QString)), 1, QStringLiteral("水泥"));
    t->exec(QStringLiteral("INSERT INTO 材料品名表(编号, 类别, 品名) VALUES (40, '大材', '水泥')"));

    // The blanks around the store name must not stop it from being found, though the question
    // repeats the name with them.
    StockLine first = line(StockOp::Receive, 10.0, 25.0, QStringLiteral(" 一号库 "));
    first.recalculateAverage = true;
    first.price = 2.5;
    first.subclass = QStringLiteral("螺纹钢");
    StockLine second = first;
    second.quantity = 2.0;
    second.amount = 6.0;

    // Both lines lack the same row, so it is reported once, under the index of the first line that
    // needs it.
    const std::vector<MissingStockRow> missing = findMissingStockRows(t.db(), {first, second});
    QCOMPARE(missing.size(), size_t(1));
    QCOMPARE(missing[0].line, 0);
    QCOMPARE(missing[0].question, QStringLiteral("材料库(原材料参数设置-》原材料期信息维护)在 一号库 中没有:螺纹钢,钢筋,Φ12"
                                                 "该种物资请核实！,是否让系统自动在物资库中新建该物资目录！"));
    QCOMPARE(missing[0].notice, QStringLiteral("材料库中没有钢筋,Φ12该种物资请核实！"));

    // The second line of the same material posts to the row the first created.
    QCOMPARE(postCommitted(t.db(), {first, second}, {0}).notices, QStringList{kCreated});
    // 10 + 2 = 12 and 25 + 6 = 31; 31 / 12 = 2.5833 is stored as 2.583.
    QCOMPARE(rowStock(t.db(), 8), stock(12.0, 31.0, 2.583));
    const platform::Rows created = t->query(
        QStringLiteral("SELECT 类别, 类别2, 品名, 规格, 单位, 库房编号 FROM 材料规格表 WHERE 编号 = 8"));
    QCOMPARE(created.row(0), (QVariantList{"大材", "螺纹钢", "钢筋", "Φ12", "吨", 1}));
    // The new material also enters the name list, with the class and sub-class of its line.
    QCOMPARE(t->query(QStringLiteral("SELECT 编号, 类别, 类别2 FROM 材料品名表 WHERE 品名 = '钢筋'")).row(0),
             (QVariantList{41, "大材", "螺纹钢"}));
    QVERIFY(findMissingStockRows(t.db(), {first}).empty());

    // Without a sub-class the question names no sub-class, and a name the
    // class lists already is not added again.
    StockLine cement = line(StockOp::Receive, 1.0, 3.0, kOtherStore);
    cement.name = QStringLiteral("水泥");
    const std::vector<MissingStockRow> cementMissing = findMissingStockRows(t.db(), {cement});
    QCOMPARE(cementMissing.size(), size_t(1));
    QCOMPARE(cementMissing[0].question, QStringLiteral("材料库(原材料参数设置-》原材料期信息维护)中没有二号库:水泥,Φ12"
                                                       "该种物资请核实！,是否让系统自动在物资库中新建该物资目录！"));
    // An empty sub-class is left out with its comma.
    StockLine noSubclass = cement;
    noSubclass.subclass = QString();
    QCOMPARE(findMissingStockRows(t.db(), {noSubclass}).at(0).question,
             QStringLiteral("材料库(原材料参数设置-》原材料期信息维护)在二号库中没有:水泥,Φ12"
                            "该种物资请核实！,是否让系统自动在物资库中新建该物资目录！"));
    postCommitted(t.db(), {cement}, {0});
    // This line does not ask for a new average, so 3 / 1 is not worked out and the price stays 0.
    QCOMPARE(rowStock(t.db(), 9), stock(1.0, 3.0, 0.0));
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 材料品名表 WHERE 品名 = '水泥'")), 1);
}

// Answering No (or a document that may not create rows) refuses the whole
// save: a line that silently moved no stock would leave the document and
// the stock disagreeing.
void StockPostingTest::missingRowWithoutAgreementRefusesTheSave()
{
    TestDb t;
    addStores(t.db());
    addRow(t.db(), 1, 10.0, 50.0, 5.0);
    // This line could be posted by itself; it shows that the refusal of the other one leaves row 1
    // at 10.
    StockLine known = line(StockOp::Issue, 2.0, 10.0);
    StockLine unknown = line(StockOp::Issue, 1.0, 5.0);
    unknown.name = QStringLiteral("角钢");

    const QString refusal = refusalOf([&] {
        Transaction save(t.db());
        postStockLines(t.db(), {known, unknown});
        save.commit();
    });
    QCOMPARE(refusal, QStringLiteral("材料库中没有角钢,Φ12该种物资请核实！\n"
                                     "在物资库中新建该种物资失败！，请手工在原材料参数设置中设置后再操作！"));
    QCOMPARE(rowStock(t.db(), 1), stock(10.0, 50.0, 5.0));

    // Not asked yet: the posting hands back the questions, in line order,
    // and writes nothing.
    StockLine alsoUnknown = unknown;
    alsoUnknown.name = QStringLiteral("槽钢");
    try {
        Transaction save(t.db());
        // std::nullopt says that the user has not been asked, which raises StockRowsMissing with
        // the questions. An empty list, the default above, says that no row may be created, which
        // raises Refused.
        postStockLines(t.db(), {known, alsoUnknown, unknown, known}, std::nullopt);
        QFAIL("the missing rows were not reported");
    } catch (const common::StockRowsMissing& missing) {
        QCOMPARE(missing.rows().size(), size_t(2));
        QCOMPARE(missing.rows()[0].line, 1);
        QCOMPARE(missing.rows()[1].line, 2);
        QCOMPARE(missing.rows()[1].notice, QStringLiteral("材料库中没有角钢,Φ12该种物资请核实！"));
    }
    QCOMPARE(rowStock(t.db(), 1), stock(10.0, 50.0, 5.0));
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 材料规格表 WHERE 品名 = '角钢'")), 0);
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 材料品名表")), 0);
}

void StockPostingTest::findsTheRowByItsKey()
{
    TestDb t;
    addStores(t.db());
    // Same material and store in both rows: only the sub-class, '' against 螺纹钢, tells them apart.
    addRow(t.db(), 1, 10.0, 50.0, 5.0, QStringLiteral(""));
    addRow(t.db(), 2, 10.0, 50.0, 5.0, QStringLiteral("螺纹钢"));

    // The sub-class picks its row; the empty one matches '' as well as NULL.
    StockLine bySubclass = line(StockOp::Issue, 1.0, 5.0);
    bySubclass.subclass = QStringLiteral("螺纹钢");
    StockLine none = line(StockOp::Issue, 2.0, 10.0);
    none.subclass = QString();
    // 10 - 1 = 9 on the 螺纹钢 row and 10 - 2 = 8 on the other.
    postCommitted(t.db(), {bySubclass, none});
    QCOMPARE(rowStock(t.db(), 2).quantity, exact(9.0));
    QCOMPARE(rowStock(t.db(), 1).quantity, exact(8.0));

    // Without a sub-class two rows match: refused, not guessed.
    const QString ambiguous = refusalOf([&] {
        Transaction save(t.db());
        postStockLines(t.db(), {line(StockOp::Issue, 1.0, 5.0)});
    });
    QCOMPARE(ambiguous, QStringLiteral("钢筋 Φ12在库房一号库中有2条库存记录（二级类别不同），无法确定记入哪一条，"
                                       "请在原材料参数设置中核实！"));
    // The search for missing rows refuses an ambiguous line too, so the conflict shows before any
    // posting.
    QVERIFY_THROWS_EXCEPTION(Refused, findMissingStockRows(t.db(), {line(StockOp::Issue, 1.0)}));

    // Names are compared as they are stored: a blank or a character that
    // shows nothing at an end is no other material.
    StockLine blank = line(StockOp::Issue, 1.0);
    // U+200B is a zero-width space. It and the blank are dropped at the end of the name, while the
    // blank inside 钢 筋 below stays and makes another material.
    blank.name = QStringLiteral("钢筋 ") + QChar(0x200B);
    // Asks for the row without a sub-class; left unset, the line would match both rows and be
    // refused.
    blank.subclass = QString();
    QCOMPARE(findMissingStockRows(t.db(), {blank}).size(), size_t(0));
    blank.name = QStringLiteral("钢 筋");
    QCOMPARE(findMissingStockRows(t.db(), {blank}).size(), size_t(1));
}

void StockPostingTest::refusals()
{
    TestDb t;
    addStores(t.db());
    addRow(t.db(), 1, 10.0, 50.0, kNull);

    // Outside a transaction nothing would guard the rows.
    QVERIFY_THROWS_EXCEPTION(DbError, postStockLines(t.db(), {line(StockOp::Receive, 1.0)}));

    StockLine unknownStore = line(StockOp::Receive, 1.0, 1.0, QStringLiteral("三号库"));
    auto postInSave = [&](const StockLine& l) {
        return refusalOf([&] {
            Transaction save(t.db());
            postStockLines(t.db(), {l}, StockRowsToCreate{0});
        });
    };
    QCOMPARE(postInSave(unknownStore), QStringLiteral("三号库系统不存在此库房，请检查！"));
    // The wording for an unknown store depends on whether the line gives a sub-class.
    unknownStore.subclass = QStringLiteral("螺纹钢");
    QCOMPARE(postInSave(unknownStore), QStringLiteral("三号库不存在，请检查！"));
    QVERIFY_THROWS_EXCEPTION(Refused, findMissingStockRows(t.db(), {unknownStore}));

    // Lending values the quantity at the average: there is none.
    QCOMPARE(postInSave(line(StockOp::Lend, 1.0)),
             QStringLiteral("钢筋 Φ12没有单位平均价格，无法计算金额，请核实！"));
    QCOMPARE(rowStock(t.db(), 1), stock(10.0, 50.0, kNull));

    // A reversal whose row was deleted since (the store cleared) refuses,
    // naming it; so does a store gone, and a count cannot be taken back.
    auto reverseInSave = [&](const StockLine& l) {
        return refusalOf([&] {
            Transaction deletion(t.db());
            const QStringList notices = reverseStockLines(t.db(), {l}).notices;
            throw Refused(notices.join(u'|'));
        });
    };
    StockLine gone = line(StockOp::Receive, 1.0, 1.0, kOtherStore);
    QCOMPARE(reverseInSave(gone), QStringLiteral("钢筋 Φ12在库房二号库中的库存记录已被删除，该行原数量无法从库存中冲回，请核实！"));
    gone.storeName = QStringLiteral("三号库");
    QCOMPARE(reverseInSave(gone), QStringLiteral("三号库系统不存在此库房，请检查！"));
    // A reversal must not create the row it fails to find: only the first one exists.
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 材料规格表")), 1);
    // A count overwrites the old quantity, so the line holds no difference that could be taken
    // back.
    QCOMPARE(reverseInSave(line(StockOp::Count, 1.0)), QStringLiteral("钢筋 Φ12的盘点数量不能冲回"));
    QCOMPARE(rowStock(t.db(), 1), stock(10.0, 50.0, kNull));
}

void StockPostingTest::newRowNumbersFollowTheHighest()
{
    TestDb t;
    // Drawing a number outside a transaction is an error, just as posting is.
    QVERIFY_THROWS_EXCEPTION(DbError, nextIntegerId(t.db(), QStringLiteral("材料规格表"), QStringLiteral("编号")));
    auto draw = [&] {
        Transaction save(t.db());
        const int id = nextIntegerId(t.db(), QStringLiteral("材料规格表"), QStringLiteral("编号"));
        save.commit();
        return id;
    };
    QCOMPARE(draw(), 1);
    QCOMPARE(draw(), 2);   // drawn, not stored: still taken
    addRow(t.db(), 20, 0.0, 0.0, 0.0);   // typed in the catalogue
    // The next number follows the higher of the last one drawn, 2, and the highest in the table,
    // 20.
    QCOMPARE(draw(), 21);
    {
        Transaction failedSave(t.db());
        // This transaction ends without a commit, so the draw is undone and 22 is given out again
        // below.
        QCOMPARE(nextIntegerId(t.db(), QStringLiteral("材料规格表"), QStringLiteral("编号")), 22);
    }
    QCOMPARE(draw(), 22);
    // Each table and column keeps its own counter.
    Transaction save(t.db());
    QCOMPARE(nextIntegerId(t.db(), QStringLiteral("材料品名表"), QStringLiteral("编号")), 1);
}

// Two workstations receive the same new material into the same store, each
// save its own transaction on its own connection. The first to come creates
// the row; every receipt must land on that one row.
void StockPostingTest::concurrentReceiptsOnOneRow()
{
    TestDb t;
    addStores(t.db());
    constexpr int kSaves = 100;
    StockLine receipt = line(StockOp::Receive, 1.5, 3.75);
    receipt.recalculateAverage = true;
    receipt.price = 2.5;
    const QStringList failures = runWorkstations(t, 2, [&](Db& db, int) {
        for (int i = 0; i < kSaves; ++i) {
            Transaction save(db);
            // Every save permits the creation. Once the row exists the permission has no effect,
            // and the receipt is simply added.
            postStockLines(db, {receipt}, StockRowsToCreate{0});
            save.commit();
        }
    });
    // One entry for each workstation; an empty string means that it ended without an error.
    QCOMPARE(failures, QStringList({"", ""}));

    const platform::Rows rows = t->query(QStringLiteral("SELECT 数量, 金额, 单位平均价格 FROM 材料规格表"));
    QCOMPARE(rows.size(), 1);
    // 2 workstations * 100 saves * 1.5 = 300 and 200 * 3.75 = 750, with 750 / 300 = 2.5. A lost
    // update would leave less.
    QCOMPARE(stock(rows.at(0, 0), rows.at(0, 1), rows.at(0, 2)), stock(300.0, 750.0, 2.5));
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 材料品名表")), 1);
}

// One workstation moves a material from store 1 to store 2 while another
// moves it back, each naming its lines in its own order. The rows are taken
// in one order, so neither save dies of a deadlock.
void StockPostingTest::oppositeTransfersDoNotDeadlock()
{
    TestDb t;
    addStores(t.db());
    addRow(t.db(), 1, 100.0, 1000.0, 10.0);
    addRow(t.db(), 2, 100.0, 1000.0, 10.0, QVariant(QMetaType(QMetaType::QString)), 2);
    constexpr int kSaves = 50;
    const QStringList failures = runWorkstations(t, 2, [&](Db& db, int index) {
        // Workstation 0 names store 1 first and workstation 1 names store 2 first, the crossing
        // order that could make each wait for the other.
        const QString from = index == 0 ? kStore : kOtherStore;
        const QString to = index == 0 ? kOtherStore : kStore;
        StockLine out = line(StockOp::Issue, 1.0, 10.0, from);
        StockLine in = line(StockOp::Receive, 1.0, 10.0, to);
        in.recalculateAverage = true;
        for (int i = 0; i < kSaves; ++i) {
            Transaction save(db);
            postStockLines(db, {out, in});
            save.commit();
        }
    });
    QCOMPARE(failures, QStringList({"", ""}));
    // 50 units went each way at 10 apiece, so both rows end where they began.
    QCOMPARE(rowStock(t.db(), 1), stock(100.0, 1000.0, 10.0));
    QCOMPARE(rowStock(t.db(), 2), stock(100.0, 1000.0, 10.0));
}

// Rows are looked up in batches; a stocktake of hundreds of materials must
// reach every one of them, and a missing one among them is still found.
void StockPostingTest::longDocumentsPostEveryLine()
{
    TestDb t;
    addStores(t.db());
    constexpr int kMaterials = 450;
    std::vector<StockLine> lines;
    for (int i = 1; i <= kMaterials; ++i) {
        const QString name = QStringLiteral("材料%1").arg(i);
        if (i != 333)
            addRow(t.db(), i, 1.0, 10.0, 10.0, QVariant(QMetaType(QMetaType::QString)), 1, name);
        StockLine receipt = line(StockOp::Receive, 2.0, 20.0);
        receipt.name = name;
        lines.push_back(receipt);
    }
    const std::vector<MissingStockRow> missing = findMissingStockRows(t.db(), lines);
    QCOMPARE(missing.size(), size_t(1));
    QCOMPARE(missing.front().line, 332);
    postCommitted(t.db(), lines, {332});
    // The 449 known rows go from 1 to 3; the created one starts empty and holds just the 2
    // received.
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 材料规格表 WHERE 数量 = 3")).toInt(), kMaterials - 1);
    QCOMPARE(t->scalar(QStringLiteral("SELECT 数量 FROM 材料规格表 WHERE 品名 = ?"), {QStringLiteral("材料333")}).toDouble(),
             2.0);
}

// Materials numbered against their names' order: a document's key batches
// then run against the row numbers. Two long documents over overlapping
// materials must still take their rows in one order and never deadlock.
void StockPostingTest::largeDocumentsLockInOneOrder()
{
    TestDb t;
    addStores(t.db());
    constexpr int kMaterials = 450;
    // Material i gets number 451 - i, so 材料001 is row 450 and 材料450 is row 1. The zero padding
    // keeps the order of the names equal to the order of i.
    for (int i = 1; i <= kMaterials; ++i)
        addRow(t.db(), kMaterials + 1 - i, 0.0, 0.0, 1.0, QVariant(QMetaType(QMetaType::QString)), 1,
               QStringLiteral("材料%1").arg(i, 3, 10, QChar(u'0')));
    auto receipt = [](int first, int last) {
        std::vector<StockLine> lines;
        for (int i = first; i <= last; ++i) {
            StockLine l = line(StockOp::Receive, 1.0, 1.0);
            l.name = QStringLiteral("材料%1").arg(i, 3, 10, QChar(u'0'));
            lines.push_back(l);
        }
        return lines;
    };
    constexpr int kSaves = 6;
    const QStringList failures = runWorkstations(t, 2, [&](Db& db, int index) {
        // The documents share materials 101 to 450, so the two saves compete for 350 rows.
        const std::vector<StockLine> lines = index == 0 ? receipt(1, 450) : receipt(101, 450);
        for (int i = 0; i < kSaves; ++i) {
            Transaction save(db);
            postStockLines(db, lines);
            save.commit();
        }
    });
    QCOMPARE(failures, QStringList({"", ""}));
    // Row 400 is material 451 - 400 = 51, received by one workstation in 6 saves of 1. Row 1 is in
    // both documents and gets 2 * 6 = 12.
    QCOMPARE(rowStock(t.db(), 400).quantity, QStringLiteral("6"));   // 材料051: the first document only
    QCOMPARE(rowStock(t.db(), 1).quantity, QStringLiteral("12"));    // 材料450: both
}

QUARROW_TEST(StockPostingTest)
#include "stock_posting_test.moc"
