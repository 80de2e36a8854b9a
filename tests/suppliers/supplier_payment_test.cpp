#include "suppliers/supplier_payment_store.h"

#include "common/number_format.h"
#include "common/fund_ledger.h"
#include "supplier_fixtures.h"
#include "test_db.h"
#include "test_registry.h"

#include <QTest>

using platform::Db;
using suppliers::SupplierPayment;
using suppliers::SupplierPaymentStore;
using Status = common::SaveOutcome::Status;
namespace fx = supplier_fixtures;

namespace {

const QString kWho = QStringLiteral("宏达");
const QString kSettlement = QStringLiteral("GJS240301001");

// 宏达 (bulk, limit 100 %) delivered 1000 at the site; settlement
// GJS240301001 of 500 has one payment of 200 (FK240301001) with its ledger row.
void setUp(Db& db)
{
    fx::addSupplier(db, 1, kWho, QStringLiteral("10000"));
    fx::addGoods(db, QStringLiteral("材料入库表"), kWho, 1000, QDate(2024, 3, 1));
    db.exec(QStringLiteral("INSERT INTO 供应商结算表(编号, 姓名, 工地名称, 结算金额, 付款标志) VALUES (?, ?, ?, 500, '未付')"),
            {kSettlement, kWho, fx::kSite});
    db.exec(QStringLiteral("INSERT INTO 供应商帐目明细(工资编号, 日期, 姓名, 类别, 支取金额, 付款类别, 工地名称, 结算编号, 结算标志) "
                           "VALUES ('FK240301001', '2024-03-02', ?, '现金', 200, '结算付款', ?, ?, 1)"),
            {kWho, fx::kSite, kSettlement});
    platform::Transaction tx(db);
    common::postLedgerRow(db, {QDate(2024, 3, 2), QStringLiteral("旧"), 0, 200, QStringLiteral("现金"),
                                  QStringLiteral("FK240301001"), {}, fx::kSite});
    tx.commit();
}

SupplierPayment payment(const QString& paymentClass, const QString& amount, const QString& way = QStringLiteral("现金"))
{
    SupplierPayment p;
    p.date = QDate(2024, 3, 20);
    p.kind = QStringLiteral("大材");
    p.supplier = kWho;
    p.way = way;
    p.amount = amount;
    p.paymentClass = paymentClass;
    p.site = fx::kSite;
    if (paymentClass == suppliers::kSettlementPayment)
        p.settlement = kSettlement;
    return p;
}

QString settlementFlag(Db& db)
{
    return db.scalar(QStringLiteral("SELECT 付款标志 FROM 供应商结算表 WHERE 编号 = ?"), {kSettlement}).toString();
}

int paidStates(Db& db)
{
    return db.scalar(QStringLiteral("SELECT SUM(COALESCE(付款状态, 0)) FROM 供应商帐目明细 WHERE 结算编号 = ?"), {kSettlement})
        .toInt();
}

} // namespace

class SupplierPaymentTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void addChecksItsLimitAndBooksItsLedgerRow_data()
    {
        QTest::addColumn<QString>("paymentClass");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("flag");     // the settlement's 付款标志 afterwards
        QTest::addColumn<int>("paidStates");   // payments of the settlement with 付款状态 1
        const QString over = SupplierPaymentStore::kOverLimit;
        QTest::newRow("cash payable") << "应付" << "300" << "" << "未付" << 0;
        QTest::newRow("payable to the cent") << "应付" << "1000.00" << "" << "未付" << 0;
        QTest::newRow("payable over the limit") << "应付" << "1000.01" << over.arg(1000) << "未付" << 0;
        QTest::newRow("prepayment has no limit") << "预付" << "5000" << "" << "未付" << 0;
        QTest::newRow("completing a settlement") << "结算付款" << "300" << "" << "已付" << 2;
        QTest::newRow("short of a settlement") << "结算付款" << "100" << "" << "未付" << 0;
        QTest::newRow("more than is left") << "结算付款" << "300.5" << over.arg(300) << "未付" << 0;
    }
    void addChecksItsLimitAndBooksItsLedgerRow()
    {
        QFETCH(QString, paymentClass);
        QFETCH(QString, amount);
        QFETCH(QString, refusal);
        QFETCH(QString, flag);
        QFETCH(int, paidStates);
        TestDb t;
        const common::Session session = fx::user();
        setUp(t.db());
        const common::SaveOutcome outcome = SupplierPaymentStore(t.db(), session).add(payment(paymentClass, amount));
        QCOMPARE(outcome.refusal.message, refusal);
        QCOMPARE(settlementFlag(t.db()), flag);
        QCOMPARE(::paidStates(t.db()), paidStates);
        if (!refusal.isEmpty()) {
            QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 供应商帐目明细")).toInt(), 1);
            return;
        }
        QVERIFY(outcome.number.startsWith(QStringLiteral("FK") + t->serverToday().toString(QStringLiteral("yyMMdd"))));
        const auto rows = common::ledgerRows(t.db(), outcome.number);
        QCOMPARE(int(rows.size()), 1);
        QCOMPARE(rows[0].moneyOut, common::leadingNumber(amount));
        QCOMPARE(rows[0].moneyIn, 0.0);
        QCOMPARE(rows[0].way, QStringLiteral("现金"));
        QCOMPARE(rows[0].bankAccount, QString());
        QCOMPARE(rows[0].memo, paymentClass == suppliers::kSettlementPayment
                                   ? QStringLiteral("供应商宏达结算付款(GJS240301001)(现金)")
                                   : QStringLiteral("供应商宏达付款(现金)"));
        const platform::Rows stored = t->query(
            QStringLiteral("SELECT 结算标志, 结算编号, 备注 FROM 供应商帐目明细 WHERE 工资编号 = ?"), {outcome.number});
        QCOMPARE(stored.at(0, 0).toInt(), paymentClass == suppliers::kSettlementPayment ? 1 : 0);
        QCOMPARE(stored.at(0, 2).toString(), QStringLiteral("无"));
    }

    void aSettledSettlementOrAnotherSuppliersIsNotPaid()
    {
        TestDb t;
        const common::Session session = fx::user();
        setUp(t.db());
        SupplierPaymentStore store(t.db(), session);
        t->exec(QStringLiteral("UPDATE 供应商结算表 SET 付款标志 = '已付'"));
        QCOMPARE(store.add(payment(suppliers::kSettlementPayment, QStringLiteral("1"))).refusal.message,
                 SupplierPaymentStore::kSettlementPaid);
        t->exec(QStringLiteral("UPDATE 供应商结算表 SET 付款标志 = '未付', 姓名 = '别家'"));
        QCOMPARE(store.add(payment(suppliers::kSettlementPayment, QStringLiteral("1"))).refusal.message,
                 SupplierPaymentStore::kOtherSupplier);
    }

    // Lowering a payment of a fully paid settlement makes it unpaid again
    // (never paid by a change); deleting one removes its ledger rows.
    void changeAndDeleteReopenTheSettlement()
    {
        TestDb t;
        const common::Session session = fx::user();
        setUp(t.db());
        SupplierPaymentStore store(t.db(), session);
        SupplierPayment completing = payment(suppliers::kSettlementPayment, QStringLiteral("300"), QStringLiteral("网银"));
        completing.account = QStringLiteral("6222 01");
        completing.number = store.add(completing).number;
        QCOMPARE(settlementFlag(t.db()), QStringLiteral("已付"));

        completing.amount = QStringLiteral("250");
        completing.paymentClass = suppliers::kPayable;  // the class stays as stored
        completing.version = store.version(completing.number);
        QVERIFY(store.change(completing).saved());
        QCOMPARE(settlementFlag(t.db()), QStringLiteral("未付"));
        QCOMPARE(paidStates(t.db()), 0);
        const auto ledger = common::ledgerRows(t.db(), completing.number);
        QCOMPARE(ledger.at(0).moneyOut, 250.0);
        QCOMPARE(ledger.at(0).bankAccount, QStringLiteral("6222 01"));
        // The screen that showed 250 is stale once the payment changed.
        const QString shownAt250 = store.version(completing.number);
        completing.amount = QStringLiteral("300");
        QCOMPARE(store.change(completing).refusal.message, common::kStaleDocument);
        completing.version = shownAt250;
        t->exec(QStringLiteral("UPDATE 供应商帐目明细 SET 票据号码 = '另一个屏幕' WHERE 工资编号 = ?"), {completing.number});
        QCOMPARE(store.change(completing).refusal.message, common::kStaleDocument);
        completing.version = store.version(completing.number);
        QVERIFY(store.change(completing).saved());
        QCOMPARE(settlementFlag(t.db()), QStringLiteral("未付"));
        completing.amount = QStringLiteral("301");
        completing.version = store.version(completing.number);
        QCOMPARE(store.change(completing).refusal.message, SupplierPaymentStore::kOverLimit.arg(300));

        t->exec(QStringLiteral("UPDATE 供应商结算表 SET 付款标志 = '已付'"));
        const QString shown = store.version(QStringLiteral("FK240301001"));
        QCOMPARE(store.remove(QStringLiteral("FK240301001"), QStringLiteral("stale")).refusal.message,
                 common::kStaleDocument);
        QVERIFY(store.remove(QStringLiteral("FK240301001"), shown).ok);
        QCOMPARE(settlementFlag(t.db()), QStringLiteral("未付"));
        QVERIFY(common::ledgerRows(t.db(), QStringLiteral("FK240301001")).empty());
        QCOMPARE(store.remove(QStringLiteral("FK240301001"), shown).refusal.message, common::kStaleDocument);
    }

    void aPaymentASettlementTookInIsKept()
    {
        TestDb t;
        const common::Session session = fx::user();
        setUp(t.db());
        SupplierPaymentStore store(t.db(), session);
        SupplierPayment p = payment(suppliers::kPayable, QStringLiteral("100"));
        p.number = store.add(p).number;
        t->exec(QStringLiteral("UPDATE 供应商帐目明细 SET 结算标志 = 1 WHERE 工资编号 = ?"), {p.number});
        p.version = store.version(p.number);
        QCOMPARE(store.change(p).refusal.message, SupplierPaymentStore::kSettled);
        QCOMPARE(store.remove(p.number, p.version).refusal.message, SupplierPaymentStore::kSettled);
        QCOMPARE(int(common::ledgerRows(t.db(), p.number).size()), 1);
    }

    void checksNameTheirField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("supplier") << "supplier" << SupplierPaymentStore::kIncomplete;
        QTest::newRow("way") << "way" << SupplierPaymentStore::kIncomplete;
        QTest::newRow("amount") << "amount" << SupplierPaymentStore::kNoAmount;
        QTest::newRow("date") << "date" << SupplierPaymentStore::kNoDate;
        QTest::newRow("remark of 151") << "remark" << SupplierPaymentStore::kRemarkTooLong;
    }
    void checksNameTheirField()
    {
        QFETCH(QString, field);
        QFETCH(QString, refusal);
        SupplierPayment p = payment(suppliers::kPayable, QStringLiteral("1"));
        if (field == QStringLiteral("supplier"))
            p.supplier = QStringLiteral("  ");
        else if (field == QStringLiteral("way"))
            p.way.clear();
        else if (field == QStringLiteral("amount"))
            p.amount.clear();
        else if (field == QStringLiteral("date"))
            p.date = {};
        else
            p.remark = QString(151, u' ') + u'x';
        const auto problem = SupplierPaymentStore::check(p);
        QVERIFY(problem);
        QCOMPARE(problem->message, refusal);
        QCOMPARE(problem->field, field);
        SupplierPayment fits = payment(suppliers::kPayable, QStringLiteral("1"));
        fits.remark = QString(149, u'x') + u' ';
        QVERIFY(!SupplierPaymentStore::check(fits));
    }
};

QUARROW_TEST(SupplierPaymentTest)
#include "supplier_payment_test.moc"
