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
#include "suppliers/supplier_reports.h"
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

// Left unpaid, over the period, settled on `settledOn`.
common::SaveOutcome settle(Db& db, const common::Session& session, suppliers::Period period, QDate settledOn)
{
    suppliers::SupplierSettlement s;
    s.supplier = kWho;
    s.site = kSite;
    s.period = period;
    s.paidFlag = QStringLiteral("未付");
    s.settledOn = settledOn;
    return suppliers::SupplierSettlementStore(db, session).settle(s);
}

// Settled over the period on the day after it, left unpaid, then paid off
// by a settlement payment that day: what it settled.
double settleAndPay(Db& db, const common::Session& session, suppliers::Period period, QString* number = nullptr)
{
    const QDate settledOn = period.end.addDays(1);
    const common::SaveOutcome settled = settle(db, session, period, settledOn);
    if (!settled.saved())
        return -1;
    if (number)
        *number = settled.number;
    const double amount =
        db.scalar(QStringLiteral("SELECT 结算金额 FROM 供应商结算表 WHERE 编号 = ?"), {settled.number}).toDouble();
    if (amount > 0 && !suppliers::SupplierPaymentStore(db, session)
                           .save(payment(suppliers::kSettlementPayment, amount, settledOn, settled.number))
                           .saved())
        return -2;
    return amount;
}

double paidInAll(Db& db)
{
    return db.scalar(QStringLiteral("SELECT SUM(支取金额) FROM 供应商帐目明细 WHERE 姓名 = ?"), {kWho}).toDouble();
}

// The supplier with his kinds at the site, through the stores a clerk's
// windows use.
struct Account {
    TestDb t;
    common::Session session = user();
    suppliers::SupplierPaymentStore payments{t.db(), session};
    costs::CostStore costs{t.db(), session};

    explicit Account(const QString& supplierKinds) { setUp(t.db(), supplierKinds); }
    double owedBySite() { return costs.siteFigures({kSite}).at(0).supplierPayable; }
    // Paid in all, what the register offers and what the site owes him.
    QString standing()
    {
        return QStringLiteral("paid %1, offered %2, owed %3")
            .arg(common::plainNumber(common::roundCents(paidInAll(t.db()))),
                 common::plainNumber(payments.payable(kWho, kSite)), common::plainNumber(owedBySite()));
    }
};

// The numbers a print's work table lists, in date order.
QStringList listed(Db& db, const QString& table, const char* numberColumn)
{
    const platform::Rows rows =
        db.query(QStringLiteral("SELECT %1 FROM %2 ORDER BY 日期, %1").arg(QString::fromUtf8(numberColumn), table));
    QStringList numbers;
    for (int i = 0; i < rows.size(); ++i)
        numbers << platform::textOf(rows.at(i, 0)).trimmed();
    return numbers;
}

// The number of the receipt of `amount` dated `date`.
QString receiptNumber(Db& db, QDate date, double amount)
{
    return db.scalar(QStringLiteral("SELECT 编号 FROM 材料入库表 WHERE 日期 = ? AND 金额 = ?"), {date, amount}).toString().trimmed();
}

// A receipt of 70 paid at once on `date`, which no settlement takes: its
// number.
QString paidAtOnce(Db& db, QDate date)
{
    db.exec(QStringLiteral("INSERT INTO 材料入库表(编号, 日期, 姓名, 品名, 金额, 付款标志, 工地名称, 状态) "
                           "VALUES ('RK-AT-ONCE', ?, ?, '钢筋', 70, '已付', ?, 1)"),
            {date, kWho, kSite});
    return QStringLiteral("RK-AT-ONCE");
}

