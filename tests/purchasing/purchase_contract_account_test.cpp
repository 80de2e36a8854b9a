// What a purchase contract's deliveries allow holds against its "应付"
// payments on every path: a delivery on the contract undone, deleted or
// cut after the contract was paid on it, a payment passed once the
// deliveries it was made on are gone, two waiting payments passed one
// after the other. Prepayments stand whatever was delivered; a payment
// counts once effective, so a rejected one holds no room.

#include "common/fund_ledger.h"
#include "common/session.h"
#include "materials/bulk_receipt_store.h"
#include "materials/purchase_contract_account.h"
#include "suppliers/supplier_payment_store.h"
#include "suppliers/supplier_records_store.h"

#include "test_db.h"
#include "test_registry.h"
#include "workstations.h"

#include <QMutex>
#include <QThread>
#include <atomic>
#include <QTest>

using materials::BulkReceipt;
using materials::BulkReceiptLine;
using materials::BulkReceiptStore;
using platform::Db;
using suppliers::PaymentBook;
using suppliers::ReviewDecision;
using suppliers::SupplierPayment;
using suppliers::SupplierPaymentStore;

namespace purchase_contract_account {

const QString kSite = QStringLiteral("一号工地");
const QString kSupplier = QStringLiteral("宏达建材");
const QString kContract = QStringLiteral("GXHT240315001");

common::Session person(const QString& name)
{
    common::Session s;
    s.personId = name == QStringLiteral("张三") ? QStringLiteral("7") : QStringLiteral("8");
    s.personName = name;
    s.sites = {kSite};
    s.stores = {1};
    s.functionList = QString(200, u'1');
    return s;
}

void setLevel(Db& db, const QString& function, int level)
{
    db.exec(QStringLiteral("DELETE FROM 功能审核级别表 WHERE 工地名称 = ? AND 功能名称 = ?"), {kSite, function});
    db.exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, ?, ?)"), {kSite, function, level});
}

// 宏达建材 delivers bulk materials; its contract is effective and pays
// what was delivered in full.
void prepare(Db& db)
{
    db.exec(QStringLiteral("INSERT INTO 库房信息表(编号, 名称) VALUES (1, '一号库')"));
    db.exec(QStringLiteral("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量, 金额, 单位平均价格) "
                           "VALUES (1, '大材', NULL, '钢筋', 'Φ12', '吨', 1, 100, 1000, 10)"));
    db.exec(QStringLiteral("INSERT INTO 原材料供应商(编号, 类别, 供应商名称, 姓名, 付款限额, 核算标志) VALUES (1, '11000', ?, ?, 100, 1)"),
            {kSupplier, kSupplier});
    db.exec(QStringLiteral("INSERT INTO 供销合同表(编号, 日期, 工地名称, 乙方, 付款限额, 合同金额, 结算标志, 状态, 级别) "
                           "VALUES (?, '2024-03-01', ?, ?, 100, 50000, 0, 1, 0)"),
            {kContract, kSite, kSupplier});
}

// An unpaid receipt of 钢筋 worth `amount` on the contract.
BulkReceipt receipt(double amount)
{
    BulkReceiptLine l;
    l.name = QStringLiteral("钢筋");
    l.spec = QStringLiteral("Φ12");
    l.quantity = amount / 10;
    l.price = 10;
    l.amount = amount;
    l.unit = QStringLiteral("吨");
    l.storeName = QStringLiteral("一号库");
    BulkReceipt r;
    r.date = QDate(2024, 3, 15);
    r.site = kSite;
    r.supplier = kSupplier;
    r.paidFlag = materials::kUnpaid;
    r.buyer = QStringLiteral("李四");
    r.contractNumber = kContract;
    r.lines = {l};
    return r;
}

SupplierPayment payment(const QString& paymentClass, double amount)
{
    SupplierPayment p;
    p.date = QDate(2024, 3, 20);
    p.supplier = kSupplier;
    p.contract = kContract;
    p.way = QStringLiteral("支票");
    p.bank = QStringLiteral("工商银行");
    p.account = QStringLiteral("6222 01");
    p.amount = QString::number(amount);
    p.paymentClass = paymentClass;
    return p;
}

