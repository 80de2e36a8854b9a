/*
 * Lets four simulated workstations work on the same material receipts at once, then checks that
 * stock, receipts and money ledger still agree. Each test seeds its own TestDb with addStock and
 * gives runWorkstations a callback that builds a BulkReceiptStore on the Db it is handed. The
 * callbacks share one session and a list of refusal texts, appended to under a mutex. After the
 * run the texts are checked, and checkBooks compares the tables last. The first test forces
 * collisions with a barrier; the second leaves them to chance.
 */
#include "common/session.h"
#include "materials/bulk_receipt_store.h"
#include "common/fund_ledger.h"
#include "review/review_service.h"

#include "test_db.h"
#include "test_registry.h"
#include "workstations.h"

#include <QMutex>
#include <QRandomGenerator>
#include <QTest>
#include <atomic>
#include <barrier>
#include <cmath>

using materials::BulkReceipt;
using materials::BulkReceiptLine;
using materials::BulkReceiptStore;
using platform::Db;

namespace {

const QString kSite = QStringLiteral("一号工地");
const QString kReviewedSite = QStringLiteral("二号工地");   // receipts wait for review here

// row is the 编号 that addStock gives this material in 材料规格表; name, spec and store together find the
// receipt lines belonging to it. The entries here and the rows inserted there must change
// together.
struct Material {
    int row;
    const char* name;
    const char* spec;
    const char* store;
};
const Material kMaterials[] = {{1, "钢筋", "Φ12", "一号库"}, {2, "砂", "中砂", "二号库"}, {3, "水泥", "P.O42.5", "一号库"}};

// Opening stock: 100 / 1000 on each row.
void addStock(Db& db)
{
    db.exec(QStringLiteral("INSERT INTO 库房信息表(编号, 名称) VALUES (1, '一号库'), (2, '二号库')"));
    db.exec(QStringLiteral("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量, 金额, 单位平均价格) VALUES "
                           "(1, '大材', '', '钢筋', 'Φ12', '吨', 1, 100, 1000, 10), "
                           "(2, '大材', '', '砂', '中砂', '方', 2, 100, 1000, 10), "
                           "(3, '大材', '', '水泥', 'P.O42.5', '吨', 1, 100, 1000, 10)"));
    db.exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, '大材入库', 1)"),
            {kReviewedSite});
}

// Every workstation is the same clerk, who may also review: the rights
// never refuse, only the document's state does.
common::Session clerk()
{
    common::Session s;
    s.personId = QStringLiteral("7");
    s.personName = QStringLiteral("张三");
    s.sites = {kSite, kReviewedSite};
    s.stores = {1, 2};
    s.functionList = QString(200, u'1');
    return s;
}

// Name, spec and store come from one entry of kMaterials, so the line matches a seeded stock row.
// Quantity is 1 to 19 and price 1 to 9, since bounded leaves out its upper limit; both are whole,
// so the sums in checkBooks carry no rounding.
BulkReceiptLine randomLine(QRandomGenerator& random)
{
    const Material& m = kMaterials[random.bounded(3)];
    BulkReceiptLine line;
    line.name = QString::fromUtf8(m.name);
    line.spec = QString::fromUtf8(m.spec);
    line.storeName = QString::fromUtf8(m.store);
    line.unit = QStringLiteral("吨");
    line.quantity = random.bounded(1, 20);
    line.price = random.bounded(1, 10);
    line.amount = line.quantity * line.price;
    return line;
}

std::vector<BulkReceiptLine> randomLines(QRandomGenerator& random)
{
    std::vector<BulkReceiptLine> lines;
    for (int n = random.bounded(1, 4); n > 0; --n)
        lines.push_back(randomLine(random));
    return lines;
}

// Leaves sourceNumber to the caller, who must set a text no other save uses: checkBooks tells by
// it whether two saves ended up under one number.
BulkReceipt randomReceipt(QRandomGenerator& random)
{
    BulkReceipt r;
    r.date = QDate(2024, 3, 15);
    r.site = random.bounded(2) ? kSite : kReviewedSite;
    r.supplier = QStringLiteral("宏达建材");
    r.paidFlag = random.bounded(2) ? materials::kPaid : materials::kUnpaid;
    r.paymentWay = QStringLiteral("现金");
    r.buyer = QStringLiteral("李四");
    r.lines = randomLines(random);
    return r;
}

// What a user may read when a write is refused: the rules' own texts,
// never a driver's.
const QStringList& knownRefusals()
{
    static const QStringList known = {common::kStaleDocument, review::kStateChangedRefusal, review::kFrozenRefusal,
                                      review::kNotFoundRefusal, review::kSettledRefusal};
    return known;
}