suppliers::Period month(int m)
{
    const QDate first(2024, m, 1);
    return {first, first.addMonths(1).addDays(-1)};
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
        Account a(QString::fromUtf8(k.kinds));
        Db& db = a.t.db();

        saved(k.write(db, a.session, QDate(2024, 3, 10), 1000.10));
        QCOMPARE(settleAndPay(db, a.session, {QDate(2024, 3, 1), QDate(2024, 3, 31)}), 1000.10);

        saved(k.write(db, a.session, QDate(2024, 3, 20), 500.25));
        QCOMPARE(a.standing(), QStringLiteral("paid 1000.1, offered 500.25, owed 500.25"));
        saved(a.payments.save(payment(suppliers::kPayable, 500.25, QDate(2024, 4, 2))));

        saved(k.write(db, a.session, QDate(2024, 4, 15), 200.33));
        QCOMPARE(settleAndPay(db, a.session, {QDate(2024, 4, 1), QDate(2024, 4, 30)}), 200.33);
        QCOMPARE(a.standing(), QStringLiteral("paid 1700.68, offered 0, owed 0"));

        saved(k.write(db, a.session, QDate(2024, 4, 10), 300.07));
        QCOMPARE(settleAndPay(db, a.session, {QDate(2024, 5, 1), QDate(2024, 5, 31)}), 300.07);

        QCOMPARE(a.standing(), QStringLiteral("paid 2000.75, offered 0, owed 0"));
        QVERIFY(!a.payments.save(payment(suppliers::kPayable, 0.01, QDate(2024, 6, 2))).saved());
    }

    // March's goods of 300 and April's of 500 (dated 04-02), and a payment
    // of 500 made on 04-05 for April's: a settlement of March alone would
    // take that payment and stand at -200, a credit nothing after it
    // counts, and April's would owe its 500 again. It is refused naming
    // the payments beyond March's goods; the clerk settles March and April
    // together, and May after it: paid is delivered to the fen, and the
    // register and the site's cost statistics say nothing is owed.
    void aSettlementIsNeverBelowNothing_data()
    {
        QTest::addColumn<QString>("paymentClass");
        QTest::addColumn<double>("paidInMarch");   // an 应付 of March's goods on 03-15 first
        QTest::addColumn<QString>("figure");
        QTest::newRow("应付 for April's goods") << suppliers::kPayable << 0.0 << QStringLiteral("-200");
        QTest::newRow("预付 ahead of them") << suppliers::kPrepayment << 0.0 << QStringLiteral("-200");
        QTest::newRow("after one within March's goods") << suppliers::kPayable << 100.0 << QStringLiteral("-300");
    }
    void aSettlementIsNeverBelowNothing()
    {
        QFETCH(QString, paymentClass);
        QFETCH(double, paidInMarch);
        QFETCH(QString, figure);
        Account a(QStringLiteral("10000"));
        Db& db = a.t.db();

        saved(bulkReceipt(db, a.session, QDate(2024, 3, 10), 300));
        if (paidInMarch > 0)
            saved(a.payments.save(payment(suppliers::kPayable, paidInMarch, QDate(2024, 3, 15))));
        saved(bulkReceipt(db, a.session, QDate(2024, 4, 2), 500));
        const QString beyond = saved(a.payments.save(payment(paymentClass, 500, QDate(2024, 4, 5))));
        const double owed = 800 - paidInMarch - 500;
        const QString unsettled = QStringLiteral("paid %1, offered %2, owed %2")
                                      .arg(common::plainNumber(paidInMarch + 500), common::plainNumber(owed));
        QCOMPARE(a.standing(), unsettled);

        const common::SaveOutcome march = settle(db, a.session, {QDate(2024, 3, 1), QDate(2024, 3, 31)}, QDate(2024, 4, 10));
        QVERIFY(!march.saved());
        QCOMPARE(march.refusal.message,
                 suppliers::SupplierSettlementStore::kPaidBeyondGoods.arg(figure, beyond + QStringLiteral("（500）")));
        QCOMPARE(march.refusal.field, suppliers::settlement_field::kPeriod);
        QCOMPARE(a.t->scalar(QStringLiteral("SELECT COUNT(*) FROM 供应商结算表")).toInt(), 0);
        QCOMPARE(a.standing(), unsettled);

        QCOMPARE(settleAndPay(db, a.session, {QDate(2024, 3, 1), QDate(2024, 4, 30)}), owed);
        saved(bulkReceipt(db, a.session, QDate(2024, 5, 10), 100.40));
        QCOMPARE(settleAndPay(db, a.session, {QDate(2024, 5, 1), QDate(2024, 5, 31)}), 100.40);

        QCOMPARE(a.standing(), QStringLiteral("paid 900.4, offered 0, owed 0"));
        QVERIFY(!a.payments.save(payment(suppliers::kPayable, 0.01, QDate(2024, 6, 2))).saved());
    }

    // March and April settled and paid off; a late receipt of 500 dated
    // 03-20, then one of 300 dated 05-10, paid by an 应付 of 800; May
    // settled at 0 and deleted; a receipt of 1000 dated 06-10 paid by an
    // 应付 of 1000. June's settlement would take the late 500 (dated inside
    // what April closed) and June's 1000 with both payments, and stand at
    // -300: it is refused naming the 800, which paid May's 300 (oldest
    // goods first), not the 1000, which paid June's own receipt.
    void theRefusalNamesThePaymentThatPaidOutsideThePeriod()
    {
        Account a(QStringLiteral("10000"));
        Db& db = a.t.db();
        saved(bulkReceipt(db, a.session, QDate(2024, 3, 10), 1000));
        QCOMPARE(settleAndPay(db, a.session, month(3)), 1000.0);
        saved(bulkReceipt(db, a.session, QDate(2024, 4, 10), 400));
        QCOMPARE(settleAndPay(db, a.session, month(4)), 400.0);
        saved(bulkReceipt(db, a.session, QDate(2024, 3, 20), 500));
        saved(bulkReceipt(db, a.session, QDate(2024, 5, 10), 300));
        const QString paidMay = saved(a.payments.save(payment(suppliers::kPayable, 800, QDate(2024, 5, 15))));
        QString may;
        QCOMPARE(settleAndPay(db, a.session, month(5), &may), 0.0);
        suppliers::SupplierSettlementStore settlements(db, a.session);
        QVERIFY(settlements.remove(may, settlements.versionOf(may), suppliers::DeleteGuard{}).ok);
        saved(bulkReceipt(db, a.session, QDate(2024, 6, 10), 1000));
        saved(a.payments.save(payment(suppliers::kPayable, 1000, QDate(2024, 6, 12))));

        const common::SaveOutcome june = settle(db, a.session, month(6), QDate(2024, 7, 1));
        QVERIFY(!june.saved());
        QCOMPARE(june.refusal.message, suppliers::SupplierSettlementStore::kPaidBeyondGoods.arg(
                                           QStringLiteral("-300"), paidMay + QStringLiteral("（800）")));
        QCOMPARE(a.t->scalar(QStringLiteral("SELECT COUNT(*) FROM 供应商结算表")).toInt(), 2);
    }

    // April settled before March: late receipts of 250 dated 04-20 and
    // 100 dated 03-10 are taken by March's settlement (350), whose days
    // then run from 03-01 to 04-20, the last receipt it took.
    void aSettlementMadeAfterALaterOneStoresTheDaysItTook()
    {
        Account a(QStringLiteral("10000"));
        Db& db = a.t.db();
        saved(bulkReceipt(db, a.session, QDate(2024, 4, 10), 400));
        QCOMPARE(settleAndPay(db, a.session, month(4)), 400.0);
        saved(bulkReceipt(db, a.session, QDate(2024, 4, 20), 250));
        saved(bulkReceipt(db, a.session, QDate(2024, 3, 10), 100));
        QString march;
        QCOMPARE(settleAndPay(db, a.session, month(3), &march), 350.0);
        const std::optional<suppliers::SupplierSettlement> stored =
            suppliers::SupplierSettlementStore(db, a.session).load(march);
        QVERIFY(stored);
        QCOMPARE(stored->period.start, QDate(2024, 3, 1));
        QCOMPARE(stored->period.end, QDate(2024, 4, 20));
        QCOMPARE(a.standing(), QStringLiteral("paid 750, offered 0, owed 0"));
    }

    // Two settlements whose days overlap, the second taking late receipts
    // dated inside the first's: a receipt paid at once is listed on the
    // second-level papers of the one that took its days first, and on no
    // other; each lists the goods it marked.
    void aReceiptPaidAtOnceIsOnOnePaper_data()
    {
        QTest::addColumn<int>("first");          // the month settled first
        QTest::addColumn<QList<QDate>>("late");  // receipts saved after it
        QTest::addColumn<int>("second");
        QTest::addColumn<QDate>("atOnce");
        QTest::addColumn<bool>("onFirst");
        const QList<QDate> intoMarch{QDate(2024, 3, 20)};
        const QList<QDate> aroundMarch{QDate(2024, 4, 20), QDate(2024, 3, 10)};
        QTest::newRow("a late receipt inside the last one's days") << 3 << intoMarch << 4 << QDate(2024, 3, 25) << true;
        QTest::newRow("after it, in the next one's days") << 3 << intoMarch << 4 << QDate(2024, 4, 5) << false;
        QTest::newRow("settled after a later one") << 4 << aroundMarch << 3 << QDate(2024, 4, 5) << true;
        QTest::newRow("before the later one's days") << 4 << aroundMarch << 3 << QDate(2024, 3, 5) << false;
    }
    void aReceiptPaidAtOnceIsOnOnePaper()
    {
        QFETCH(int, first);
        QFETCH(QList<QDate>, late);
        QFETCH(int, second);
        QFETCH(QDate, atOnce);
        QFETCH(bool, onFirst);
        Account a(QStringLiteral("10000"));
        Db& db = a.t.db();
        const QDate firstDay(2024, first, 8);
        saved(bulkReceipt(db, a.session, firstDay, 600));
        QString firstSettlement;
        QCOMPARE(settleAndPay(db, a.session, month(first), &firstSettlement), 600.0);
        const QString receipt = paidAtOnce(db, atOnce);
        QStringList taken;
        for (int i = 0; i < late.size(); ++i) {
            saved(bulkReceipt(db, a.session, late.at(i), 200 + i));
            taken << receiptNumber(db, late.at(i), 200 + i);
        }
        QString secondSettlement;
        QVERIFY(settleAndPay(db, a.session, month(second), &secondSettlement) > 0);

        QStringList onFirstPaper{receiptNumber(db, firstDay, 600)};
        QStringList onSecondPaper = taken;
        (onFirst ? onFirstPaper : onSecondPaper) << receipt;
        // In the papers' order: by date.
        const auto byDate = [&db](const QStringList& numbers) {
            const platform::Rows rows = db.query(QStringLiteral("SELECT 编号 FROM 材料入库表 ORDER BY 日期, 编号"));
            QStringList ordered;
            for (int i = 0; i < rows.size(); ++i)
                if (numbers.contains(platform::textOf(rows.at(i, 0)).trimmed()))
                    ordered << platform::textOf(rows.at(i, 0)).trimmed();
            return ordered;
        };
        QCOMPARE(listed(db, suppliers::fillSettledGoodsTable(db, a.session, firstSettlement, false), "编号"),
                 byDate(onFirstPaper));
        QCOMPARE(listed(db, suppliers::fillSettledGoodsTable(db, a.session, secondSettlement, false), "编号"),
                 byDate(onSecondPaper));
    }

    // The same two settlements, the first deleted and its month settled
    // again after the second: the receipt paid at once stays on the paper
    // of the month whose chosen days hold it, the new one, though the
    // second settlement, made before it now, reaches over its day.
    void aReceiptPaidAtOnceStaysOnItsMonthsPaper_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<QList<QDate>>("late");
        QTest::addColumn<int>("second");
        QTest::addColumn<QDate>("atOnce");
        QTest::newRow("March settled again") << 3 << QList<QDate>{QDate(2024, 3, 20)} << 4 << QDate(2024, 3, 25);
        QTest::newRow("April settled again") << 4 << QList<QDate>{QDate(2024, 4, 20), QDate(2024, 3, 10)} << 3
                                             << QDate(2024, 4, 5);
    }
    void aReceiptPaidAtOnceStaysOnItsMonthsPaper()
    {
        QFETCH(int, first);
        QFETCH(QList<QDate>, late);
        QFETCH(int, second);
        QFETCH(QDate, atOnce);
        Account a(QStringLiteral("10000"));
        Db& db = a.t.db();
        const QDate firstDay(2024, first, 8);
        saved(bulkReceipt(db, a.session, firstDay, 600));
        const QString deleted = saved(settle(db, a.session, month(first), month(first).end.addDays(1)));
        const QString receipt = paidAtOnce(db, atOnce);
        QStringList taken;
        for (int i = 0; i < late.size(); ++i) {
            saved(bulkReceipt(db, a.session, late.at(i), 200 + i));
            taken << receiptNumber(db, late.at(i), 200 + i);
        }
        const QString secondSettlement = saved(settle(db, a.session, month(second), month(second).end.addDays(1)));
        suppliers::SupplierSettlementStore settlements(db, a.session);
        QVERIFY(settlements.remove(deleted, settlements.versionOf(deleted), suppliers::DeleteGuard{}).ok);
        const QString again = saved(settle(db, a.session, month(first), month(first).end.addDays(2)));

        QStringList onAgain{receiptNumber(db, firstDay, 600), receipt};
        QStringList onSecond = taken;
        const auto sorted = [](QStringList numbers) {
            numbers.sort();
            return numbers;
        };
        QCOMPARE(sorted(listed(db, suppliers::fillSettledGoodsTable(db, a.session, again, false), "编号")), sorted(onAgain));
        QCOMPARE(sorted(listed(db, suppliers::fillSettledGoodsTable(db, a.session, secondSettlement, false), "编号")),
                 sorted(onSecond));
    }

    // The detail prints list what the settlement took, not what its
    // period holds: before it, every open payment it would take whatever
    // its date; after it, the payments and goods it marked, never a late
    // receipt dated inside its period that the next one took. The second
    // level adds the goods of its period paid at once, which no settlement
    // took.
    void theDetailPrintsListWhatTheSettlementTook()
    {
        Account a(QStringLiteral("10000"));
        TestDb& t = a.t;
        const common::Session& session = a.session;
        suppliers::SupplierPaymentStore& payments = a.payments;
        saved(bulkReceipt(t.db(), session, QDate(2024, 3, 10), 600));
        const QString paidInApril = saved(payments.save(payment(suppliers::kPayable, 500, QDate(2024, 4, 5))));
        t->exec(QStringLiteral("INSERT INTO 材料入库表(编号, 日期, 姓名, 品名, 金额, 付款标志, 工地名称, 状态) "
                               "VALUES ('RK-AT-ONCE', ?, ?, '钢筋', 70, '已付', ?, 1)"),
                {QDate(2024, 3, 15), kWho, kSite});
        const suppliers::Period march{QDate(2024, 3, 1), QDate(2024, 3, 31)};
        QCOMPARE(listed(t.db(), suppliers::fillOpenPaymentsTable(t.db(), session, kWho, kSite), "工资编号"),
                 QStringList{paidInApril});

        QString marchSettlement;
        QCOMPARE(settleAndPay(t.db(), session, march, &marchSettlement), 100.0);
        saved(bulkReceipt(t.db(), session, QDate(2024, 3, 20), 200));
        QString aprilSettlement;
        QCOMPARE(settleAndPay(t.db(), session, {QDate(2024, 4, 1), QDate(2024, 4, 30)}, &aprilSettlement), 200.0);

        const QString inMarch = receiptNumber(t.db(), QDate(2024, 3, 10), 600);
        const QString late = receiptNumber(t.db(), QDate(2024, 3, 20), 200);
        QCOMPARE(listed(t.db(), suppliers::fillSettledPaymentsTable(t.db(), session, marchSettlement), "工资编号"),
                 QStringList{paidInApril});
        QCOMPARE(listed(t.db(), suppliers::fillSettledPaymentsTable(t.db(), session, aprilSettlement), "工资编号"),
                 QStringList());
        QCOMPARE(listed(t.db(), suppliers::fillSettledGoodsTable(t.db(), session, marchSettlement, true), "编号"),
                 QStringList{inMarch});
        QCOMPARE(listed(t.db(), suppliers::fillSettledGoodsTable(t.db(), session, marchSettlement, false), "编号"),
                 (QStringList{inMarch, QStringLiteral("RK-AT-ONCE")}));
        QCOMPARE(listed(t.db(), suppliers::fillSettledGoodsTable(t.db(), session, aprilSettlement, true), "编号"),
                 QStringList{late});
        QCOMPARE(listed(t.db(), suppliers::fillSettledGoodsTable(t.db(), session, aprilSettlement, false), "编号"),
                 QStringList{late});
    }
};

QUARROW_TEST(LateDocumentTest)
#include "late_documents_test.moc"