QString refusalOf(const common::SaveOutcome& outcome)
{
    return outcome.saved() ? QString() : outcome.refusal.message;
}

QString refusalOf(const common::WriteOutcome& outcome)
{
    return outcome.ok ? QString() : outcome.refusal.message;
}

QString overDelivered(const QString& payments)
{
    return materials::kContractPaymentsOverDelivered.arg(kContract, payments);
}

} // namespace purchase_contract_account

namespace pca = purchase_contract_account;

class PurchaseContractAccountTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void deliveriesStayUnderThePayments_data();
    void deliveriesStayUnderThePayments();
    void paymentsCountOnceEffective();
    void aDeliveryUndoneWhileAPaymentOnItIsPassed();
    void aCutUnderAPrepayment_data();
    void aCutUnderAPrepayment();
    void supplierKindsChangedUnderTheContract_data();
    void supplierKindsChangedUnderTheContract();
    void payableWithoutALimitLeavesOutWhatWasPaid();
    void paymentsMovedCrosswiseBetweenContracts();
};

namespace purchase_contract_account {

// The register's change of the supplier's kinds, as the supplier window
// sends it.
common::SaveOutcome changeKinds(Db& db, const QString& kinds)
{
    const common::Session session = person(QStringLiteral("张三"));
    suppliers::SupplierStore store(db, session);
    suppliers::SupplierRecord r;
    r.number = 1;
    r.kinds = suppliers::kindTicks(kinds);
    r.name = kSupplier;
    r.limit = QStringLiteral("100");
    r.version = store.version(1);
    return store.change(r);
}

} // namespace purchase_contract_account

// 1000 delivered, 预付 600 and 应付 400 effective (what the save offers:
// 1000 less the 600 prepaid): cut to 500, the receipt would leave 1000 paid
// on 500, and is refused naming the "应付" payment, as the save would have
// refused it; a re-save that keeps 1000 goes through. The same outside
// contracts, against the supplier's payables at the site.
void PurchaseContractAccountTest::aCutUnderAPrepayment_data()
{
    QTest::addColumn<bool>("onContract");
    QTest::addColumn<double>("cutTo");
    QTest::addColumn<bool>("refused");
    QTest::newRow("contract, cut under both") << true << 500.0 << true;
    QTest::newRow("contract, kept") << true << 1000.0 << false;
    QTest::newRow("outside contracts, cut under both") << false << 500.0 << true;
    QTest::newRow("outside contracts, kept") << false << 1000.0 << false;
}

void PurchaseContractAccountTest::aCutUnderAPrepayment()
{
    QFETCH(bool, onContract);
    QFETCH(double, cutTo);
    QFETCH(bool, refused);
    TestDb t;
    pca::prepare(t.db());
    pca::setLevel(t.db(), QStringLiteral("大材入库"), 0);
    const common::Session maker = pca::person(QStringLiteral("张三"));
    BulkReceiptStore receipts(t.db(), maker);
    BulkReceipt delivered = pca::receipt(1000);
    if (!onContract)
        delivered.contractNumber.clear();
    const QString number = receipts.save(delivered).number;
    QVERIFY(!number.isEmpty());
    const PaymentBook book = onContract ? PaymentBook::OnContract : PaymentBook::WithoutContract;
    SupplierPaymentStore payments(t.db(), maker, book);
    const auto pay = [&](const QString& paymentClass, double amount) {
        SupplierPayment p = pca::payment(paymentClass, amount);
        if (!onContract) {
            p.contract.clear();
            p.site = pca::kSite;
        }
        return payments.save(p);
    };
    QVERIFY(pay(suppliers::kPrepayment, 600).saved());
    // The save offers 400: 1000 less the 600 paid ahead.
    const common::SaveOutcome over = pay(suppliers::kPayable, 400.01);
    QCOMPARE(over.refusal.message, SupplierPaymentStore::kOverLimit.arg(QStringLiteral("400")));
    const common::SaveOutcome paid = pay(suppliers::kPayable, 400);
    QVERIFY2(paid.saved(), qPrintable(paid.refusal.message));

    BulkReceipt shown = *receipts.load(number);
    shown.lines.front().amount = cutTo;
    shown.lines.front().quantity = cutTo / 10;
    const QString expected = !refused    ? QString()
                             : onContract ? pca::overDelivered(paid.number)
                                          : materials::kPaymentsOverOwed.arg(paid.number);
    QCOMPARE(pca::refusalOf(receipts.save(shown)), expected);
    QCOMPARE(t->scalar(QStringLiteral("SELECT SUM(金额) FROM 材料入库表 WHERE 编号 = ?"), {number}).toDouble(),
             refused ? 1000.0 : cutTo);
}