// Each stock row holds its opening plus the stored lines; each effective
// paid receipt has exactly one ledger row of its total, no other receipt
// has one; each number belongs to one save (one 原始单号).
void checkBooks(Db& db)
{
    // A failing QCOMPARE or QVERIFY returns from this function only, and the calling test would
    // run on; both tests call it as their last step.
    for (const Material& m : kMaterials) {
        // 状态 is not part of the filter: a receipt still waiting for review counts in the stock
        // too. With stored lines of 5 at 3 and 4 at 2, the row must read 109 and 1023.
        const platform::Rows stored = db.query(
            QStringLiteral("SELECT COALESCE(SUM(总量), 0), COALESCE(SUM(金额), 0) FROM 材料入库表 "
                           "WHERE 品名 = ? AND 规格 = ? AND 库房名称 = ?"),
            {QString::fromUtf8(m.name), QString::fromUtf8(m.spec), QString::fromUtf8(m.store)});
        const platform::Rows row =
            db.query(QStringLiteral("SELECT 数量, 金额 FROM 材料规格表 WHERE 编号 = ?"), {m.row});
        QCOMPARE(row.at(0, 0).toDouble(), 100 + stored.at(0, 0).toDouble());
        QCOMPARE(row.at(0, 1).toDouble(), 1000 + stored.at(0, 1).toDouble());
    }
    // COUNT(DISTINCT) skips nulls, so without the COALESCE a receipt mixing nulls with one 审核状态
    // would still count 1 and pass.
    const platform::Rows receipts = db.query(
        QStringLiteral("SELECT 编号, MAX(付款标志), MAX(状态), SUM(金额), COUNT(DISTINCT 原始单号), "
                       "COUNT(DISTINCT COALESCE(审核状态, '')) FROM 材料入库表 GROUP BY 编号 ORDER BY 编号"));
    // With no receipts left, the loop below would pass without comparing anything.
    QVERIFY(receipts.size() > 0);
    for (int i = 0; i < receipts.size(); ++i) {
        const QString number = receipts.at(i, 0).toString();
        QCOMPARE(receipts.at(i, 4).toInt(), 1);
        QCOMPARE(receipts.at(i, 5).toInt(), 1);
        const bool paidAndEffective = receipts.at(i, 1).toString() == materials::kPaid && receipts.at(i, 2).toInt() != 0;
        const auto ledger = common::ledgerRows(db, number);
        // The size is compared before ledger[0] is read. A paid, effective receipt with lines of
        // 15 and 18 needs one row with 33 as moneyOut.
        QCOMPARE(int(ledger.size()), paidAndEffective ? 1 : 0);
        if (paidAndEffective)
            QCOMPARE(ledger[0].moneyOut, receipts.at(i, 3).toDouble());
    }
    // The loop above starts from stored receipts, so a ledger row left behind by a deleted one
    // shows up only here.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM 资金流水表 WHERE 单据编号 NOT IN "
                                      "(SELECT 编号 FROM 材料入库表)"))
                 .toInt(),
             0);
}

} // namespace

class BulkReceiptWorkstationsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Four workstations show the same receipt at the same moment; three
    // save their edit, one deletes it. One of them wins each round, the
    // others are told their screen is stale, and the stock is never taken
    // back twice or left with lines that are gone.
    void editsAndDeletesOfOneReceipt()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = clerk();
        constexpr int kRounds = 12;
        constexpr int kWorkstations = 4;
        QStringList numbers;
        {
            BulkReceiptStore store(t.db(), session);
            QRandomGenerator random(7);
            for (int r = 0; r < kRounds; ++r) {
                BulkReceipt receipt = randomReceipt(random);
                // Replaces whatever site randomReceipt drew: only the other site has a review
                // level, so stale screens stay the one refusal to expect here.
                receipt.site = kSite;
                receipt.sourceNumber = QStringLiteral("start-%1").arg(r);
                numbers << store.save(receipt).number;
            }
        }
        RetryCounter retries;
        std::barrier aligned(kWorkstations);
        QMutex mutex;
        QStringList messages;
        std::atomic<int> stale{0};
        const QStringList failures = runWorkstations(t, kWorkstations, [&](Db& db, int index) {
            BulkReceiptStore store(db, session);
            QRandomGenerator random(100 + index);
            for (int r = 0; r < kRounds; ++r) {
                // The first wait holds the round until every workstation has finished its write of
                // the round before; the second holds the writes until all have loaded, so all four
                // carry the same version.
                aligned.arrive_and_wait();
                std::optional<BulkReceipt> shown = store.load(numbers[r]);
                aligned.arrive_and_wait();
                // Must come after both waits: a workstation that left the round earlier would miss
                // an arrival and put the barrier out of step.
                if (!shown)
                    continue;
                common::Refusal refusal;
                bool ok = false;
                // The last workstation deletes on even rounds only: when its
                // delete won every race, nothing would be left to check.
                if (index == kWorkstations - 1 && r % 2 == 0) {
                    const common::WriteOutcome outcome = store.remove(shown->number, shown->version);
                    ok = outcome.ok;
                    refusal = outcome.refusal;
                } else {
                    shown->lines = randomLines(random);
                    // Unique to one write, such as w2-5 for workstation 2 in round 5. If lines of
                    // two edits were mixed under one number, checkBooks would count two 原始单号.
                    shown->sourceNumber = QStringLiteral("w%1-%2").arg(index).arg(r);
                    const common::SaveOutcome outcome = store.save(*shown, {true, {0, 1, 2}});
                    ok = outcome.saved();
                    refusal = outcome.refusal;
                }
                if (!ok) {
                    QMutexLocker lock(&mutex);
                    messages << refusal.message;
                    if (refusal.message == common::kStaleDocument)
                        ++stale;
                }
            }
        });
        QCOMPARE(failures, QStringList(kWorkstations));
        for (const QString& message : messages)
            QVERIFY2(message == common::kStaleDocument, qPrintable(message));
        // Shows that the workstations really collided. One winner in each of 12 rounds would mean
        // 36 refusals; the test asks for at least one.
        QVERIFY(stale > 0);
        QCOMPARE(retries.count(), 0);
        checkBooks(t.db());
    }

    // Several workstations create, edit, delete and review a few shared
    // receipts at random. Afterwards the books agree with the receipts and
    // nobody read a database's own error text.
    void randomWorkOnSharedReceipts()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = clerk();
        constexpr int kWorkstations = 4;
        constexpr int kSteps = 40;
        RetryCounter retries;
        QMutex mutex;
        QStringList messages;
        std::atomic<int> saved{0};
        const QStringList failures = runWorkstations(t, kWorkstations, [&](Db& db, int index) {
            BulkReceiptStore store(db, session);
            QRandomGenerator random(1000 + index);
            for (int step = 0; step < kSteps; ++step) {
                // Read anew at each step, so a workstation also picks receipts the others have
                // made. The chosen one may be gone before an edit or delete loads it; that step
                // then ends uncounted.
                const QStringList numbers =
                    db.query(QStringLiteral("SELECT DISTINCT 编号 FROM 材料入库表 ORDER BY 编号")).texts();
                // Fewer than three receipts force a new one, which also keeps the null number out
                // of the other branches. Otherwise 0-24 creates, 25-54 edits, 55-69 deletes, 70-84
                // passes, 85-91 rejects and 92-99 undoes.
                const int op = numbers.size() < 3 ? 0 : random.bounded(100);
                const QString number = numbers.isEmpty() ? QString() : numbers[random.bounded(int(numbers.size()))];
                const QString token = QStringLiteral("w%1-%2").arg(index).arg(step);
                common::Refusal refusal;
                bool ok = true;
                if (op < 25) {
                    BulkReceipt receipt = randomReceipt(random);
                    receipt.sourceNumber = token;
                    const common::SaveOutcome outcome = store.save(receipt, {true, {0, 1, 2}});
                    ok = outcome.saved();
                    refusal = outcome.refusal;
                } else if (op < 55) {
                    std::optional<BulkReceipt> shown = store.load(number);
                    if (!shown)
                        continue;
                    shown->lines = randomLines(random);
                    shown->paidFlag = random.bounded(2) ? materials::kPaid : materials::kUnpaid;
                    shown->sourceNumber = token;
                    const common::SaveOutcome outcome = store.save(*shown, {true, {0, 1, 2}});
                    ok = outcome.saved();
                    refusal = outcome.refusal;
                } else if (op < 70) {
                    const std::optional<BulkReceipt> shown = store.load(number);
                    if (!shown)
                        continue;
                    const common::WriteOutcome outcome = store.remove(number, shown->version);
                    ok = outcome.ok;
                    refusal = outcome.refusal;
                } else {
                    // Review steps send the number without a version and are tried whatever the
                    // receipt's site or state, so refusals are normal here.
                    const common::WriteOutcome outcome = op < 85   ? store.pass(number, QStringLiteral("同意"))
                                                         : op < 92 ? store.reject(number, QStringLiteral("退回"))
                                                                   : store.undo(number);
                    ok = outcome.ok;
                    refusal = outcome.refusal;
                }
                // Taken after the store call has returned; held across it, the lock would make the
                // workstations take turns and the races would vanish.
                QMutexLocker lock(&mutex);
                if (ok)
                    ++saved;
                else
                    messages << refusal.message;
            }
        });
        QCOMPARE(failures, QStringList(kWorkstations));
        // saved also counts deletes and reviews that succeeded. More than 40 of the 160 steps must
        // do so, or a run of mere refusals would pass.
        QVERIFY(saved > kWorkstations * kSteps / 4);
        for (const QString& message : messages)
            QVERIFY2(knownRefusals().contains(message), qPrintable(message));
        QCOMPARE(retries.count(), 0);
        checkBooks(t.db());
    }
};

QUARROW_TEST(BulkReceiptWorkstationsTest)
#include "bulk_receipt_workstations_test.moc"
