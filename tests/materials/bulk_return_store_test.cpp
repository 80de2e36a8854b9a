#include "common/session.h"
#include "common/write_scope.h"
#include "materials/bulk_return_store.h"

#include "material_store_fixture.h"
#include "test_db.h"
#include "test_registry.h"
#include "workstations.h"

#include <QMutex>
#include <QTest>

using materials::BulkReturnLine;
using materials::BulkReturnStore;
using platform::Db;
using Status = common::SaveOutcome::Status;

namespace {

using material_store_fixture::kSite;
using material_store_fixture::stockOf;
using material_store_fixture::user;

// Stock rows: 1 钢筋 Φ12 in 一号库 (20 吨, 200 元, 10); 2 砂 中砂 in 二号库
// (30, 90, 3); 3 钢筋 Φ12 in 一号库 under the sub-class 螺纹 (5, 60, 12).
void addStock(Db& db)
{
    material_store_fixture::addStock(db,
                                     "(1, '大材', '', '钢筋', 'Φ12', '吨', 1, 20, 200, 10), "
                                     "(2, '大材', '', '砂', '中砂', '方', 2, 30, 90, 3), "
                                     "(3, '大材', '螺纹', '钢筋', 'Φ12', '吨', 1, 5, 60, 12)");
}

BulkReturnLine line(const char* store, const char* name, const char* spec, double quantity, double price,
                    const char* subclass = "")
{
    BulkReturnLine l;
    l.number = QStringLiteral("DT");
    l.date = QDate(2024, 3, 15);
    l.site = kSite;
    l.department = QStringLiteral("木工班");
    l.name = QString::fromUtf8(name);
    l.spec = QString::fromUtf8(spec);
    l.quantity = quantity;
    l.stage = QStringLiteral("基础");
    l.person = QStringLiteral("王五");
    l.remark = QStringLiteral("无");
    l.unit = QStringLiteral("吨");
    l.subclass = QString::fromUtf8(subclass);
    l.storeName = QString::fromUtf8(store);
    l.price = price;
    l.amount = quantity * price;
    return l;
}

BulkReturnLine steel(double quantity, double price) { return line("一号库", "钢筋", "Φ12", quantity, price); }
BulkReturnLine sand(double quantity, double price) { return line("二号库", "砂", "中砂", quantity, price); }

int returnRows(Db& db)
{
    return material_store_fixture::rowsIn(db, "材料退库表");
}

QString today(Db& db)
{
    return material_store_fixture::today(db, QStringLiteral("DT"));
}

// The stored lines as a search finds them: numbers and versions.
std::vector<BulkReturnLine> found(BulkReturnStore& store, std::vector<BulkReturnLine> lines, const QStringList& numbers)
{
    const std::map<QString, QString> versions = store.versionsOf(numbers);
    for (size_t i = 0; i < lines.size(); ++i) {
        lines[i].number = numbers.at(int(i));
        lines[i].version = versions.count(lines[i].number) ? versions.at(lines[i].number) : QString();
    }
    return lines;
}

} // namespace

class BulkReturnStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each line is a return of its own, numbered consecutively in one save;
    // stock gains 总量 and 金额 and keeps its average price.
    void newReturnNumbersEveryLine()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = user();
        BulkReturnStore store(t.db(), session);
        const common::SaveOutcome result = store.save({steel(2, 11), sand(10, 3), steel(1, 10)}, true, {});
        QCOMPARE(int(result.status), int(Status::Saved));
        const QString day = today(t.db());
        QCOMPARE(result.number, QStringList({day + "001", day + "002", day + "003"}).join(u','));
        QCOMPARE(t.db().query(QStringLiteral("SELECT 编号 FROM 材料退库表 ORDER BY 行ID")).texts(),
                 QStringList({day + "001", day + "002", day + "003"}));
        // 20 + 2 + 1, 200 + 22 + 10; the average stays 10 whatever the price.
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("23/232/10"));
        QCOMPARE(stockOf(t.db(), 2), QStringLiteral("40/120/3"));
        QCOMPARE(stockOf(t.db(), 3), QStringLiteral("5/60/12"));
        QCOMPARE(store.previewNumber(), day + "004");
    }

    // The line's own sub-class picks its stock row, never the first of the
    // name in that store.
    void postsToTheLinesSubclass()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = user();
        BulkReturnStore store(t.db(), session);
        QVERIFY(store.save({line("一号库", "钢筋", "Φ12", 1, 12, "螺纹")}, true, {}).saved());
        QCOMPARE(stockOf(t.db(), 3), QStringLiteral("6/72/12"));
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("20/200/10"));
    }

    // 1.111 t of plate at 2939.67 back into a row of 3.333 t worth 9797.92,
    // its amount entered as the product or typed to the fen: the line keeps
    // 3265.97, not 3265.97337, and the row's value rises by just that; saved
    // again unchanged and deleted, the row is back where it was. An amount
    // that is neither is refused as it was entered, never rounded into
    // agreeing.
    void lineAndStockKeptToTheFen_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("agrees");
        QTest::newRow("the product") << 1.111 * 2939.67 << true;
        QTest::newRow("typed to the fen") << 3265.97 << true;
        QTest::newRow("typed past the fen, off the product") << 3265.973 << false;
    }

    void lineAndStockKeptToTheFen()
    {
        QFETCH(double, amount);
        QFETCH(bool, agrees);
        TestDb t;
        addStock(t.db());
        t.db().exec(QStringLiteral("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量, 金额, 单位平均价格) "
                                   "VALUES (4, '大材', '', '钢材', 'Q235', 't', 1, 3.333, 9797.92, 2939.67)"));
        const common::Session session = user();
        BulkReturnStore store(t.db(), session);
        BulkReturnLine plate = line("一号库", "钢材", "Q235", 1.111, 2939.67);
        plate.amount = amount;
        const common::SaveOutcome added = store.save({plate}, true, {});
        if (!agrees) {
            QCOMPARE(int(added.status), int(Status::Refused));
            QCOMPARE(added.refusal.line, 1);
            QVERIFY2(added.refusal.message.contains(QStringLiteral("3265.97337")), qPrintable(added.refusal.message));
            QCOMPARE(returnRows(t.db()), 0);
            return;
        }
        QVERIFY2(added.saved(), qPrintable(added.refusal.message));
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT 金额 FROM 材料退库表")).toDouble(), 3265.97);
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT 金额 FROM 材料规格表 WHERE 编号 = 4")).toDouble(), 13063.89);
        const QString number = today(t.db()) + "001";
        QVERIFY(store.save(found(store, {plate}, {number}), false, {}).saved());
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT 金额 FROM 材料规格表 WHERE 编号 = 4")).toDouble(), 13063.89);
        QVERIFY(store.remove(number, store.versionsOf({number}).at(number)).ok);
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT 金额 FROM 材料规格表 WHERE 编号 = 4")).toDouble(), 9797.92);
    }

    // Found again and saved unchanged, stock ends where it was; a changed
    // line moves it by the difference only.
    void resaveTakesBackTheStoredRows_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("stock");
        QTest::newRow("unchanged") << 2.0 << QStringLiteral("22/220/10");
        QTest::newRow("2 to 5") << 5.0 << QStringLiteral("25/250/10");
    }
    void resaveTakesBackTheStoredRows()
    {
        QFETCH(double, quantity);
        QFETCH(QString, stock);
        TestDb t;
        addStock(t.db());
        const common::Session session = user();
        BulkReturnStore store(t.db(), session);
        QVERIFY(store.save({steel(2, 10)}, true, {}).saved());
        const QString number = today(t.db()) + "001";
        const common::SaveOutcome again = store.save(found(store, {steel(quantity, 10)}, {number}), false, {});
        QCOMPARE(int(again.status), int(Status::Saved));
        QCOMPARE(again.number, number);
        QCOMPARE(returnRows(t.db()), 1);
        QCOMPARE(stockOf(t.db(), 1), stock);
    }

    // One found line twice on the grid would be taken out of stock once and
    // put back twice: refused, naming the second, and nothing moves.
    void foundLineTwiceIsRefused()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = user();
        BulkReturnStore store(t.db(), session);
        QVERIFY(store.save({steel(2, 10), sand(1, 3)}, true, {}).saved());
        const QString day = today(t.db());
        const std::vector<BulkReturnLine> lines =
            found(store, {steel(2, 10), sand(1, 3), steel(2, 10)}, {day + "001", day + "002", day + "001"});
        const common::SaveOutcome again = store.save(lines, false, {});
        QCOMPARE(int(again.status), int(Status::Refused));
        QCOMPARE(again.refusal.line, 3);
        QVERIFY2(again.refusal.message.contains(day + "001"), qPrintable(again.refusal.message));
        QCOMPARE(returnRows(t.db()), 2);
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("22/220/10"));
    }

    // The second of three lines cannot post (its store is unknown): nothing
    // of the save stays, no number is used.
    void failureOnLineTwoLeavesNothing()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = user();
        BulkReturnStore store(t.db(), session);
        const common::SaveOutcome result =
            store.save({steel(2, 10), line("三号库", "砂", "中砂", 1, 3), sand(1, 3)}, true, {});
        QCOMPARE(int(result.status), int(Status::Refused));
        QCOMPARE(result.refusal.message, common::kUnknownStore);
        QCOMPARE(result.refusal.field, QStringLiteral("store"));
        QCOMPARE(result.refusal.line, 2);
        QCOMPARE(returnRows(t.db()), 0);
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("20/200/10"));
        QCOMPARE(stockOf(t.db(), 2), QStringLiteral("30/90/3"));
        QCOMPARE(store.previewNumber(), today(t.db()) + "001");
    }

    // A missing stock row is a question asked with nothing stored; "No"
    // names material and store; "Yes" creates the row and posts.
    void missingStockRowIsAsked()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = user();
        BulkReturnStore store(t.db(), session);
        const std::vector<BulkReturnLine> lines = {steel(1, 10), line("二号库", "钢管", "Φ48", 3, 20)};
        const common::SaveOutcome asked = store.save(lines, true, {});
        QCOMPARE(int(asked.status), int(Status::NeedsAnswers));
        QCOMPARE(int(asked.questions.size()), 1);
        QCOMPARE(asked.questions[0].id, 1);
        QVERIFY(asked.questions[0].noRefusesSave);
        for (const char* part : {"二号库", "钢管", "Φ48"})
            QVERIFY2(asked.questions[0].declinedNotice.contains(QString::fromUtf8(part)),
                     qPrintable(asked.questions[0].declinedNotice));
        QCOMPARE(returnRows(t.db()), 0);
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("20/200/10"));

        common::Answers yes;
        yes.answered = true;
        yes.yes = {1};
        QVERIFY(store.save(lines, true, yes).saved());
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT 数量 FROM 材料规格表 WHERE 品名 = '钢管'")).toDouble(), 3.0);
        QCOMPARE(returnRows(t.db()), 2);
    }

    // Delete takes out what the stored line posted, not what a changed
    // screen shows, and refuses a line changed since it was found.
    void deleteReversesTheStoredLine()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = user();
        BulkReturnStore store(t.db(), session);
        QVERIFY(store.save({steel(4, 12.5), sand(2, 3)}, true, {}).saved());
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("24/250/10"));
        const QString number = today(t.db()) + "001";
        const QString version = store.versionsOf({number}).at(number);

        QVERIFY(store.save(found(store, {steel(5, 12.5)}, {number}), false, {}).saved());
        QVERIFY(!store.remove(number, version).ok);   // stale: changed since
        QCOMPARE(returnRows(t.db()), 2);

        const common::WriteOutcome removed = store.remove(number, store.versionsOf({number}).at(number));
        QVERIFY(removed.ok);
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("20/200/10"));
        QCOMPARE(stockOf(t.db(), 2), QStringLiteral("32/96/3"));
        QCOMPARE(returnRows(t.db()), 1);
    }

    // A stored line whose store has gone cannot be taken back: edit and
    // delete refuse, naming material and store, and change nothing.
    void goneStoreRefusesTheReversal()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = user();
        BulkReturnStore store(t.db(), session);
        QVERIFY(store.save({sand(2, 3)}, true, {}).saved());
        const QString number = today(t.db()) + "001";
        t.db().exec(QStringLiteral("UPDATE 库房信息表 SET 名称 = '新二号库' WHERE 编号 = 2"));
        const QString version = store.versionsOf({number}).at(number);
        const common::WriteOutcome removed = store.remove(number, version);
        // The stored line's store is no longer registered: refused, naming it.
        QVERIFY(!removed.ok);
        QCOMPARE(removed.refusal.message, common::kUnknownStore);
        QCOMPARE(removed.refusal.line, 1);
        const common::SaveOutcome resaved = store.save(found(store, {sand(2, 3)}, {number}), false, {});
        QCOMPARE(int(resaved.status), int(Status::Refused));
        QCOMPARE(returnRows(t.db()), 1);
        QCOMPARE(stockOf(t.db(), 2), QStringLiteral("32/96/3"));
    }

    void checkLineNamesTheField_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("field");
        QTest::newRow("blank site") << "site" << "site";
        QTest::newRow("blank person") << "person" << "person";
        QTest::newRow("blank unit") << "unit" << "unit";
        QTest::newRow("no quantity") << "noQuantity" << "quantity";
        QTest::newRow("zero quantity") << "zeroQuantity" << "quantity";
        QTest::newRow("price not a number") << "noPrice" << "price";
        QTest::newRow("negative price") << "negativePrice" << "price";
        QTest::newRow("blank store") << "store" << "store";
        QTest::newRow("规格 too long") << "spec" << "spec";
        QTest::newRow("二级类别 too long") << "subclass" << "subclass";
    }
    void checkLineNamesTheField()
    {
        QFETCH(QString, change);
        QFETCH(QString, field);
        BulkReturnLine l = steel(1, 10);
        QVERIFY(!BulkReturnStore::checkLine(l));
        if (change == "site") l.site = "  ";
        if (change == "person") l.person = " ";
        if (change == "unit") l.unit = " ";
        if (change == "noQuantity") l.quantity.reset();
        if (change == "zeroQuantity") l.quantity = 0;
        if (change == "noPrice") l.price.reset();
        if (change == "negativePrice") l.price = -1;
        if (change == "store") l.storeName = "  ";
        if (change == "spec") l.spec = QString(81, u'规');
        if (change == "subclass") l.subclass = QString(51, u'类');
        const std::optional<common::Refusal> problem = BulkReturnStore::checkLine(l, 2);
        QVERIFY(problem);
        QCOMPARE(problem->field, field);
        QCOMPARE(problem->line, 2);
        QVERIFY(problem->message.startsWith(QStringLiteral("第2行")));
    }

    // The stock lists of a line come from that line's store.
    void listsFollowTheLinesStore()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = user();
        BulkReturnStore store(t.db(), session);
        QCOMPARE(store.specs(QStringLiteral("一号库"), QStringLiteral("钢筋")), QStringList{"Φ12"});
        QVERIFY(store.specs(QStringLiteral("二号库"), QStringLiteral("钢筋")).isEmpty());
        QCOMPARE(store.stockDetails(QStringLiteral("二号库"), QStringLiteral("砂"), QStringLiteral("中砂")).units,
                 QStringList{"方"});
        QVERIFY(store.isUserStore(QStringLiteral("二号库")));
        QVERIFY(!store.isUserStore(QStringLiteral("三号库")));
    }

    // Several workstations save new returns at once: every line its own
    // number, stock gains every line.
    void concurrentSavesDrawDistinctNumbers()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = user();
        constexpr int kWorkstations = 4;
        QMutex mutex;
        QStringList numbers;
        const QStringList failures = runWorkstations(t, kWorkstations, [&](Db& db, int) {
            BulkReturnStore store(db, session);
            for (int i = 0; i < 2; ++i) {
                const common::SaveOutcome result = store.save({steel(1, 10), steel(1, 10)}, true, {});
                QMutexLocker lock(&mutex);
                numbers << (result.saved() ? result.number.split(u',') : QStringList{result.refusal.message});
            }
        });
        QCOMPARE(failures, QStringList(kWorkstations));
        QCOMPARE(numbers.size(), kWorkstations * 4);
        QCOMPARE(QSet<QString>(numbers.begin(), numbers.end()).size(), kWorkstations * 4);
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("36/360/10"));
    }
};

QUARROW_TEST(BulkReturnStoreTest)
#include "bulk_return_store_test.moc"