// 1000 delivered on the contract and paid by 应付 1000: the contract counts
// its supplier's bulk deliveries only while his register ticks 大材. Moved
// to 零星材料 alone, the change would leave 1000 paid on nothing and is
// refused naming the payment; a kind ticked on beside it is saved.
void PurchaseContractAccountTest::supplierKindsChangedUnderTheContract_data()
{
    QTest::addColumn<QString>("kinds");
    QTest::addColumn<bool>("refused");
    QTest::newRow("bulk taken off") << "01000" << true;
    QTest::newRow("sundry ticked on") << "11000" << false;
    QTest::newRow("machinery ticked on") << "10100" << false;
}

void PurchaseContractAccountTest::supplierKindsChangedUnderTheContract()
{
    QFETCH(QString, kinds);
    QFETCH(bool, refused);
    TestDb t;
    pca::prepare(t.db());
    t->exec(QStringLiteral("UPDATE 原材料供应商 SET 类别 = '10000'"));
    pca::setLevel(t.db(), QStringLiteral("大材入库"), 0);
    const common::Session maker = pca::person(QStringLiteral("张三"));
    QVERIFY(BulkReceiptStore(t.db(), maker).save(pca::receipt(1000)).saved());
    const common::SaveOutcome paid =
        SupplierPaymentStore(t.db(), maker, PaymentBook::OnContract).save(pca::payment(suppliers::kPayable, 1000));
    QVERIFY2(paid.saved(), qPrintable(paid.refusal.message));

    QCOMPARE(pca::refusalOf(pca::changeKinds(t.db(), kinds)), refused ? pca::overDelivered(paid.number) : QString());
    QCOMPARE(t->scalar(QStringLiteral("SELECT 类别 FROM 原材料供应商")).toString(), refused ? QStringLiteral("10000") : kinds);
}

// A contract without a 付款限额 allows what was delivered, and what its
// payments already took is no longer offered: the save takes what it offers.
void PurchaseContractAccountTest::payableWithoutALimitLeavesOutWhatWasPaid()
{
    TestDb t;
    pca::prepare(t.db());
    t->exec(QStringLiteral("UPDATE 供销合同表 SET 付款限额 = NULL"));
    pca::setLevel(t.db(), QStringLiteral("大材入库"), 0);
    const common::Session maker = pca::person(QStringLiteral("张三"));
    QVERIFY(BulkReceiptStore(t.db(), maker).save(pca::receipt(1000)).saved());
    SupplierPaymentStore payments(t.db(), maker, PaymentBook::OnContract);
    QVERIFY(payments.save(pca::payment(suppliers::kPayable, 300)).saved());
    const double offered = payments.contractPayable(pca::kSupplier, pca::kContract);
    QCOMPARE(offered, 700.0);
    const common::SaveOutcome rest = payments.save(pca::payment(suppliers::kPayable, offered));
    QVERIFY2(rest.saved(), qPrintable(rest.refusal.message));
    QCOMPARE(payments.contractPayable(pca::kSupplier, pca::kContract), 0.0);
}

