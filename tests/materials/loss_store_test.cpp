/*
 * Drives LossStore against a database built anew for each test and checks what a save, edit or
 * delete leaves in the loss table and in the stock rows. Stock is read back through stockOf as
 * quantity/value/price, so 20/200/10 is the untouched first row that the figures start from.
 * Refused and failed saves are told apart by status, and both must leave the stock as it was. The
 * last test runs several stores at once, each on its own connection.
 */
#include "materials/loss_store.h"

#include "loss_transfer_fixture.h"
#include "test_db.h"
#include "test_registry.h"
#include "workstations.h"

#include <QMutex>
#include <QTest>

using materials::Loss;
using materials::LossStore;
using platform::Db;
using Status = common::SaveOutcome::Status;
using namespace loss_transfer_fixture;

namespace {

// Number and version stay at their defaults, so saving the result adds a new loss. The amount is
// the raw product, unrounded, which amountKeptToTheFen relies on.
Loss steelLoss(double quantity, double price)
{
    Loss r;
    r.date = QDate(2024, 3, 15);
    r.site = kSite;
    r.category = QStringLiteral("大材");
    r.name = QStringLiteral("钢筋");
    r.spec = QStringLiteral("Φ12");
    r.unit = QStringLiteral("吨");
    r.quantity = quantity;
    r.price = price;
    r.amount = quantity * price;
    r.reporter = QStringLiteral("王五");
    r.remark = QStringLiteral("锈蚀");
    r.storeName = QStringLiteral("一号库");
    return r;
}

// Counts the whole table with no filter, which works because a test shares its database with no
// other.
int lossRows(Db& db)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM 材料报损表")).toInt();
}

} // namespace

class LossStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Add takes the line out of its store, edit gives the stored line back
    // before taking the new one, delete gives back exactly what is stored.
    void addEditDeleteMoveStockExactly()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = user();
        LossStore store(t.db(), session);
        const common::SaveOutcome added = store.save(steelLoss(4, 10));
        QVERIFY2(added.saved(), qPrintable(added.refusal.message));
        // The day inside the number comes from today(), not from the loss's own date of
        // 2024-03-15.
        QCOMPARE(added.number, QStringLiteral("BS") + today(t.db()) + QStringLiteral("001"));
        // 4 at 10 leave the stock: 20 - 4 = 16 and 200 - 40 = 160, with the price unchanged.
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("16/160/10"));

        std::optional<Loss> shown = store.load(added.number);
        QVERIFY(shown);
        QCOMPARE(shown->remark, QStringLiteral("锈蚀"));
        shown->quantity = 6;
        // The amount doesn't follow the quantity in the struct, so it is set along with it: 6 × 10
        // = 60.
        shown->amount = 60;
        QVERIFY(store.save(*shown).saved());
        // The stored 4 go back first (20/200), then 6 are taken: 14/140. Taking 6 without the
        // return would leave 10/100.
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("14/140/10"));
        QCOMPARE(lossRows(t.db()), 1);

        // The first screen is stale now: its save and delete are refused.
        QCOMPARE(store.remove(added.number, shown->version).refusal.message, common::kStaleDocument);
        // The edit moved the stored version on, so the delete needs a freshly loaded one.
        const std::optional<Loss> current = store.load(added.number);
        QVERIFY(store.remove(current->number, current->version).ok);
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("20/200/10"));
        QCOMPARE(lossRows(t.db()), 0);
    }

    // 1.111 t written off at 2939.67: the loss keeps 3265.97, not
    // 3265.97337, and its store's value falls by just that.
    void amountKeptToTheFen()
    {
        TestDb t;
        addStock(t.db());
        // The three figures agree to the fen: 3.333 × 2939.67 = 9797.92011, kept as 9797.92.
        t.db().exec(QStringLiteral("UPDATE 材料规格表 SET 数量 = 3.333, 金额 = 9797.92, 单位平均价格 = 2939.67 WHERE 编号 = 1"));
        const common::Session session = user();
        LossStore store(t.db(), session);
        const common::SaveOutcome added = store.save(steelLoss(1.111, 2939.67));
        QVERIFY2(added.saved(), qPrintable(added.refusal.message));
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT 金额 FROM 材料报损表")).toDouble(), 3265.97);
        // 9797.92 - 3265.97 = 6531.95. Posting the unrounded amount would leave 6531.94663 and
        // split the stock value from the loss record.
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT 金额 FROM 材料规格表 WHERE 编号 = 1")).toDouble(), 6531.95);
    }

    // The first three columns go into the loss; the last is the field the refusal must name.
    void failureWritesNothing_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<QString>("field");

        QTest::newRow("unknown store") << "九号库" << "钢筋" << "" << "store";
        // Both the store and the material may be well known; a missing pairing of the two is still
        // reported against the store.
        QTest::newRow("no stock row in the store") << "二号库" << "砂" << "" << "store";
        QTest::newRow("remark of 51 characters") << "一号库" << "钢筋" << QString(51, u'损') << "remark";
        // No stock exists under such a name either, so expecting "name" here fixes the order:
        // length is checked before the stock lookup.
        QTest::newRow("name longer than its column") << "一号库" << QString(81, u'钢') << "" << "name";
    }

    void failureWritesNothing()
    {
        QFETCH(QString, store);
        QFETCH(QString, name);
        QFETCH(QString, remark);
        QFETCH(QString, field);
        TestDb t;
        addStock(t.db());
        const common::Session session = user();
        LossStore losses(t.db(), session);
        Loss loss = steelLoss(2, 10);
        loss.storeName = store;
        loss.name = name;
        loss.remark = remark;
        const common::SaveOutcome outcome = losses.save(loss);
        QCOMPARE(outcome.status, Status::Refused);
        QCOMPARE(outcome.refusal.field, field);
        QCOMPARE(lossRows(t.db()), 0);
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("20/200/10"));
        QCOMPARE(stockOf(t.db(), 2), QStringLiteral("5/60/12"));
        // A remark of exactly 50 passes.
        loss = steelLoss(2, 10);
        // The limit counts characters, not bytes: these 50 take 150 bytes in UTF-8.
        loss.remark = QString(50, u'损');
        QVERIFY(losses.save(loss).saved());
    }

    // A write-off of nothing is refused naming 数量, and nothing moves.
    void zeroQuantityIsRefused()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = user();
        LossStore losses(t.db(), session);
        const common::SaveOutcome outcome = losses.save(steelLoss(0, 10));
        QCOMPARE(outcome.status, Status::Refused);
        QCOMPARE(outcome.refusal.message, LossStore::kZeroQuantity);
        QCOMPARE(outcome.refusal.field, QStringLiteral("quantity"));
        QCOMPARE(lossRows(t.db()), 0);
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("20/200/10"));
    }

    // A write-off and a transfer line are one row per number: the schema
    // refuses a second row under a number already stored.
    void numbersAreUniqueInTheSchema_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("材料报损表") << "材料报损表";
        QTest::newRow("材料调拨表") << "材料调拨表";
    }

    void numbersAreUniqueInTheSchema()
    {
        QFETCH(QString, table);
        TestDb t;
        // The table name is put in by arg() because SQL can't bind an identifier; the date stays a
        // bound value.
        const QString insert = QStringLiteral("INSERT INTO %1 (编号, 日期) VALUES ('XX240315001', ?)").arg(table);
        t->exec(insert, {QDate(2024, 3, 15)});
        QVERIFY_THROWS_EXCEPTION(platform::DbError, t->exec(insert, {QDate(2024, 3, 15)}));
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(), 1);
    }

    // A failing insert after the posting rolls the posting back too.
    void failedInsertRollsBackTheStock()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = user();
        LossStore store(t.db(), session);
        // Only inserts into the loss table are blocked, so the stock update itself can still run
        // and has to be undone.
        blockWrites(t.db(), QStringLiteral("材料报损表"), QStringLiteral("INSERT"));
        QCOMPARE(store.save(steelLoss(2, 10)).status, Status::Failed);
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("20/200/10"));
    }

    // The entry list shows the user's sites only; the query applies each
    // filled condition, dates inclusive.
    void listAndFind()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = user();
        LossStore store(t.db(), session);
        Loss unsited = steelLoss(1, 10);
        // Saving without a site succeeds, but the row then belongs to none of the user's sites:
        // three are saved, two listed.
        unsited.site.clear();
        QVERIFY(store.save(unsited).saved());
        Loss later = steelLoss(2, 10);
        later.date = QDate(2024, 3, 20);
        later.reporter = QStringLiteral("赵六");
        QVERIFY(store.save(later).saved());
        QVERIFY(store.save(steelLoss(3, 10)).saved());
        QCOMPARE(int(store.list().size()), 2);
        // March 20 was saved before March 15, so the list doesn't follow the order of saving.
        QCOMPARE(store.list().front().date, QDate(2024, 3, 15));

        materials::LossConditions c;
        QCOMPARE(int(store.find(c).size()), 2);
        c.from = QDate(2024, 3, 20);
        QCOMPARE(int(store.find(c).size()), 1);
        // A null date switches its condition off, leaving the next check to test the upper bound
        // alone.
        c.from = {};
        c.to = QDate(2024, 3, 15);
        QCOMPARE(int(store.find(c).size()), 1);
        c.to = {};
        c.reporter = QStringLiteral("赵六");
        QCOMPARE(store.find(c).front().quantity, 2.0);
        // The apostrophe must reach the database as data; pasted into the SQL text it would end
        // the literal early and break the query.
        c.reporter = QStringLiteral("O'Brien");
        QVERIFY(store.find(c).empty());
    }

    // Workstations adding at once each get a number of their own, and every
    // write-off leaves the stock once.
    void numbersUniqueUnderConcurrency()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = user();
        constexpr int kWorkstations = 4;
        constexpr int kEach = 3;
        // Guards numbers, which all the workstation threads append to.
        QMutex mutex;
        QStringList numbers;
        const QStringList failures = runWorkstations(t, kWorkstations, [&](Db& db, int) {
            LossStore store(db, session);
            for (int i = 0; i < kEach; ++i) {
                const common::SaveOutcome result = store.save(steelLoss(1, 10));
                QMutexLocker lock(&mutex);
                // A refusal puts its message in place of a number. Repeated messages collapse in
                // the set and bring its size below 12; a single one shows up in the stock figure
                // instead.
                numbers << (result.saved() ? result.number : result.refusal.message);
            }
        });
        // One empty string per workstation, meaning that none reported a failure.
        QCOMPARE(failures, QStringList(kWorkstations));
        QCOMPARE(QSet<QString>(numbers.begin(), numbers.end()).size(), kWorkstations * kEach);
        // 4 × 3 losses of 1 at 10: 20 - 12 = 8 and 200 - 120 = 80. A lost update would leave more.
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("8/80/10"));
    }
};

QUARROW_TEST(LossStoreTest)
#include "loss_store_test.moc"
