// A supplier's payables at a site are his rows and the terms that say what
// they are worth: his limit, and the settlements that took rows out of
// what is open. A write of those terms is checked like a payment: a
// settlement deleted, a limit lowered, a settlement paid before it counts.

#include "materials/owed_amounts.h"
#include "suppliers/supplier_payment_store.h"
#include "suppliers/supplier_records_store.h"
#include "suppliers/supplier_settlement_store.h"

#include "supplier_fixtures.h"
#include "test_db.h"
#include "test_registry.h"
#include "workstations.h"

#include <QMutex>
#include <QTest>
#include <QThread>

using platform::Db;
using suppliers::SupplierPayment;
using suppliers::SupplierPaymentStore;
using suppliers::SupplierSettlement;
using suppliers::SupplierSettlementStore;
namespace fx = supplier_fixtures;

namespace {

const QString kWho = QStringLiteral("宏达");
const QString kPaid = QStringLiteral("FK240301001");

common::Session bothSites()
{
    common::Session s = fx::user();
    s.sites = {fx::kSite, fx::kOtherSite};
    return s;
}

common::SaveOutcome changeLimit(Db& db, const QString& limit)
{
    const common::Session session = bothSites();
    suppliers::SupplierStore store(db, session);
    suppliers::SupplierRecord r;
    r.number = 1;
    r.kinds = suppliers::kindTicks(QStringLiteral("10000"));
    r.name = kWho;
    r.limit = limit;
    r.version = store.version(1);
    return store.change(r);
}

SupplierSettlement marchSettlement()
{
    SupplierSettlement s;
    s.supplier = kWho;
    s.site = fx::kSite;
    s.period = {QDate(2024, 3, 1), QDate(2024, 3, 31)};
    s.paidFlag = QStringLiteral("未付");
    s.way = QStringLiteral("网银");
    s.settledOn = QDate(2024, 4, 5);
    return s;
}

SupplierPayment payment(const QString& paymentClass, double amount, const QString& site = fx::kSite)
{
    SupplierPayment p;
    p.date = QDate(2024, 4, 6);
    p.supplier = kWho;
    p.way = QStringLiteral("现金");
    p.amount = QString::number(amount);
    p.paymentClass = paymentClass;
    p.site = site;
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

} // namespace

class SupplierAccountTermsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Goods 500 and 应付 500, both taken by a settlement; his limit then
    // lowered to 50 (nothing is open, so it is saved). Deleting the
    // settlement would put the 500 back open on 500 owed at 50 %: refused,
    // naming the payment, and everything stays settled. With the limit as
    // it was, the delete goes through.
    void settlementDeletedUnderALowerLimit_data()
    {
        QTest::addColumn<QString>("limit");
        QTest::addColumn<bool>("refused");
        QTest::newRow("limit lowered") << "50" << true;
        QTest::newRow("nothing standing") << "100" << false;
    }
    void settlementDeletedUnderALowerLimit()
    {
        QFETCH(QString, limit);
        QFETCH(bool, refused);
        TestDb t;
        fx::addSupplier(t.db(), 1, kWho, QStringLiteral("10000"));
        fx::addGoods(t.db(), QStringLiteral("材料入库表"), kWho, 500, QDate(2024, 3, 10));
        fx::addPayment(t.db(), kPaid, kWho, 500);
        const common::Session user = fx::user();
        SupplierSettlementStore settlements(t.db(), user);
        const common::SaveOutcome settled = settlements.settle(marchSettlement());
        QVERIFY2(settled.saved(), qPrintable(settled.refusal.message));
        QCOMPARE(refusalOf(changeLimit(t.db(), limit)), QString());

        const common::WriteOutcome removed =
            settlements.remove(settled.number, settlements.versionOf(settled.number), suppliers::DeleteGuard{});
        QCOMPARE(refusalOf(removed), refused ? materials::kPaymentsOverOwed.arg(kPaid) : QString());
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 供应商结算表")).toInt(), refused ? 1 : 0);
        QCOMPARE(t->scalar(QStringLiteral("SELECT 结算标志 FROM 供应商帐目明细 WHERE 工资编号 = ?"), {kPaid}).toInt(),
                 refused ? 1 : 0);
        QVERIFY(SupplierPaymentStore(t.db(), user).payable(kWho, fx::kSite) >= 0);
    }