// Two payments, one on each of two contracts of the supplier, moved
// crosswise at once round after round, each save held open until both are
// ready to commit: both contracts are locked in one sorted step, so no move
// waits for a deadlock to be found and runs again.
void PurchaseContractAccountTest::paymentsMovedCrosswiseBetweenContracts()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("several workstations share a PostgreSQL server");
    TestDb t;
    pca::prepare(t.db());
    const QString second = QStringLiteral("GXHT240315002");
    t->exec(QStringLiteral("INSERT INTO 供销合同表(编号, 日期, 工地名称, 乙方, 付款限额, 合同金额, 结算标志, 状态, 级别) "
                           "VALUES (?, '2024-03-01', ?, ?, 100, 50000, 0, 1, 0)"),
            {second, pca::kSite, pca::kSupplier});
    const common::Session maker = pca::person(QStringLiteral("张三"));
    SupplierPaymentStore store(t.db(), maker, PaymentBook::OnContract);
    SupplierPayment onSecond = pca::payment(suppliers::kPrepayment, 200);
    onSecond.contract = second;
    const QStringList numbers{store.save(pca::payment(suppliers::kPrepayment, 300)).number, store.save(onSecond).number};
    QVERIFY(!numbers[0].isEmpty() && !numbers[1].isEmpty());

    RetryCounter retries;
    for (int round = 0; round < 3; ++round) {
        std::vector<SupplierPayment> moves;
        for (const QString& number : numbers) {
            SupplierPayment p = store.shown(number)->payment;
            p.contract = p.contract == pca::kContract ? second : pca::kContract;
            moves.push_back(p);
        }
        std::atomic<int> ready{0};
        QMutex mutex;
        QStringList outcomes;
        const QStringList failures = runWorkstations(t, 2, [&](Db& db, int index) {
            platform::runInTransaction(db, [&] {
                const common::SaveOutcome outcome =
                    SupplierPaymentStore(db, maker, PaymentBook::OnContract).save(moves[size_t(index)]);
                QMutexLocker lock(&mutex);
                outcomes << (outcome.saved() ? QStringLiteral("saved") : outcome.refusal.message);
                lock.unlock();
                ++ready;
                for (int waited = 0; ready.load() < 2 && waited < 200; ++waited)
                    QThread::msleep(10);
            });
        });
        QCOMPARE(failures, QStringList(2));
        QCOMPARE(outcomes, QStringList({QStringLiteral("saved"), QStringLiteral("saved")}));
    }
    QCOMPARE(retries.count(), 0);
    QCOMPARE(t->scalar(QStringLiteral("SELECT 合同编号 FROM 供应商帐目明细 WHERE 工资编号 = ?"), {numbers[0]}).toString(), second);
}

void PurchaseContractAccountTest::deliveriesStayUnderThePayments_data()
{
    QTest::addColumn<QString>("step");            // undo, delete, cut:<new amount>
    QTest::addColumn<QString>("paymentClass");
    QTest::addColumn<int>("paymentLevel");        // 1: the payment still waits for its review
    QTest::addColumn<double>("otherDelivery");    // a second receipt on the contract
    QTest::addColumn<bool>("refused");
    QTest::newRow("undone under a payment") << "undo" << "应付" << 0 << 0.0 << true;
    QTest::newRow("deleted under a payment") << "delete" << "应付" << 0 << 0.0 << true;
    QTest::newRow("cut below the payment") << "cut:200" << "应付" << 0 << 0.0 << true;
    QTest::newRow("cut to the payment") << "cut:300" << "应付" << 0 << 0.0 << false;
    QTest::newRow("undone under a prepayment") << "undo" << "预付" << 0 << 0.0 << false;
    QTest::newRow("undone under a waiting payment") << "undo" << "应付" << 1 << 0.0 << false;
    QTest::newRow("deleted, another delivery covers") << "delete" << "应付" << 0 << 300.0 << false;
}

