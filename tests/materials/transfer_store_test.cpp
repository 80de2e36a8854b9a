#include "materials/transfer_store.h"

#include "loss_transfer_fixture.h"
#include "test_db.h"
#include "test_registry.h"
#include "workstations.h"

#include <QMutex>
#include <QTest>

using materials::TransferLine;
using materials::TransferStore;
using platform::Db;
using Status = common::SaveOutcome::Status;
using namespace loss_transfer_fixture;

namespace {

TransferLine steel(double quantity, const char* from = "一号库", const char* to = "二号库")
{
    TransferLine l;
    l.date = QDate(2024, 3, 15);
    l.name = QStringLiteral("钢筋");
    l.spec = QStringLiteral("Φ12");
    l.unit = QStringLiteral("吨");
    l.category = QStringLiteral("大材");
    l.quantity = quantity;
    l.price = 10;
    l.amount = quantity * 10;
    l.sourceStore = QString::fromUtf8(from);
    l.targetStore = QString::fromUtf8(to);
    l.sourceSite = kSite;
    l.transferrer = kMaker;
    l.collector = QStringLiteral("王五");
    l.remark = QStringLiteral("无");
    return l;
}

std::vector<TransferLine> saved(TransferStore& store, const std::vector<TransferLine>& lines)
{
    const materials::TransferSave result = store.save(lines, {true, {}});
    if (!result.outcome.saved())
        qWarning() << "save refused:" << result.outcome.refusal.message;
    return result.lines;
}

int transferRows(Db& db)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM 材料调拨表")).toInt();
}

} // namespace

class TransferStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Out of a store and into the same store would move nothing but its
    // value: refused, naming the line's target store; nothing is written.
    void transferIntoItsOwnStoreIsRefused()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = user();
        TransferStore store(t.db(), session);
        const materials::TransferSave result = store.save({steel(1), steel(2, "一号库", "一号库")}, {true, {}});
        QCOMPARE(result.outcome.status, Status::Refused);
        QCOMPARE(result.outcome.refusal.field, QStringLiteral("targetStore"));
        QCOMPARE(result.outcome.refusal.line, 2);
        QCOMPARE(transferRows(t.db()), 0);
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("20/200/10"));
    }

    // 1.111 t moved at 2939.67: the line keeps 3265.97, not 3265.97337,
    // and the one store's value falls and the other's rises by just that.
    void amountKeptToTheFen()
    {
        TestDb t;
        addStock(t.db());
        t.db().exec(QStringLiteral("UPDATE 材料规格表 SET 数量 = 3.333, 金额 = 9797.92, 单位平均价格 = 2939.67 WHERE 编号 = 1"));
        const common::Session session = user();
        TransferStore store(t.db(), session);
        TransferLine line = steel(1.111);
        line.price = 2939.67;
        line.amount = 1.111 * 2939.67;
        QCOMPARE(saved(store, {line}).size(), size_t(1));
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT 金额 FROM 材料调拨表")).toDouble(), 3265.97);
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT 金额 FROM 材料规格表 WHERE 编号 = 1")).toDouble(), 6531.95);
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT 金额 FROM 材料规格表 WHERE 编号 = 2")).toDouble(), 3325.97);
    }

    // A found line listed twice would be taken back once and written
    // twice: the second is refused as gone, naming its line; stock stays.
    void foundLineListedTwiceIsRefused()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = user();
        TransferStore store(t.db(), session);
        const std::vector<TransferLine> found = saved(store, {steel(2)});
        QCOMPARE(found.size(), size_t(1));
        const QString before = stockOf(t.db(), 1);
        const materials::TransferSave result = store.save({found[0], found[0]}, {true, {}});
        QCOMPARE(result.outcome.status, Status::Refused);
        QCOMPARE(result.outcome.refusal.message, common::kStaleDocument);
        QCOMPARE(result.outcome.refusal.line, 2);
        QCOMPARE(transferRows(t.db()), 1);
        QCOMPARE(stockOf(t.db(), 1), before);
    }

    // Three lines saved on a day whose highest number ends in 007 get 008
    // to 010 in grid order; each leaves the source and reaches the target.
    void newLinesFollowTheDaysHighestNumber()
    {
        TestDb t;
        addStock(t.db());
        const QString day = QStringLiteral("DB") + today(t.db());
        t->exec(QStringLiteral("INSERT INTO 材料调拨表(编号, 品名) VALUES (?, '旧')"), {day + QStringLiteral("007")});
        const common::Session session = user();
        TransferStore store(t.db(), session);
        const std::vector<TransferLine> lines = saved(store, {steel(1), steel(2), steel(3)});
        QCOMPARE(int(lines.size()), 3);
        QCOMPARE(lines[0].number, day + QStringLiteral("008"));
        QCOMPARE(lines[1].number, day + QStringLiteral("009"));
        QCOMPARE(lines[2].number, day + QStringLiteral("010"));
        QCOMPARE(lines[2].maker, kMaker);
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("14/140/10"));
        // The target adds value without recomputing its average.
        QCOMPARE(stockOf(t.db(), 2), QStringLiteral("11/120/12"));
    }

    // A loaded line changed from 10 to 6: the source gets 10 back and loses
    // 6, the target loses 10 and gains 6. A line added to it draws a new
    // number and leaves every other transfer alone.
    void editRepostsAndAddedLineSparesOtherTransfers()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = user();
        TransferStore store(t.db(), session);
        std::vector<TransferLine> first = saved(store, {steel(10)});
        const std::vector<TransferLine> other = saved(store, {steel(1)});
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("9/90/10"));

        first[0].quantity = 6;
        first[0].amount = 60;
        TransferLine added = steel(2);
        added.number.clear();
        const std::vector<TransferLine> again = saved(store, {first[0], added});
        QCOMPARE(int(again.size()), 2);
        QCOMPARE(again[0].number, first[0].number);
        QCOMPARE(again[1].number.right(3), QStringLiteral("003"));
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("11/110/10"));
        QCOMPARE(stockOf(t.db(), 2).section(u'/', 0, 1), QStringLiteral("14/150"));
        QCOMPARE(t->scalar(QStringLiteral("SELECT 数量 FROM 材料调拨表 WHERE 编号 = ?"), {other[0].number}).toDouble(), 1.0);
        QCOMPARE(transferRows(t.db()), 3);

        // The screen before the edit is stale.
        QCOMPARE(store.save({first[0]}, {true, {}}).outcome.refusal.message, common::kStaleDocument);
    }

    // Deleting one line takes back exactly its two postings.
    void deleteReversesExactly()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = user();
        TransferStore store(t.db(), session);
        const std::vector<TransferLine> lines = saved(store, {steel(5), steel(3)});
        QVERIFY(store.remove(lines[0].number, lines[0].version).ok);
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("17/170/10"));
        QCOMPARE(stockOf(t.db(), 2).section(u'/', 0, 1), QStringLiteral("8/90"));
        QCOMPARE(transferRows(t.db()), 1);
        QVERIFY(!store.remove(lines[0].number, lines[0].version).ok);
    }

    void failureRollsBack_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("remark");

        QTest::newRow("unknown target store") << "九号库" << "钢筋" << 1.0 << "";
        QTest::newRow("source holds no row of it") << "二号库" << "水泥" << 1.0 << "";
        QTest::newRow("quantity of nothing") << "二号库" << "钢筋" << 0.0 << "";
        QTest::newRow("remark over 100") << "二号库" << "钢筋" << 1.0 << QString(101, u'注');
    }

    // The second line fails: the first one's rows and postings go too.
    void failureRollsBack()
    {
        QFETCH(QString, target);
        QFETCH(QString, name);
        QFETCH(double, quantity);
        QFETCH(QString, remark);
        TestDb t;
        addStock(t.db());
        const common::Session session = user();
        TransferStore store(t.db(), session);
        TransferLine bad = steel(quantity);
        bad.targetStore = target;
        bad.name = name;
        bad.remark = remark;
        const materials::TransferSave result = store.save({steel(2), bad}, {true, {}});
        QCOMPARE(result.outcome.status, Status::Refused);
        QVERIFY(!result.outcome.refusal.message.isEmpty());
        QCOMPARE(transferRows(t.db()), 0);
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("20/200/10"));
        QCOMPARE(stockOf(t.db(), 2), QStringLiteral("5/60/12"));
        QVERIFY(saved(store, {steel(1)}).front().number.endsWith(QStringLiteral("001")));
    }

    // A target store without the material: asked before any transaction;
    // "Yes" creates its row with the line.
    void missingTargetRowIsAskedFirst()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = user();
        TransferStore store(t.db(), session);
        const materials::TransferSave first = store.save({steel(4, "一号库", "三号库")});
        QCOMPARE(first.outcome.status, Status::NeedsAnswers);
        QCOMPARE(int(first.outcome.questions.size()), 1);
        QCOMPARE(transferRows(t.db()), 0);
        const materials::TransferSave second =
            store.save({steel(4, "一号库", "三号库")}, {true, {first.outcome.questions[0].id}});
        QVERIFY(second.outcome.saved());
        QCOMPARE(t->scalar(QStringLiteral("SELECT 数量 FROM 材料规格表 WHERE 库房编号 = 3 AND 品名 = '钢筋'")).toDouble(), 4.0);
    }

    // Only the line's maker or the superuser saves or deletes it.
    void makerOrSuperuser()
    {
        TestDb t;
        addStock(t.db());
        const common::Session maker = user();
        const common::Session other = user(QStringLiteral("李四"));
        const common::Session superuser = user(common::Session::kSuperuserName);
        TransferStore byMaker(t.db(), maker);
        TransferStore byOther(t.db(), other);
        TransferStore bySuperuser(t.db(), superuser);
        std::vector<TransferLine> lines = saved(byMaker, {steel(2)});
        QCOMPARE(byOther.remove(lines[0].number, lines[0].version).refusal.message, TransferStore::kNotMaker);
        QCOMPARE(byOther.save(lines, {true, {}}).outcome.refusal.message, TransferStore::kNotMaker);
        QVERIFY(!byOther.mayChange(lines[0]));
        lines = saved(bySuperuser, lines);
        QCOMPARE(lines[0].maker, kMaker);
        QVERIFY(bySuperuser.remove(lines[0].number, lines[0].version).ok);
    }

    // What a line may take: the source's stock of the line's class, plus
    // the stored quantity of the line being changed. The same material of
    // another class is another stock row, which the save does not touch.
    void availableForALine()
    {
        TestDb t;
        addStock(t.db());
        t->exec(QStringLiteral("UPDATE 材料规格表 SET 数量 = 14, 金额 = 140 WHERE 编号 = 1"));
        t->exec(QStringLiteral("INSERT INTO 材料规格表(编号, 类别, 品名, 规格, 单位, 库房编号, 数量, 金额, 单位平均价格) "
                               "VALUES (9, '零星材料', '钢筋', 'Φ12', '吨', 1, 50, 500, 10)"));
        const common::Session session = user();
        TransferStore store(t.db(), session);
        const std::vector<TransferLine> lines = saved(store, {steel(4)});
        const QString bulk = QStringLiteral("大材");
        QCOMPARE(store.availableFor(QStringLiteral("一号库"), bulk, QStringLiteral("钢筋"), QStringLiteral("Φ12")), 10.0);
        QCOMPARE(store.availableFor(QStringLiteral("一号库"), bulk, QStringLiteral("钢筋"), QStringLiteral("Φ12"),
                                    lines[0].number),
                 14.0);
        QCOMPARE(store.availableFor(QStringLiteral("一号库"), QStringLiteral("零星材料"), QStringLiteral("钢筋"),
                                    QStringLiteral("Φ12")),
                 50.0);
        QVERIFY(!store.availableFor(QStringLiteral("一号库"), bulk, QStringLiteral("水泥"), QStringLiteral("P.O")));
    }

    // The pickers offered for a target site are those of a site of the
    // user's only.
    void collectorsOfTheUsersSitesOnly()
    {
        TestDb t;
        t->exec(QStringLiteral("INSERT INTO 工地名称 (工地编号, 工地名称) VALUES (1, ?), (2, '外地工地')"), {kSite});
        t->exec(QStringLiteral("INSERT INTO 提货人 (工地编号, 承包商编号, 提货人编号, 提货人姓名) VALUES "
                               "(1, 1, 1, '王五'), (2, 1, 1, '外人')"));
        const common::Session session = user();
        TransferStore store(t.db(), session);
        QCOMPARE(store.collectors(kSite), QStringList({"王五"}));
        QCOMPARE(store.collectors(QStringLiteral("外地工地")), QStringList());
    }

    // A → B and B → A at once, many times: no deadlock reaches the user, no
    // update is lost, and the stock ends where it began.
    void oppositeTransfersAtOnce()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = user();
        constexpr int kRounds = 8;
        QMutex mutex;
        QStringList refusals;
        const QStringList failures = runWorkstations(t, 2, [&](Db& db, int index) {
            TransferStore store(db, session);
            for (int r = 0; r < kRounds; ++r) {
                const TransferLine line = index == 0 ? steel(1, "一号库", "二号库") : steel(1, "二号库", "一号库");
                const materials::TransferSave result = store.save({line, line}, {true, {}});
                if (!result.outcome.saved()) {
                    QMutexLocker lock(&mutex);
                    refusals << result.outcome.refusal.message;
                }
            }
        });
        QCOMPARE(failures, QStringList(2));
        QCOMPARE(refusals, QStringList());
        QCOMPARE(transferRows(t.db()), 4 * kRounds);
        QCOMPARE(stockOf(t.db(), 1).section(u'/', 0, 1), QStringLiteral("20/200"));
        QCOMPARE(stockOf(t.db(), 2).section(u'/', 0, 1), QStringLiteral("5/60"));
    }
};

QUARROW_TEST(TransferStoreTest)
#include "transfer_store_test.moc"