    // 500 owed and 400 paid at 80 %: lowering the limit to 50 would leave
    // 400 paid on 250 and is refused naming the payment; raising it is
    // saved.
    void limitChangedUnderAnOpenPayment_data()
    {
        QTest::addColumn<QString>("limit");
        QTest::addColumn<bool>("refused");
        QTest::newRow("lowered") << "50" << true;
        QTest::newRow("raised") << "100" << false;
    }
    void limitChangedUnderAnOpenPayment()
    {
        QFETCH(QString, limit);
        QFETCH(bool, refused);
        TestDb t;
        fx::addSupplier(t.db(), 1, kWho, QStringLiteral("10000"), 80);
        fx::addGoods(t.db(), QStringLiteral("材料入库表"), kWho, 500, QDate(2024, 3, 10));
        fx::addPayment(t.db(), kPaid, kWho, 400);
        QCOMPARE(refusalOf(changeLimit(t.db(), limit)), refused ? materials::kPaymentsOverOwed.arg(kPaid) : QString());
        QCOMPARE(t->scalar(QStringLiteral("SELECT 付款限额 FROM 原材料供应商")).toDouble(), refused ? 80.0 : 100.0);
    }

    // The register's change to 50 % waits at its COMMIT while a first
    // delivery of 500 and an 应付 of 500 at 二号工地 are saved: the
    // payment's account reads the limit under the register row's lock, so
    // it reads 50 % once the change commits, and is refused; the supplier
    // is never paid beyond what he is owed there.
    void limitLoweredWhileAFirstPaymentElsewhereCommits()
    {
        if (TestDb::backend() != platform::Backend::PostgreSQL)
            QSKIP("several workstations share a PostgreSQL server");
        TestDb t;
        fx::addSupplier(t.db(), 1, kWho, QStringLiteral("10000"));
        std::atomic<bool> changed{false};
        common::SaveOutcome change;
        common::SaveOutcome paid;
        const QStringList failures = runWorkstations(t, 2, [&](Db& db, int index) {
            if (index == 0) {
                platform::runInTransaction(db, [&] {
                    change = changeLimit(db, QStringLiteral("50"));
                    changed = true;
                    QThread::msleep(800);
                });
                return;
            }
            while (!changed.load())
                QThread::msleep(5);
            fx::addGoods(db, QStringLiteral("材料入库表"), kWho, 500, QDate(2024, 3, 10), QStringLiteral("未付"),
                         fx::kOtherSite);
            const common::Session session = bothSites();
            paid = SupplierPaymentStore(db, session).save(payment(suppliers::kPayable, 500, fx::kOtherSite));
        });
        QCOMPARE(failures, QStringList(2));
        QVERIFY2(change.saved(), qPrintable(change.refusal.message));
        QVERIFY(!paid.saved());
        QVERIFY2(paid.refusal.message.startsWith(materials::kPaymentsOverOwed.section(u'（', 0, 0)),
                 qPrintable(paid.refusal.message));
        const common::Session session = bothSites();
        QCOMPARE(SupplierPaymentStore(t.db(), session).payable(kWho, fx::kOtherSite), 250.0);
    }

    // A 结算付款 outside contracts pays a settlement: while the settlement
    // waits for its review it may still be rejected, and nothing is paid on
    // it; once passed it is paid.
    void aSettlementPaymentStandsOnlyOnAnEffectiveSettlement()
    {
        TestDb t;
        fx::addSupplier(t.db(), 1, kWho, QStringLiteral("10000"));
        fx::addGoods(t.db(), QStringLiteral("材料入库表"), kWho, 500, QDate(2024, 3, 10));
        t->exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, '供应商结算', 1)"), {fx::kSite});
        const common::Session user = fx::user();
        SupplierSettlementStore settlements(t.db(), user);
        const common::SaveOutcome settled = settlements.settle(marchSettlement());
        QVERIFY2(settled.saved(), qPrintable(settled.refusal.message));
        SupplierPayment p = payment(suppliers::kSettlementPayment, 500);
        p.settlement = settled.number;
        SupplierPaymentStore payments(t.db(), user);

        const common::SaveOutcome early = payments.save(p);
        QCOMPARE(refusalOf(early), SupplierPaymentStore::kSettlementNotEffective);
        QCOMPARE(early.refusal.field, suppliers::payment_field::kSettlement);
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 供应商帐目明细")).toInt(), 0);

        QCOMPARE(refusalOf(settlements.decide(settled.number, 1, review::ReviewDecision::Pass, {})), QString());
        QCOMPARE(refusalOf(payments.save(p)), QString());
    }
};

QUARROW_TEST(SupplierAccountTermsTest)
#include "supplier_account_terms_test.moc"