// 350 delivered on the contract and 300 paid on it: a step that takes the
// delivery out of what the contract allows is refused while its "应付"
// payments would stand beyond it, naming them, and changes nothing.
void PurchaseContractAccountTest::deliveriesStayUnderThePayments()
{
    QFETCH(QString, step);
    QFETCH(QString, paymentClass);
    QFETCH(int, paymentLevel);
    QFETCH(double, otherDelivery);
    QFETCH(bool, refused);
    TestDb t;
    pca::prepare(t.db());
    const bool reviewed = step == QStringLiteral("undo");
    pca::setLevel(t.db(), QStringLiteral("大材入库"), reviewed ? 1 : 0);
    pca::setLevel(t.db(), QStringLiteral("供销(采购)合同付款"), paymentLevel);
    const common::Session maker = pca::person(QStringLiteral("张三"));
    const common::Session reviewer = pca::person(QStringLiteral("赵六"));
    BulkReceiptStore receipts(t.db(), maker);
    const common::SaveOutcome saved = receipts.save(pca::receipt(350));
    QVERIFY2(saved.saved(), qPrintable(saved.refusal.message));
    const QString number = saved.number;
    if (reviewed)
        QCOMPARE(pca::refusalOf(BulkReceiptStore(t.db(), reviewer).pass(number, {})), QString());
    if (otherDelivery > 0) {
        pca::setLevel(t.db(), QStringLiteral("大材入库"), 0);
        QVERIFY(receipts.save(pca::receipt(otherDelivery)).saved());
    }
    SupplierPaymentStore payments(t.db(), maker, PaymentBook::OnContract);
    const common::SaveOutcome paid = payments.save(pca::payment(paymentClass, 300));
    QVERIFY2(paid.saved(), qPrintable(paid.refusal.message));

    const QString before = common::documentVersion(
        t->query(QStringLiteral("SELECT * FROM 材料入库表 WHERE 编号 = ? ORDER BY 行ID"), {number}));
    QString outcome;
    if (step == QStringLiteral("undo")) {
        outcome = pca::refusalOf(BulkReceiptStore(t.db(), reviewer).undo(number));
    } else if (step == QStringLiteral("delete")) {
        outcome = pca::refusalOf(receipts.remove(number, receipts.load(number)->version));
    } else {
        BulkReceipt shown = *receipts.load(number);
        shown.lines.front().amount = step.mid(4).toDouble();
        shown.lines.front().quantity = shown.lines.front().amount / 10;
        outcome = pca::refusalOf(receipts.save(shown));
    }
    QCOMPARE(outcome, refused ? pca::overDelivered(paid.number) : QString());
    if (refused)
        QCOMPARE(common::documentVersion(
                     t->query(QStringLiteral("SELECT * FROM 材料入库表 WHERE 编号 = ? ORDER BY 行ID"), {number})),
                 before);
}

// A waiting payment takes its room as it is saved: of 350 delivered, a
// second 200 beside a first is offered 150 and refused. Two of 200 saved
// while the contract's limit allowed both: the first passed, the second is
// refused at its pass; a rejected one leaves the room to the next. Passed,
// a payment whose delivery is gone is refused, naming it; within what is
// left it passes.
void PurchaseContractAccountTest::paymentsCountOnceEffective()
{
    TestDb t;
    pca::prepare(t.db());
    pca::setLevel(t.db(), QStringLiteral("大材入库"), 0);
    pca::setLevel(t.db(), QStringLiteral("供销(采购)合同付款"), 1);
    const common::Session maker = pca::person(QStringLiteral("张三"));
    const common::Session reviewer = pca::person(QStringLiteral("赵六"));
    BulkReceiptStore receipts(t.db(), maker);
    const QString delivered = receipts.save(pca::receipt(350)).number;
    SupplierPaymentStore payments(t.db(), maker, PaymentBook::OnContract);
    SupplierPaymentStore reviews(t.db(), reviewer, PaymentBook::OnContract);

    const QString first = payments.save(pca::payment(suppliers::kPayable, 200)).number;
    QVERIFY(!first.isEmpty());
    QCOMPARE(payments.contractPayable(pca::kSupplier, pca::kContract), 150.0);
    QCOMPARE(pca::refusalOf(payments.save(pca::payment(suppliers::kPayable, 200))),
             SupplierPaymentStore::kOverLimit.arg(150));
    t->exec(QStringLiteral("UPDATE 供销合同表 SET 付款限额 = 200"));
    const QString second = payments.save(pca::payment(suppliers::kPayable, 200)).number;
    t->exec(QStringLiteral("UPDATE 供销合同表 SET 付款限额 = 100"));
    QVERIFY(!second.isEmpty());
    QCOMPARE(pca::refusalOf(reviews.reviewPayment(first, 1, ReviewDecision::Pass, {})), QString());
    QCOMPARE(pca::refusalOf(reviews.reviewPayment(second, 1, ReviewDecision::Pass, {})), pca::overDelivered(first + "、" + second));
    QCOMPARE(t->scalar(QStringLiteral("SELECT 状态 FROM 供应商帐目明细 WHERE 工资编号 = ?"), {second}).toInt(), 0);
    QVERIFY(common::ledgerRows(t.db(), second).empty());

    // Rejected, it holds nothing: 150 may be paid beside the first.
    QCOMPARE(pca::refusalOf(reviews.reviewPayment(second, 1, ReviewDecision::Reject, {})), QString());
    QCOMPARE(payments.contractPayable(pca::kSupplier, pca::kContract), 150.0);
    const QString third = payments.save(pca::payment(suppliers::kPayable, 150)).number;
    QVERIFY(!third.isEmpty());

    // Its delivery gone while it waits, the third is refused at its pass.
    pca::setLevel(t.db(), QStringLiteral("大材入库"), 0);
    QCOMPARE(pca::refusalOf(receipts.remove(delivered, receipts.load(delivered)->version)), pca::overDelivered(first));
    const QString more = receipts.save(pca::receipt(200)).number;
    QVERIFY(!more.isEmpty());
    QCOMPARE(pca::refusalOf(receipts.remove(delivered, receipts.load(delivered)->version)), QString());
    QCOMPARE(pca::refusalOf(reviews.reviewPayment(third, 1, ReviewDecision::Pass, {})), pca::overDelivered(first + "、" + third));
    QCOMPARE(pca::refusalOf(reviews.reviewPayment(third, 1, ReviewDecision::Reject, {})), QString());
    // A prepayment is passed whatever was delivered.
    const QString prepaid = payments.save(pca::payment(suppliers::kPrepayment, 5000)).number;
    QCOMPARE(pca::refusalOf(reviews.reviewPayment(prepaid, 1, ReviewDecision::Pass, {})), QString());
}

