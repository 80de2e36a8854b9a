#include "assets/fixed_asset_store.h"
#include "common/number_format.h"
#include "common/rounding.h"
#include "costs/cost_store.h"
#include "machinery/haulage_store.h"
#include "machinery/machinery_rental_store.h"
#include "materials/bulk_receipt_store.h"
#include "materials/direct_delivery_store.h"
#include "materials/sundry_receipt_store.h"
#include "suppliers/supplier_payment_store.h"
#include "suppliers/supplier_settlement_store.h"

#include "test_db.h"
#include "test_registry.h"

#include <QTest>
#include <functional>

// A supplier's document dated inside a period a settlement closed, saved
// after it, through the store of each kind the supplier is paid for: the
// next settlement takes it whole, so that over the settlements that follow
// what he was paid is what he delivered, to the fen, and the payment
// register, the account's rule and the site's cost statistics say the same.

using platform::Db;

namespace {

const QString kSite = QStringLiteral("一号工地");
const QString kWho = QStringLiteral("宏达");
const QString kStore = QStringLiteral("一号库");

common::Session user()
{
    common::Session s;
    s.personId = QStringLiteral("7");
    s.personName = QStringLiteral("张三");
    s.sites = {kSite};
    s.stores = {1};
    s.functionList = QString(300, u'1');
    return s;
}

// One document of `amount` dated `date`, through its kind's own store.
using Writer = std::function<common::SaveOutcome(Db&, const common::Session&, QDate date, double amount)>;

// A receipt or direct delivery of one line of `amount` at 1 × `amount`
// of steel (bulk) or wire (sundry), into the one store.
template <typename Document>
Document receiptOf(QDate date, double amount, bool bulk)
{
    Document d;
    d.date = date;
    d.site = kSite;
    d.supplier = kWho;
    d.paidFlag = materials::kUnpaid;
    d.buyer = QStringLiteral("采购员");
    typename decltype(d.lines)::value_type line;
    line.name = bulk ? QStringLiteral("钢筋") : QStringLiteral("铁丝");
    line.spec = bulk ? QStringLiteral("Φ12") : QStringLiteral("8#");
    line.unit = bulk ? QStringLiteral("吨") : QStringLiteral("公斤");
    line.storeName = kStore;
    line.quantity = 1;
    line.price = amount;
    line.amount = amount;
    d.lines = {line};
    return d;
}

common::SaveOutcome bulkReceipt(Db& db, const common::Session& session, QDate date, double amount)
{
    return materials::BulkReceiptStore(db, session).save(receiptOf<materials::BulkReceipt>(date, amount, true));
}

common::SaveOutcome sundryReceipt(Db& db, const common::Session& session, QDate date, double amount)
{
    return materials::SundryReceiptStore(db, session).save(receiptOf<materials::SundryReceipt>(date, amount, false));
}

common::SaveOutcome directDelivery(Db& db, const common::Session& session, QDate date, double amount, bool bulk)
{
    auto d = receiptOf<materials::DirectDelivery>(date, amount, bulk);
    d.department = QStringLiteral("一队");
    d.picker = QStringLiteral("领料员");
    d.stage = QStringLiteral("基础");
    return materials::DirectDeliveryStore(db, session, bulk ? materials::bulkDirectDeliveryKind()
                                                            : materials::sundryDirectDeliveryKind())
        .save(d);
}

common::SaveOutcome machineryRental(Db& db, const common::Session& session, QDate date, double amount)
{
    machinery::MachineryRental r;
    r.date = date;
    r.site = kSite;
    r.lessor = kWho;
    r.paidFlag = machinery::kUnpaid;
    r.handler = QStringLiteral("李四");
    machinery::RentalLine l;
    l.machine = QStringLiteral("塔吊");
    l.unit = QStringLiteral("台");
    l.quantity = QStringLiteral("1");
    l.pricing = QStringLiteral("月");
    l.price = common::plainNumber(amount);
    l.pricedQuantity = QStringLiteral("1");
    l.start = date;
    l.end = date.addDays(20);
    l.amount = common::plainNumber(amount);
    r.lines = {l};
    return machinery::MachineryRentalStore(db, session).save(r);
}

common::SaveOutcome haulage(Db& db, const common::Session& session, QDate date, double amount)
{
    machinery::HaulageLine l;
    l.date = date;
    l.haulier = kWho;
    l.origin = QStringLiteral("砂场");
    l.destination = QStringLiteral("工地");
    l.quantity = 1;
    l.vehicle = QStringLiteral("自卸车");
    l.site = kSite;
    l.price = amount;
    l.amount = amount;
    l.unit = QStringLiteral("车");
    std::vector<machinery::HaulageLine> lines{l};
    return machinery::HaulageStore(db, session).save(lines);
}

common::SaveOutcome fixedAsset(Db& db, const common::Session& session, QDate date, double amount)
{
    assets::Purchase p;
    p.date = date;
    p.invoice = QStringLiteral("FP-1");
    p.supplier = kWho;
    p.name = QStringLiteral("吊车");
    p.spec = QStringLiteral("QY25");
    p.unit = QStringLiteral("台");
    p.quantity = QStringLiteral("1");
    p.price = common::plainNumber(amount);
    p.amount = common::plainNumber(amount);
    p.paidFlag = assets::kUnpaid;
    p.site = kSite;
    return assets::FixedAssetStore(db, session).savePurchase(p);
}

struct Kind {
    const char* name;
    const char* kinds;   // the supplier's 类别
    Writer write;
};

const std::vector<Kind>& kinds()
{
    static const std::vector<Kind> all{
        {"大材入库", "10000", bulkReceipt},
        {"零星材料入库", "01000", sundryReceipt},
        {"大材直进直出", "10000", [](Db& db, const common::Session& s, QDate d, double a) { return directDelivery(db, s, d, a, true); }},
        {"零星材料直进直出", "01000",
         [](Db& db, const common::Session& s, QDate d, double a) { return directDelivery(db, s, d, a, false); }},
        {"设备租赁", "00010", machineryRental},
        {"运力", "00001", haulage},
        {"固定资产", "00100", fixedAsset},
    };
    return all;
}

void setUp(Db& db, const QString& supplierKinds)
{
    db.exec(QStringLiteral("INSERT INTO 工地名称(工地编号, 工地名称) VALUES (1, ?)"), {kSite});
    db.exec(QStringLiteral("INSERT INTO 库房信息表(编号, 名称) VALUES (1, ?)"), {kStore});
    db.exec(QStringLiteral("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量, 金额, 单位平均价格) "
                           "VALUES (1, '大材', '', '钢筋', 'Φ12', '吨', 1, 0, 0, 0), "
                           "(2, '零星材料', '', '铁丝', '8#', '公斤', 1, 0, 0, 0)"));
    db.exec(QStringLiteral("INSERT INTO 原材料供应商(编号, 类别, 供应商名称, 姓名, 付款限额, 核算标志) VALUES (1, ?, ?, ?, 100, 1)"),
            {supplierKinds, kWho, kWho});
}

QString saved(const common::SaveOutcome& outcome)
{
    if (!outcome.saved())
        QTest::qFail(qPrintable(QStringLiteral("not saved: ") + outcome.refusal.message), __FILE__, __LINE__);
    return outcome.number;
}

suppliers::SupplierPayment payment(const QString& paymentClass, double amount, QDate date, const QString& settlement = {})
{
    suppliers::SupplierPayment p;
    p.date = date;
    p.supplier = kWho;
    p.site = kSite;
    p.way = QStringLiteral("现金");
    p.amount = common::plainNumber(amount);
    p.paymentClass = paymentClass;
    p.settlement = settlement;
    return p;
}

// Settled over the period on the day after it, left unpaid, then paid off
// by a settlement payment that day: the number, and what it settled.
double settleAndPay(Db& db, const common::Session& session, suppliers::Period period)
{
    suppliers::SupplierSettlement s;
    s.supplier = kWho;
    s.site = kSite;
    s.period = period;
    s.paidFlag = QStringLiteral("未付");
    s.settledOn = period.end.addDays(1);
    const common::SaveOutcome settled = suppliers::SupplierSettlementStore(db, session).settle(s);
    if (!settled.saved())
        return -1;
    const double amount =
        db.scalar(QStringLiteral("SELECT 结算金额 FROM 供应商结算表 WHERE 编号 = ?"), {settled.number}).toDouble();
    if (amount > 0 && !suppliers::SupplierPaymentStore(db, session)
                           .save(payment(suppliers::kSettlementPayment, amount, s.settledOn, settled.number))
                           .saved())
        return -2;
    return amount;
}

double paidInAll(Db& db)
{
    return db.scalar(QStringLiteral("SELECT SUM(支取金额) FROM 供应商帐目明细 WHERE 姓名 = ?"), {kWho}).toDouble();
}

} // namespace

class LateDocumentTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // March (1000.10) is settled and paid off; then a document of 500.25
    // dated 03-20 is saved, which the register offers and an 应付 pays.
    // April's settlement takes it whole with that payment and April's
    // 200.33; one of 300.07 dated 04-10, saved after April's, is taken by
    // May's. Paid is delivered to the fen, the register offers nothing and
    // the site owes him nothing.
    void aLateDocumentIsTakenWholeByTheNextSettlement_data()
    {
        QTest::addColumn<int>("kind");
        for (size_t i = 0; i < kinds().size(); ++i)
            QTest::newRow(kinds()[i].name) << int(i);
    }
    void aLateDocumentIsTakenWholeByTheNextSettlement()
    {
        QFETCH(int, kind);
        const Kind& k = kinds().at(size_t(kind));
        TestDb t;
        setUp(t.db(), QString::fromUtf8(k.kinds));
        const common::Session session = user();
        suppliers::SupplierPaymentStore payments(t.db(), session);
        costs::CostStore costs(t.db(), session);
        const auto owedBySite = [&] { return costs.siteFigures({kSite}).at(0).supplierPayable; };

        saved(k.write(t.db(), session, QDate(2024, 3, 10), 1000.10));
        QCOMPARE(settleAndPay(t.db(), session, {QDate(2024, 3, 1), QDate(2024, 3, 31)}), 1000.10);

        saved(k.write(t.db(), session, QDate(2024, 3, 20), 500.25));
        QCOMPARE(payments.payable(kWho, kSite), 500.25);
        QCOMPARE(owedBySite(), 500.25);
        saved(payments.save(payment(suppliers::kPayable, 500.25, QDate(2024, 4, 2))));

        saved(k.write(t.db(), session, QDate(2024, 4, 15), 200.33));
        QCOMPARE(settleAndPay(t.db(), session, {QDate(2024, 4, 1), QDate(2024, 4, 30)}), 200.33);
        QCOMPARE(payments.payable(kWho, kSite), 0.0);
        QCOMPARE(owedBySite(), 0.0);

        saved(k.write(t.db(), session, QDate(2024, 4, 10), 300.07));
        QCOMPARE(settleAndPay(t.db(), session, {QDate(2024, 5, 1), QDate(2024, 5, 31)}), 300.07);

        QCOMPARE(common::roundCents(paidInAll(t.db())), 2000.75);
        QCOMPARE(payments.payable(kWho, kSite), 0.0);
        QCOMPARE(owedBySite(), 0.0);
        QVERIFY(!payments.save(payment(suppliers::kPayable, 0.01, QDate(2024, 6, 2))).saved());
    }
};

QUARROW_TEST(LateDocumentTest)
#include "late_documents_test.moc"