// Two workstations: one undoes a delivery of 200 of the 400 delivered on
// the contract while the other passes a waiting payment of 300 on it.
// Each fits alone; together they would leave 300 paid on 200: only one
// gets through, the other is told of the payment.
void PurchaseContractAccountTest::aDeliveryUndoneWhileAPaymentOnItIsPassed()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("several workstations share a PostgreSQL server");
    TestDb t;
    pca::prepare(t.db());
    pca::setLevel(t.db(), QStringLiteral("大材入库"), 1);
    pca::setLevel(t.db(), QStringLiteral("供销(采购)合同付款"), 1);
    const common::Session maker = pca::person(QStringLiteral("张三"));
    const common::Session reviewer = pca::person(QStringLiteral("赵六"));
    BulkReceiptStore receipts(t.db(), maker);
    const QString undone = receipts.save(pca::receipt(200)).number;
    const QString kept = receipts.save(pca::receipt(200)).number;
    for (const QString& number : {undone, kept})
        QCOMPARE(pca::refusalOf(BulkReceiptStore(t.db(), reviewer).pass(number, {})), QString());
    const QString paid = SupplierPaymentStore(t.db(), maker, PaymentBook::OnContract).save(pca::payment(suppliers::kPayable, 300)).number;
    QVERIFY(!paid.isEmpty());

    QMutex mutex;
    QStringList outcomes;
    const QStringList failures = runWorkstations(t, 2, [&](Db& db, int index) {
        const QString outcome =
            index == 0 ? pca::refusalOf(BulkReceiptStore(db, reviewer).undo(undone))
                       : pca::refusalOf(SupplierPaymentStore(db, reviewer, PaymentBook::OnContract)
                                            .reviewPayment(paid, 1, ReviewDecision::Pass, {}));
        QMutexLocker lock(&mutex);
        outcomes << outcome;
    });
    QCOMPARE(failures, QStringList({QString(), QString()}));
    outcomes.sort();
    QCOMPARE(outcomes, QStringList({QString(), pca::overDelivered(paid)}));
    const double delivered = t->scalar(QStringLiteral("SELECT SUM(金额) FROM 材料入库表 WHERE 状态 = 1")).toDouble();
    const double payments = t->scalar(QStringLiteral("SELECT COALESCE(SUM(支取金额), 0) FROM 供应商帐目明细 WHERE 状态 = 1")).toDouble();
    QVERIFY2(payments <= delivered, qPrintable(QStringLiteral("%1 paid on %2").arg(payments).arg(delivered)));
}

QUARROW_TEST(PurchaseContractAccountTest)
#include "purchase_contract_account_test.moc"
