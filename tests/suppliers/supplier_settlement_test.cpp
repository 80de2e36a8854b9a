#include "suppliers/supplier_settlement_store.h"

#include "suppliers/supplier_payment_store.h"
#include "suppliers/supplier_reports.h"
#include "common/store_rights.h"
#include "admin/operation_password.h"
#include "common/fund_ledger.h"
#include "common/number_format.h"
#include "common/rounding.h"
#include "common/write_scope.h"
#include "rentals/rent_settlement.h"
#include "supplier_fixtures.h"
#include "test_db.h"
#include "test_registry.h"

#include <QTest>

using platform::Db;
using suppliers::SupplierSettlement;
using suppliers::SupplierSettlementStore;
namespace fx = supplier_fixtures;

namespace {

const QString kWho = QStringLiteral("宏达");
const QString kPassword = QStringLiteral("8888");
const QDate kInside(2024, 3, 10);
const QDate kOutside(2024, 4, 2);
const QDate kEarlier(2024, 2, 20);  // the date an earlier settlement stamped
// What the open rows of March owe: four goods rows of 100, haulage 50, the
// fixed asset 40, the machinery rental 60 and one day of rent (taken on the
// 10th, given back on the 11th; the same taken and given back again, which
// an earlier settlement took, stays its); and the one open payment of 30.
const double kOwed = 400 + 50 + 40 + 60 + 1;
const double kPaid = 30;

// In every table the supplier has an open row inside March, one outside it
// and, where the table has a paid flag, one already paid inside it.
void setUp(Db& db)
{
    fx::addSupplier(db, 1, kWho, QStringLiteral("10000"));
    for (const char* table : {"材料入库表", "大材直进直出表", "零星材料入库表", "零星材料直进直出表"}) {
        fx::addGoods(db, QString::fromUtf8(table), kWho, 100, kInside);
        fx::addGoods(db, QString::fromUtf8(table), kWho, 100, kOutside);
        fx::addGoods(db, QString::fromUtf8(table), kWho, 100, kInside, QStringLiteral("已付"));
    }
    fx::addHaulage(db, QStringLiteral("YL240310001"), kWho, 50, kInside);
    fx::addHaulage(db, QStringLiteral("YL240402001"), kWho, 50, kOutside);
    fx::addFixedAsset(db, kWho, 40, kInside);
    fx::addMachineryRental(db, kWho, 60, kInside);
    fx::addMachineryRental(db, kWho, 60, kInside, QStringLiteral("已付"));
    fx::addRentalLine(db, kWho, QStringLiteral("租"), 1, 1, kInside);
    fx::addRentalLine(db, kWho, QStringLiteral("还"), 1, 1, kInside.addDays(1));
    fx::addRentalLine(db, kWho, QStringLiteral("租"), 1, 1, kInside, QStringLiteral("扣件"));
    fx::addRentalLine(db, kWho, QStringLiteral("还"), 1, 1, kInside.addDays(1), QStringLiteral("扣件"));
    db.exec(QStringLiteral("UPDATE 租赁明细表 SET 结算标志 = 1, 结算日期 = ?, 租金截止日期 = ? WHERE 品名 = '扣件'"),
            {kEarlier, kEarlier});
    fx::addPayment(db, QStringLiteral("FK240305001"), kWho, 30);
    fx::addPayment(db, QStringLiteral("FK240305002"), kWho, 30, fx::kSite, 0, QStringLiteral("GX001"));
    fx::addPayment(db, QStringLiteral("FK240305003"), kWho, 30, fx::kOtherSite);
    admin::setOperationPassword(db, admin::guarded::kDeleteSupplierSettlement, kPassword);
}

SupplierSettlement settlement(const QString& paidFlag = QStringLiteral("未付"))
{
    SupplierSettlement s;
    s.supplier = kWho;
    s.site = fx::kSite;
    s.period = {QDate(2024, 3, 1), QDate(2024, 3, 31)};
    s.unpaid = QStringLiteral("1000");
    s.paid = QStringLiteral("300");
    s.amount = QStringLiteral("650");
    s.paidFlag = paidFlag;
    s.way = QStringLiteral("网银");
    s.bank = QStringLiteral("工行");
    s.account = QStringLiteral("6222");
    s.settledOn = QDate(2024, 4, 5);
    return s;
}

// Each row of a table as "付款标志/结算标志/结算日期[/付款方式]", in key order.
QString snapshot(Db& db, const QString& table)
{
    const bool details = table != QStringLiteral("运力明细表") && table != QStringLiteral("租赁明细表")
                         && table != QStringLiteral("供应商帐目明细");
    const bool flag = table != QStringLiteral("租赁明细表") && table != QStringLiteral("供应商帐目明细");
    const QString key = table == QStringLiteral("运力明细表") ? QStringLiteral("编号") : QStringLiteral("行ID");
    const platform::Rows rows = db.query(
        QStringLiteral("SELECT %1, 结算标志, 结算日期, %2 FROM %3 ORDER BY %4")
            .arg(flag ? QStringLiteral("付款标志") : QStringLiteral("''"), details ? QStringLiteral("付款方式") : QStringLiteral("''"),
                 table, key));
    QStringList out;
    for (int i = 0; i < rows.size(); ++i)
        out << QStringLiteral("%1/%2/%3%4")
                   .arg(platform::textOf(rows.at(i, 0)), QString::number(rows.at(i, 1).toInt()),
                        rows.at(i, 2).toDate().toString(QStringLiteral("MMdd")),
                        platform::textOf(rows.at(i, 3)).isEmpty() ? QString() : u'/' + platform::textOf(rows.at(i, 3)));
    return out.join(u' ');
}

// 宏达 rents to the site only: 100 pipes at 1 a day taken 27 days ago, 40
// of them given back 17 days ago: 2700 - 680 = 2020 of rent by today.
constexpr double kRentToday = 2020;

void rentSetUp(Db& db)
{
    const QDate today = db.serverToday();
    fx::addSupplier(db, 1, kWho, QStringLiteral("00010"));
    fx::addRentalLine(db, kWho, QStringLiteral("租"), 100, 1, today.addDays(-27));
    fx::addRentalLine(db, kWho, QStringLiteral("还"), 40, 1, today.addDays(-17));
    admin::setOperationPassword(db, admin::guarded::kDeleteSupplierSettlement, kPassword);
}

SupplierSettlement rentSettlement(Db& db)
{
    SupplierSettlement s = settlement();
    s.period = {db.serverToday().addDays(-30), db.serverToday()};
    s.settledOn = db.serverToday();
    return s;
}

// A payment of rent by 应付, today, at the site.
suppliers::SupplierPayment rentPayment(Db& db, double amount)
{
    suppliers::SupplierPayment p;
    p.date = db.serverToday();
    p.kind = QStringLiteral("租赁材料");
    p.supplier = kWho;
    p.way = QStringLiteral("现金");
    p.amount = common::plainNumber(amount);
    p.paymentClass = suppliers::kPayable;
    p.site = fx::kSite;
    return p;
}

double storedUnpaid(Db& db, const QString& number)
{
    return db.scalar(QStringLiteral("SELECT 入库未付款金额 FROM 供应商结算表 WHERE 编号 = ?"), {number}).toDouble();
}

// From 2024-01-01 宏达 rents to the site 1000 pipes at 0.013 a day and 500
// couplers at 0.007; 200 couplers go back on 01-20. Rent of a month to the
// first of the next: January 403 + 108.5 - 16.8, February (29 days)
// 377 + 60.9, March 403 + 65.1.
const QDate kJan1(2024, 1, 1);
const QDate kFeb1(2024, 2, 1);
const QDate kMar1(2024, 3, 1);
const QDate kApr1(2024, 4, 1);
struct Month {
    suppliers::Period period;
    QDate day;     // settled on, rent counted to
    double rent;
};
const Month kMonths[] = {{{kJan1, kFeb1.addDays(-1)}, kFeb1, 494.7},
                         {{kFeb1, kMar1.addDays(-1)}, kMar1, 437.9},
                         {{kMar1, kApr1.addDays(-1)}, kApr1, 468.1}};

void monthsSetUp(Db& db)
{
    fx::addSupplier(db, 1, kWho, QStringLiteral("00010"));
    fx::addRentalLine(db, kWho, QStringLiteral("租"), 1000, 0.013, kJan1);
    fx::addRentalLine(db, kWho, QStringLiteral("租"), 500, 0.007, kJan1, QStringLiteral("十字扣件"));
    fx::addRentalLine(db, kWho, QStringLiteral("还"), 200, 0.007, QDate(2024, 1, 20), QStringLiteral("十字扣件"));
    admin::setOperationPassword(db, admin::guarded::kDeleteSupplierSettlement, kPassword);
}

SupplierSettlement settlementOf(const Month& month)
{
    SupplierSettlement s = settlement();
    s.period = month.period;
    s.settledOn = month.day;
    return s;
}

// The rent the rent settlement report counts for the lessor at the site to
// the day, whatever was settled.
double rentReportTo(Db& db, const QDate& day)
{
    const common::Session session = fx::user();
    rentals::RentSettlementStore report(db, session);
    return rentals::settle(report.rentLines(kWho, fx::kSite, day), {}, day, std::nullopt).amount;
}

double rentOwed(Db& db, const QDate& day)
{
    return materials::OwedCalculator(db, day).rent(kWho, fx::kSite);
}

// The day each rental line stands settled to, in key order ("-": open).
QString linesSettledTo(Db& db)
{
    QStringList days;
    const platform::Rows rows = db.query(
        QStringLiteral("SELECT COALESCE(结算标志, 0), 租金截止日期 FROM 租赁明细表 ORDER BY 行ID"));
    for (int i = 0; i < rows.size(); ++i)
        days << (rows.at(i, 0).toInt() == 0 ? QStringLiteral("-") : rows.at(i, 1).toDate().toString(QStringLiteral("MMdd")));
    return days.join(u' ');
}

} // namespace

class SupplierSettlementTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // What a settlement paid at once marks in each table (rental lines an
    // earlier settlement took are taken again for their rent since);
    // deleting it gives every row back exactly what it had, an earlier
    // settlement's stamp included.
    void settleMarksAndDeleteRestoresExactly_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("settled");
        const QString goods = QStringLiteral("已付/1/0405/网银 未付/0/ 已付/0/");
        for (const char* table : {"材料入库表", "大材直进直出表", "零星材料入库表", "零星材料直进直出表"})
            QTest::newRow(table) << QString::fromUtf8(table) << goods;
        QTest::newRow("运力明细表") << "运力明细表" << "1/1/0405 0/0/";
        QTest::newRow("固定资产管理表") << "固定资产管理表" << "已付/1/0405/网银";
        QTest::newRow("设备租赁表") << "设备租赁表" << "已付/1/0405/网银 已付/0/";
        QTest::newRow("租赁明细表") << "租赁明细表" << "/1/0405 /1/0405 /1/0405 /1/0405";
        QTest::newRow("供应商帐目明细") << "供应商帐目明细" << "/1/0405 /0/ /0/";
    }
    void settleMarksAndDeleteRestoresExactly()
    {
        QFETCH(QString, table);
        QFETCH(QString, settled);
        TestDb t;
        const common::Session session = fx::user();
        setUp(t.db());
        const QString before = snapshot(t.db(), table);
        SupplierSettlementStore store(t.db(), session);
        const common::SaveOutcome outcome = store.settle(settlement(QStringLiteral("已付")));
        QVERIFY2(outcome.saved(), qPrintable(outcome.refusal.message));
        QVERIFY(outcome.number.startsWith(QStringLiteral("GJS")));
        QCOMPARE(snapshot(t.db(), table), settled);
        QVERIFY(store.remove(outcome.number, store.versionOf(outcome.number), kPassword).ok);
        QCOMPARE(snapshot(t.db(), table), before);
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 供应商结算表")).toInt(), 0);
    }

    // Left unpaid, nothing was paid by any way: a way, bank and account
    // typed before 未付 was chosen are stored neither on the settlement nor
    // on the rows it marks paid.
    void anUnpaidSettlementStoresNoPaymentWay()
    {
        TestDb t;
        const common::Session session = fx::user();
        setUp(t.db());
        const QString number = SupplierSettlementStore(t.db(), session).settle(settlement(QStringLiteral("未付"))).number;
        QVERIFY(!number.isEmpty());
        const platform::Rows row =
            t->query(QStringLiteral("SELECT 付款方式, 银行, 银行帐号 FROM 供应商结算表 WHERE 编号 = ?"), {number});
        for (int c = 0; c < 3; ++c)
            QCOMPARE(platform::textOf(row.at(0, c)), QString());
        QCOMPARE(snapshot(t.db(), QStringLiteral("材料入库表")), QStringLiteral("已付/1/0405 未付/0/ 已付/0/"));
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 材料入库表 WHERE COALESCE(银行, '') <> '' "
                                          "OR COALESCE(银行帐号, '') <> ''")).toInt(),
                 0);
    }

    void deleteIsRefusedWhileAPaymentNamesItOrThePasswordIsWrong()
    {
        TestDb t;
        const common::Session session = fx::user();
        setUp(t.db());
        SupplierSettlementStore store(t.db(), session);
        const QString number = store.settle(settlement()).number;
        const QString settled = snapshot(t.db(), QStringLiteral("材料入库表"));
        QCOMPARE(store.remove(number, store.versionOf(number), QStringLiteral("0000")).refusal.message, SupplierSettlementStore::kWrongPassword);
        QCOMPARE(store.remove(QString(), store.versionOf(QString()), kPassword).refusal.message, SupplierSettlementStore::kNothingLoaded);
        t->exec(QStringLiteral("UPDATE 供应商帐目明细 SET 结算编号 = ? WHERE 工资编号 = 'FK240305003'"), {number});
        QCOMPARE(store.remove(number, store.versionOf(number), kPassword).refusal.message, SupplierSettlementStore::kPaidAgainst);
        QCOMPARE(snapshot(t.db(), QStringLiteral("材料入库表")), settled);
        QVERIFY(store.load(number));
    }

    // Past the day's 999th settlement the user is told the numbers are used
    // up, and nothing is marked.
    void theDaysNumbersUsedUpAreARefusal()
    {
        TestDb t;
        const common::Session session = fx::user();
        setUp(t.db());
        t->exec(QStringLiteral("INSERT INTO 编号计数表(表名, 编号列, 日期, 序号) VALUES ('供应商结算表', '编号', ?, 999)"),
                {t->serverToday().toString(QStringLiteral("yyMMdd"))});
        const QString before = snapshot(t.db(), QStringLiteral("材料入库表"));
        const common::SaveOutcome outcome = SupplierSettlementStore(t.db(), session).settle(settlement());
        QVERIFY(!outcome.saved());
        QCOMPARE(outcome.refusal.message, QStringLiteral("今天的结算单号已经用完，无法保存！"));
        QCOMPARE(snapshot(t.db(), QStringLiteral("材料入库表")), before);
        QCOMPARE(t->scalar(QStringLiteral("SELECT 序号 FROM 编号计数表 WHERE 表名 = '供应商结算表'")).toInt(), 999);
    }

    // Paid at once: one ledger row of 未付款金额, gone with the settlement.
    void aSettlementPaidAtOnceBooksItsLedgerRow()
    {
        TestDb t;
        const common::Session session = fx::user();
        setUp(t.db());
        SupplierSettlementStore store(t.db(), session);
        const QString number = store.settle(settlement(QStringLiteral("已付"))).number;
        const auto rows = common::ledgerRows(t.db(), number);
        QCOMPARE(int(rows.size()), 1);
        QCOMPARE(rows[0].moneyOut, kOwed - kPaid);
        QCOMPARE(rows[0].memo, QStringLiteral("供应商:宏达结算(网银)"));
        const std::optional<SupplierSettlement> loaded = store.load(number);
        QVERIFY(loaded);
        QCOMPARE(loaded->handler, QStringLiteral("张三"));
        QCOMPARE(loaded->amount, QStringLiteral("521"));
        QCOMPARE(loaded->period.end, QDate(2024, 3, 31));
        QVERIFY(store.remove(number, store.versionOf(number), kPassword).ok);
        QVERIFY(common::ledgerRows(t.db(), number).empty());
    }

    // The maker is the user who settles, not the name typed as 经办制单人.
    void typedMakerIsIgnored()
    {
        TestDb t;
        const common::Session session = fx::user();
        setUp(t.db());
        SupplierSettlementStore store(t.db(), session);
        SupplierSettlement s = settlement();
        s.handler = QStringLiteral("李四");
        const QString number = store.settle(s).number;
        QVERIFY(!number.isEmpty());
        QCOMPARE(store.load(number)->handler, session.personName);
    }

    // Two settlements the same day: deleting the first keeps what the
    // second marked, and deleting the second then gives back the original.
    // The rent lines the first took the second does not take again.
    void aLaterSettlementKeepsItsMarks()
    {
        TestDb t;
        const common::Session session = fx::user();
        setUp(t.db());
        SupplierSettlementStore store(t.db(), session);
        const QString before = snapshot(t.db(), QStringLiteral("租赁明细表"));
        const QString first = store.settle(settlement()).number;
        fx::addGoods(t.db(), QStringLiteral("材料入库表"), kWho, 5, kInside);
        const QString second = store.settle(settlement()).number;
        QVERIFY(first != second);
        QVERIFY(store.remove(first, store.versionOf(first), kPassword).ok);
        QCOMPARE(snapshot(t.db(), QStringLiteral("租赁明细表")), before);
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 材料入库表 WHERE 结算标志 = 1")).toInt(), 1);
        QVERIFY(store.remove(second, store.versionOf(second), kPassword).ok);
        QCOMPARE(snapshot(t.db(), QStringLiteral("租赁明细表")), before);
    }

    // A settle marks only effective rows outside purchase contracts, and is
    // refused under its lock while a document of the supplier there waits:
    // the window's own check may be long past.
    void onlyEffectiveContractFreeRowsAreSettled_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("review");   // fx::Review
        QTest::addColumn<QString>("refusal");
        const auto review = [](fx::Review r) { return int(r); };
        QTest::newRow("a delivery under a contract stays")
            << "大材直进直出表" << review(fx::Review::Effective) << "";
        QTest::newRow("a waiting receipt")
            << "材料入库表" << review(fx::Review::Pending) << "该供应商大材入库单中有未审核通过的单据,不能进行结算！";
        QTest::newRow("a rejected sundry delivery")
            << "零星材料直进直出表" << review(fx::Review::Rejected)
            << "该供应商零星材料直进直出单中有未审核通过的单据,不能进行结算！";
        QTest::newRow("a waiting payment")
            << "供应商帐目明细" << review(fx::Review::Pending) << "该供应商在付款记录中有未审核的付款单,不能进行结算！";
    }
    void onlyEffectiveContractFreeRowsAreSettled()
    {
        QFETCH(QString, table);
        QFETCH(int, review);
        QFETCH(QString, refusal);
        TestDb t;
        setUp(t.db());
        const auto state = fx::Review(review);
        if (table == QStringLiteral("供应商帐目明细"))
            fx::addPayment(t.db(), QStringLiteral("FK240306001"), kWho, 7, fx::kSite, 0, {}, state);
        else if (state == fx::Review::Effective)
            fx::addGoods(t.db(), table, kWho, 7, kInside, QStringLiteral("未付"), fx::kSite, QStringLiteral("GX001"));
        else
            fx::addGoods(t.db(), table, kWho, 7, kInside, QStringLiteral("未付"), fx::kSite, {}, state);
        const QString before = snapshot(t.db(), table);
        const common::SaveOutcome outcome = SupplierSettlementStore(t.db(), fx::user()).settle(settlement());
        QCOMPARE(outcome.refusal.message, refusal);
        if (!refusal.isEmpty()) {
            QCOMPARE(outcome.refusal.field, suppliers::settlement_field::kSite);
            QCOMPARE(snapshot(t.db(), table), before);
            QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 供应商结算表")).toInt(), 0);
            return;
        }
        QCOMPARE(t->scalar(QStringLiteral("SELECT 付款标志 FROM %1 WHERE 合同编号 = 'GX001'").arg(table)).toString(),
                 QStringLiteral("未付"));
        QCOMPARE(t->scalar(QStringLiteral("SELECT 入库未付款金额 FROM 供应商结算表")).toDouble(), kOwed);
    }

    // The settle's own refusals, each naming its field, nothing written.
    void aSettleIsRefusedOutsideItsRightsAndScope_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("field");
        // "right": the shared refusal naming the function to settle.
        QTest::newRow("without the right to settle") << "no right" << "right" << "";
        QTest::newRow("a site outside his sites") << "other site" << common::kSiteOutOfScope << "site";
        QTest::newRow("a paid flag of its own") << "flag" << SupplierSettlementStore::kBadPaidFlag << "paidFlag";
        QTest::newRow("a period ending before it starts")
            << "reversed" << SupplierSettlementStore::kPeriodReversed << "period";
        QTest::newRow("paid at once without a way") << "no way" << SupplierSettlementStore::kNoWay << "way";
    }
    void aSettleIsRefusedOutsideItsRightsAndScope()
    {
        QFETCH(QString, change);
        QFETCH(QString, refusal);
        QFETCH(QString, field);
        TestDb t;
        setUp(t.db());
        common::Session session = fx::user();
        SupplierSettlement s = settlement();
        if (change == QStringLiteral("no right"))
            session.functionList[common::rights::kSupplierSettlement.registerFunction - 1] = u'0';
        else if (change == QStringLiteral("other site"))
            s.site = fx::kOtherSite;
        else if (change == QStringLiteral("reversed"))
            s.period = {QDate(2024, 3, 31), QDate(2024, 3, 1)};
        else if (change == QStringLiteral("no way")) {
            s.paidFlag = QStringLiteral("已付");
            s.way = QStringLiteral("  ");
        } else
            s.paidFlag = QStringLiteral("半付");
        const QString before = snapshot(t.db(), QStringLiteral("材料入库表"));
        const common::SaveOutcome outcome = SupplierSettlementStore(t.db(), session).settle(s);
        if (refusal == QStringLiteral("right"))
            refusal = common::rightRefusalText(t.db(), common::rights::kSupplierSettlement.registerFunction);
        QCOMPARE(outcome.refusal.message, refusal);
        QCOMPARE(outcome.refusal.field, field);
        QCOMPARE(snapshot(t.db(), QStringLiteral("材料入库表")), before);
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 供应商结算表")).toInt(), 0);
    }

    // A settlement paid at once has its ledger row while it is effective:
    // none while it waits, one when its last level passes, none again when
    // it is undone or rejected.
    void thePaidSettlementsLedgerRowFollowsItsReview_data()
    {
        QTest::addColumn<int>("level");
        QTest::newRow("one level") << 1;
        QTest::newRow("two levels") << 2;
    }
    void thePaidSettlementsLedgerRowFollowsItsReview()
    {
        QFETCH(int, level);
        TestDb t;
        setUp(t.db());
        t->exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, '供应商结算', ?)"),
                {fx::kSite, level});
        const common::Session session = fx::user();
        SupplierSettlementStore store(t.db(), session);
        const common::SaveOutcome saved = store.settle(settlement(QStringLiteral("已付")));
        QCOMPARE(saved.level, level);
        const QString number = saved.number;
        const auto ledger = [&] { return int(common::ledgerRows(t.db(), number).size()); };
        QCOMPARE(ledger(), 0);
        using D = review::ReviewDecision;
        for (int step = 1; step <= level; ++step)
            QVERIFY(store.decide(number, step, D::Pass).ok);
        QCOMPARE(ledger(), 1);
        QCOMPARE(common::ledgerRows(t.db(), number).at(0).moneyOut, kOwed - kPaid);
        QVERIFY(store.decide(number, level, D::Undo).ok);
        QCOMPARE(ledger(), 0);
        QVERIFY(store.decide(number, 1, D::Reject).ok);
        QCOMPARE(ledger(), 0);
    }

    // The figures are those of the rows a settle now would mark, and the
    // settle stores its own, whatever the screen's boxes say.
    void theFiguresAreTheMarkedRows()
    {
        TestDb t;
        const common::Session session = fx::user();
        setUp(t.db());
        SupplierSettlementStore store(t.db(), session);
        const suppliers::SettlementFigures f = store.figures(kWho, fx::kSite, {QDate(2024, 3, 1), QDate(2024, 3, 31)});
        QCOMPARE(f.unpaid, kOwed);
        QCOMPARE(f.paid, kPaid);
        QCOMPARE(f.difference(), kOwed - kPaid);
        const QString number = store.settle(settlement()).number;
        const platform::Rows stored =
            t->query(QStringLiteral("SELECT 入库未付款金额, 已付款金额, 结算金额 FROM 供应商结算表 WHERE 编号 = ?"), {number});
        QCOMPARE(stored.at(0, 0).toDouble(), kOwed);
        QCOMPARE(stored.at(0, 1).toDouble(), kPaid);
        QCOMPARE(stored.at(0, 2).toDouble(), kOwed - kPaid);
    }

    // A settlement marks each table's rows in one insert of marks and one
    // update, and its delete gives them back in one update: settling ten
    // goods rows and deleting the settlement sends what one row does.
    void settleSendsAFixedNumberWhateverItsRows()
    {
        const common::Session session = fx::user();
        const auto statementsToSettle = [&](int rows) -> std::pair<qint64, qint64> {
            TestDb t;
            fx::addSupplier(t.db(), 1, kWho, QStringLiteral("10000"));
            admin::setOperationPassword(t.db(), admin::guarded::kDeleteSupplierSettlement, kPassword);
            for (int i = 0; i < rows; ++i)
                fx::addGoods(t.db(), QStringLiteral("材料入库表"), kWho, 100, kInside);
            SupplierSettlementStore store(t.db(), session);
            const qint64 before = t->statementCount();
            SupplierSettlement s = settlement();
            s.unpaid = QString::number(100 * rows);
            s.paid = QStringLiteral("0");
            s.amount = s.unpaid;
            const common::SaveOutcome outcome = store.settle(s);
            if (!outcome.saved()) {
                qWarning("not settled: %s", qPrintable(outcome.refusal.message));
                return {-1, -1};
            }
            const qint64 settling = t->statementCount() - before;
            const QString version = store.versionOf(outcome.number);
            const qint64 beforeDelete = t->statementCount();
            const bool deleted = store.remove(outcome.number, version, kPassword).ok;
            return {settling, deleted ? t->statementCount() - beforeDelete : -1};
        };
        const auto one = statementsToSettle(1);
        QVERIFY(one.first > 0 && one.second > 0);
        QCOMPARE(statementsToSettle(10), one);
    }
    // The rent a settlement took, to the day it was made, is its own: a
    // second settlement over the same lines finds nothing of it to take,
    // and is not stored.
    void aSecondSettlementTakesNoRentTheFirstTook()
    {
        TestDb t;
        rentSetUp(t.db());
        const common::Session session = fx::user();
        SupplierSettlementStore store(t.db(), session);
        const SupplierSettlement s = rentSettlement(t.db());
        const suppliers::SettlementFigures shown = store.figures(kWho, fx::kSite, s.period);
        QCOMPARE(shown.unpaid, kRentToday);
        QCOMPARE(shown.rentTo, t->serverToday());
        const QString first = store.settle(s).number;
        QCOMPARE(storedUnpaid(t.db(), first), kRentToday);
        QCOMPARE(store.load(first)->rentTo, t->serverToday());

        const suppliers::SettlementFigures again = store.figures(kWho, fx::kSite, s.period);
        QCOMPARE(again.unpaid, 0.0);
        QVERIFY(!again.rentTo.isValid());
        QCOMPARE(store.settle(s).refusal.message, SupplierSettlementStore::kNothingToSettle);
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 供应商结算表")).toInt(), 1);
    }

    // Rent paid by 应付 (in full, or in part), then settled: the payments
    // and the rent are the settlement's, and nothing of that rent is
    // offered or paid again (as the whole rent once was, or what the
    // payment left of it).
    void aSettledRentIsNotOfferedOrPaidAgain_data()
    {
        QTest::addColumn<double>("paidBefore");
        QTest::addColumn<double>("offeredOnceAgain");
        QTest::newRow("paid in full") << kRentToday << kRentToday;
        QTest::newRow("paid in part") << 500.0 << kRentToday - 500;
    }
    void aSettledRentIsNotOfferedOrPaidAgain()
    {
        QFETCH(double, paidBefore);
        QFETCH(double, offeredOnceAgain);
        TestDb t;
        rentSetUp(t.db());
        fx::addPayment(t.db(), QStringLiteral("FK240301001"), kWho, paidBefore);
        const common::Session session = fx::user();
        const QString number = SupplierSettlementStore(t.db(), session).settle(rentSettlement(t.db())).number;
        QCOMPARE(t->scalar(QStringLiteral("SELECT 结算金额 FROM 供应商结算表 WHERE 编号 = ?"), {number}).toDouble(),
                 kRentToday - paidBefore);

        suppliers::SupplierPaymentStore payments(t.db(), session);
        QCOMPARE(payments.payable(kWho, fx::kSite), 0.0);
        QVERIFY(!payments.save(rentPayment(t.db(), offeredOnceAgain)).saved());
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 供应商帐目明细")).toInt(), 1);
    }

    // Material out for three months, settled month by month: each
    // settlement takes its month's rent, lines it took before included,
    // and the three together take what the rent report counts to the last
    // day; what stays out owes from that day on.
    void monthlySettlementsTakeEachMonthsRentOnce()
    {
        TestDb t;
        monthsSetUp(t.db());
        const common::Session session = fx::user();
        SupplierSettlementStore store(t.db(), session);
        QCOMPARE(rentReportTo(t.db(), kApr1), 1400.7);
        QCOMPARE(rentOwed(t.db(), kApr1), 1400.7);
        double settled = 0;
        for (const Month& month : kMonths) {
            const common::SaveOutcome outcome = store.settle(settlementOf(month));
            QVERIFY2(outcome.saved(), qPrintable(outcome.refusal.message));
            QCOMPARE(storedUnpaid(t.db(), outcome.number), month.rent);
            QCOMPARE(store.load(outcome.number)->rentTo, month.day);
            QCOMPARE(rentOwed(t.db(), month.day), 0.0);
            settled += storedUnpaid(t.db(), outcome.number);
        }
        QCOMPARE(common::roundCents(settled), rentReportTo(t.db(), kApr1));
        QCOMPARE(linesSettledTo(t.db()), QStringLiteral("0401 0401 0401"));
        // 1000 pipes and 300 couplers ten days more.
        QCOMPARE(rentOwed(t.db(), kApr1.addDays(10)), 151.0);
    }

    // Settled 11-01 to 11-30 on 12-01; the pipes come back on 12-10. The
    // next settlement, on 12-29, takes the pipes' nine days and the
    // couplers still out since 12-01 (175.80), besides the machinery
    // rental: the return gives back only rent no settlement took.
    void aReturnBetweenTwoSettlementsGivesBackOnlyRentNotSettled()
    {
        TestDb t;
        fx::addSupplier(t.db(), 1, kWho, QStringLiteral("00010"));
        fx::addRentalLine(t.db(), kWho, QStringLiteral("租"), 1000, 0.013, QDate(2024, 11, 1));
        fx::addRentalLine(t.db(), kWho, QStringLiteral("租"), 500, 0.007, QDate(2024, 11, 1), QStringLiteral("十字扣件"));
        fx::addRentalLine(t.db(), kWho, QStringLiteral("还"), 200, 0.007, QDate(2024, 11, 20), QStringLiteral("十字扣件"));
        const common::Session session = fx::user();
        SupplierSettlementStore store(t.db(), session);
        const Month november{{QDate(2024, 11, 1), QDate(2024, 11, 30)}, QDate(2024, 12, 1), 479.6};
        const QString first = store.settle(settlementOf(november)).number;
        QCOMPARE(storedUnpaid(t.db(), first), november.rent);

        fx::addRentalLine(t.db(), kWho, QStringLiteral("还"), 1000, 0.013, QDate(2024, 12, 10));
        fx::addMachineryRental(t.db(), kWho, 1505, QDate(2024, 12, 15));
        const Month december{{QDate(2024, 12, 1), QDate(2024, 12, 31)}, QDate(2024, 12, 29), 1505 + 175.8};
        QCOMPARE(rentOwed(t.db(), december.day), december.rent);
        const QString second = store.settle(settlementOf(december)).number;
        QCOMPARE(storedUnpaid(t.db(), second), december.rent);
        QCOMPARE(rentOwed(t.db(), december.day), 0.0);
        QCOMPARE(common::roundCents(storedUnpaid(t.db(), first) + storedUnpaid(t.db(), second) - 1505),
                 rentReportTo(t.db(), december.day));
        // The 300 couplers still out, ten days on.
        QCOMPARE(rentOwed(t.db(), december.day.addDays(10)), 21.0);
    }

    // Opened on 03-01, the window's period is that day alone: February's
    // settlement still takes the month's rent less the 400 pipes given back
    // on 02-15 (377 − 78 + 60.9), and March's the rest, as the rent report
    // counts them.
    void theWindowsOwnPeriodTakesAReturnOfTheMonth()
    {
        TestDb t;
        monthsSetUp(t.db());
        const common::Session session = fx::user();
        SupplierSettlementStore store(t.db(), session);
        QVERIFY(store.settle(settlementOf(kMonths[0])).saved());
        fx::addRentalLine(t.db(), kWho, QStringLiteral("还"), 400, 0.013, QDate(2024, 2, 15));
        double settled = kMonths[0].rent;
        for (const QDate& day : {kMar1, kApr1}) {
            SupplierSettlement s = settlement();
            s.period = {day, day};
            s.settledOn = day;
            const double shown = store.figures(kWho, fx::kSite, s.period, day).unpaid;
            const QString number = store.settle(s).number;
            QCOMPARE(storedUnpaid(t.db(), number), shown);
            QCOMPARE(rentOwed(t.db(), day), 0.0);
            settled += shown;
            QCOMPARE(common::roundCents(settled), rentReportTo(t.db(), day));
        }
        QCOMPARE(common::roundCents(settled - kMonths[0].rent), 359.9 + 306.9);
    }

    // November settled on 12-01 (479.60); then a return of the 1000 pipes
    // dated 11-25 and 200 more pipes taken in dated 11-15 are entered. The
    // next settlement takes both whole, the return's credit for November
    // included, and the one after goes on from there: after each, what the
    // settlements took is what the rent report counts to its day.
    void notesDatedInsideASettledPeriodAreTakenWholeByTheNext()
    {
        TestDb t;
        fx::addSupplier(t.db(), 1, kWho, QStringLiteral("00010"));
        fx::addRentalLine(t.db(), kWho, QStringLiteral("租"), 1000, 0.013, QDate(2024, 11, 1));
        fx::addRentalLine(t.db(), kWho, QStringLiteral("租"), 500, 0.007, QDate(2024, 11, 1), QStringLiteral("十字扣件"));
        fx::addRentalLine(t.db(), kWho, QStringLiteral("还"), 200, 0.007, QDate(2024, 11, 20), QStringLiteral("十字扣件"));
        const common::Session session = fx::user();
        SupplierSettlementStore store(t.db(), session);
        const Month november{{QDate(2024, 11, 1), QDate(2024, 11, 30)}, QDate(2024, 12, 1), 479.6};
        double settled = storedUnpaid(t.db(), store.settle(settlementOf(november)).number);
        QCOMPARE(settled, november.rent);

        fx::addRentalLine(t.db(), kWho, QStringLiteral("还"), 1000, 0.013, QDate(2024, 11, 25));
        fx::addRentalLine(t.db(), kWho, QStringLiteral("租"), 200, 0.013, QDate(2024, 11, 15));
        const Month later[] = {{{QDate(2024, 12, 1), QDate(2024, 12, 31)}, QDate(2025, 1, 1), 0},
                               {{QDate(2025, 1, 1), QDate(2025, 1, 31)}, QDate(2025, 2, 1), 0}};
        for (const Month& month : later) {
            const QString number = store.settle(settlementOf(month)).number;
            QVERIFY(!number.isEmpty());
            settled += storedUnpaid(t.db(), number);
            QCOMPARE(common::roundCents(settled), rentReportTo(t.db(), month.day));
            QCOMPARE(rentOwed(t.db(), month.day), 0.0);
        }
        QCOMPARE(linesSettledTo(t.db()), QStringLiteral("0201 0201 0201 0201 0201"));
    }

    // A settlement dated twenty days ahead counts the rent to today, and
    // says so; the pipes all given back today, nothing more is owed.
    void aSettlementDatedAheadCountsRentToToday()
    {
        TestDb t;
        rentSetUp(t.db());
        const common::Session session = fx::user();
        SupplierSettlementStore store(t.db(), session);
        const QDate today = t->serverToday();
        SupplierSettlement s = rentSettlement(t.db());
        s.settledOn = today.addDays(20);
        const suppliers::SettlementFigures shown = store.figures(kWho, fx::kSite, s.period, s.settledOn);
        QCOMPARE(shown.unpaid, kRentToday);
        QCOMPARE(shown.rentTo, today);
        s.shownOpenRows = shown.openRows;
        const QString number = store.settle(s).number;
        QCOMPARE(storedUnpaid(t.db(), number), kRentToday);
        QCOMPARE(store.load(number)->rentTo, today);
        QCOMPARE(store.load(number)->settledOn, today.addDays(20));
        fx::addRentalLine(t.db(), kWho, QStringLiteral("还"), 60, 1, today);
        QCOMPARE(materials::OwedCalculator(t.db(), today.addDays(20)).rent(kWho, fx::kSite), 0.0);
    }

    // A settlement dated ten days back finds the pipes taken in five days
    // back not out yet: it would take nothing of them and is refused,
    // leaving them open; the next one, today, takes their five days.
    void aSettlementDatedBeforeALineTakesNothingOfIt()
    {
        TestDb t;
        fx::addSupplier(t.db(), 1, kWho, QStringLiteral("00010"));
        const QDate today = t->serverToday();
        fx::addRentalLine(t.db(), kWho, QStringLiteral("租"), 100, 1, today.addDays(-5));
        const common::Session session = fx::user();
        SupplierSettlementStore store(t.db(), session);
        SupplierSettlement s = rentSettlement(t.db());
        s.settledOn = today.addDays(-10);
        QCOMPARE(store.figures(kWho, fx::kSite, s.period, s.settledOn).unpaid, 0.0);
        QCOMPARE(store.settle(s).refusal.message, SupplierSettlementStore::kNothingToSettle);
        QCOMPARE(linesSettledTo(t.db()), QStringLiteral("-"));
        QCOMPARE(storedUnpaid(t.db(), store.settle(rentSettlement(t.db())).number), 500.0);
    }

    // January settled on 02-01: a settlement dated 01-10 would count his
    // rent to a day before it and is refused naming January's; one dated
    // 02-01 again, or a supplier with nothing open, would take nothing.
    // Both are told before the clerk is asked to confirm, and nothing is
    // stored.
    void aSettlementThatWouldTakeNothingIsRefused_data()
    {
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<QDate>("settledOn");
        QTest::addColumn<bool>("rentBeyond");
        QTest::newRow("dated before his latest rent day") << "00010" << QDate(2024, 1, 10) << true;
        QTest::newRow("again on that day") << "00010" << kFeb1 << false;
        QTest::newRow("nothing open") << "10000" << kFeb1 << false;
    }
    void aSettlementThatWouldTakeNothingIsRefused()
    {
        QFETCH(QString, kinds);
        QFETCH(QDate, settledOn);
        QFETCH(bool, rentBeyond);
        TestDb t;
        const common::Session session = fx::user();
        SupplierSettlementStore store(t.db(), session);
        QString january;
        if (kinds == QStringLiteral("00010")) {
            monthsSetUp(t.db());
            january = store.settle(settlementOf(kMonths[0])).number;
            QVERIFY(!january.isEmpty());
        } else {
            fx::addSupplier(t.db(), 1, kWho, kinds);
        }
        SupplierSettlement s = settlementOf(kMonths[0]);
        s.settledOn = settledOn;
        const QString refusal = rentBeyond ? SupplierSettlementStore::kRentSettledBeyond.arg(january, QStringLiteral("2024-02-01"))
                                           : SupplierSettlementStore::kNothingToSettle;
        QCOMPARE(store.takingRefusal(s).value_or(common::Refusal()).message, refusal);
        QCOMPARE(store.settle(s).refusal.message, refusal);
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 供应商结算表")).toInt(), january.isEmpty() ? 0 : 1);
    }

    // Made with the window's own period (the day the window was opened), a
    // lessor's settlement says the days of rent it took beside the day it
    // counted them to: January's 01-01..01-31 to 02-01, February's from
    // 02-01. April's settlement of goods, taking a receipt dated 03-20
    // saved after March's, says it starts there; the unpaid deliveries
    // printed before it list that receipt, and not a purchase contract's
    // delivery of April, which it does not take.
    void theSettlementSaysTheDaysItSettled()
    {
        TestDb t;
        monthsSetUp(t.db());
        const QString other = QStringLiteral("远大");
        fx::addSupplier(t.db(), 2, other, QStringLiteral("10000"));
        const common::Session session = fx::user();
        SupplierSettlementStore store(t.db(), session);
        for (const Month& month : {kMonths[0], kMonths[1]}) {
            SupplierSettlement s = settlementOf(month);
            s.period = {QDate(2024, 12, 30), QDate(2024, 12, 30)};
            const std::optional<SupplierSettlement> stored = store.load(store.settle(s).number);
            QVERIFY(stored);
            QCOMPARE(stored->period.start, month.period.start);
            QCOMPARE(stored->period.end, month.period.end);
            QCOMPARE(stored->rentTo, month.day);
        }
        fx::addGoods(t.db(), QStringLiteral("材料入库表"), other, 100, QDate(2024, 3, 10));
        SupplierSettlement goods = settlementOf(kMonths[2]);
        goods.supplier = other;
        QVERIFY(store.settle(goods).saved());
        fx::addGoods(t.db(), QStringLiteral("材料入库表"), other, 100, QDate(2024, 3, 20));
        // A delivery of a purchase contract is the contract's to settle.
        fx::addGoods(t.db(), QStringLiteral("材料入库表"), other, 70, QDate(2024, 4, 5), QStringLiteral("未付"), fx::kSite,
                     QStringLiteral("HT001"));
        goods.period = {kApr1, QDate(2024, 4, 30)};
        goods.settledOn = QDate(2024, 5, 1);
        const QString detail = suppliers::fillUnpaidDeliveriesTable(t.db(), session, other, fx::kSite, goods.period);
        QCOMPARE(t->query(QStringLiteral("SELECT 日期 FROM %1 ORDER BY 日期").arg(detail)).size(), 1);
        const std::optional<SupplierSettlement> stored = store.load(store.settle(goods).number);
        QVERIFY(stored);
        QCOMPARE(stored->period.start, QDate(2024, 3, 20));
        QCOMPARE(stored->period.end, goods.period.end);
    }

    // Ten days after a settlement the 60 pipes still out owe 600, which the
    // payment window offers; paid (in full or in part), the next settlement
    // takes that rent with the payment against it and settles the rest,
    // never below nothing; after it nothing of that rent is offered again.
    void thePaymentOfferedBetweenSettlementsLeavesTheNextOnlyTheRest_data()
    {
        QTest::addColumn<double>("paidBetween");
        QTest::newRow("the whole offer") << 600.0;
        QTest::newRow("part of it") << 400.0;
    }
    void thePaymentOfferedBetweenSettlementsLeavesTheNextOnlyTheRest()
    {
        QFETCH(double, paidBetween);
        TestDb t;
        rentSetUp(t.db());
        const common::Session session = fx::user();
        SupplierSettlementStore store(t.db(), session);
        const QDate today = t->serverToday();
        SupplierSettlement before = rentSettlement(t.db());
        before.period = {today.addDays(-30), today.addDays(-10)};
        before.settledOn = today.addDays(-10);
        const QString first = store.settle(before).number;
        QCOMPARE(storedUnpaid(t.db(), first), 1700.0 - 280);

        suppliers::SupplierPaymentStore payments(t.db(), session);
        QCOMPARE(payments.payable(kWho, fx::kSite), 600.0);
        QVERIFY(payments.save(rentPayment(t.db(), paidBetween)).saved());

        SupplierSettlement next = rentSettlement(t.db());
        next.period = {today.addDays(-9), today};
        const QString second = store.settle(next).number;
        const platform::Rows figures = t->query(
            QStringLiteral("SELECT 入库未付款金额, 已付款金额, 结算金额 FROM 供应商结算表 WHERE 编号 = ?"), {second});
        QCOMPARE(figures.at(0, 0).toDouble(), 600.0);
        QCOMPARE(figures.at(0, 1).toDouble(), paidBetween);
        QCOMPARE(figures.at(0, 2).toDouble(), 600.0 - paidBetween);
        QCOMPARE(payments.payable(kWho, fx::kSite), 0.0);
        QVERIFY(!payments.save(rentPayment(t.db(), 600.0 - paidBetween + 1)).saved());
    }

    // Three monthly settlements; deleting February's gives back its rent
    // while the lines stay settled to the last day, and a settlement on
    // that same day takes it again. Deleted one by one, the lines get back
    // the day of the settlement that stands before and, at the end, are
    // open again with all their rent owed.
    void aDeleteOfTheMiddleSettlementGivesBackItsRent()
    {
        TestDb t;
        monthsSetUp(t.db());
        const common::Session session = fx::user();
        SupplierSettlementStore store(t.db(), session);
        QStringList numbers;
        for (const Month& month : kMonths)
            numbers << store.settle(settlementOf(month)).number;
        const auto remove = [&](const QString& number) {
            QVERIFY(store.remove(number, store.versionOf(number), kPassword).ok);
        };
        remove(numbers.at(1));
        QCOMPARE(rentOwed(t.db(), kApr1), kMonths[1].rent);
        QCOMPARE(linesSettledTo(t.db()), QStringLiteral("0401 0401 0401"));
        Month again = kMonths[1];
        again.day = kApr1;
        const QString retaken = store.settle(settlementOf(again)).number;
        QCOMPARE(storedUnpaid(t.db(), retaken), kMonths[1].rent);
        QCOMPARE(rentOwed(t.db(), kApr1), 0.0);

        remove(numbers.at(2));
        QCOMPARE(rentOwed(t.db(), kApr1), kMonths[2].rent);
        remove(retaken);
        QCOMPARE(rentOwed(t.db(), kApr1), kMonths[1].rent + kMonths[2].rent);
        QCOMPARE(linesSettledTo(t.db()), QStringLiteral("0201 0201 0201"));
        remove(numbers.at(0));
        QCOMPARE(rentOwed(t.db(), kApr1), 1400.7);
        QCOMPARE(linesSettledTo(t.db()), QStringLiteral("- - -"));
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 租赁明细表 WHERE 租金截止日期 IS NOT NULL OR 结算日期 IS NOT NULL"))
                     .toInt(),
                 0);
    }

    // A settlement stored before lines kept what was taken of them kept only
    // the day it counted their rent to: a later settlement takes the rent
    // since that day, and deleting the two gives all of it back.
    void aSettlementStoredBeforeTookTheRentToItsDay()
    {
        TestDb t;
        monthsSetUp(t.db());
        const common::Session session = fx::user();
        SupplierSettlementStore store(t.db(), session);
        const QString january = store.settle(settlementOf(kMonths[0])).number;
        t->exec(QStringLiteral("UPDATE 租赁明细表 SET 已结租金 = NULL"));
        t->exec(QStringLiteral("UPDATE 供应商结算标记表 SET 所结租金 = NULL, 原租金截止日期 = NULL"));
        QCOMPARE(rentOwed(t.db(), kMar1), kMonths[1].rent);
        const QString february = store.settle(settlementOf(kMonths[1])).number;
        QCOMPARE(storedUnpaid(t.db(), february), kMonths[1].rent);
        for (const QString& number : {january, february})
            QVERIFY(store.remove(number, store.versionOf(number), kPassword).ok);
        QCOMPARE(rentOwed(t.db(), kMar1), kMonths[0].rent + kMonths[1].rent);
        QCOMPARE(linesSettledTo(t.db()), QStringLiteral("- - -"));
    }

    // What stays owed on the settled lines is the rent of the 60 still out
    // after the day the settlement counted to; its delete gives back the
    // whole rent it took, and nothing of another's.
    void rentAfterASettlementIsOwedOnceAndItsDeleteGivesItBack()
    {
        TestDb t;
        rentSetUp(t.db());
        const common::Session session = fx::user();
        SupplierSettlementStore store(t.db(), session);
        const QDate today = t->serverToday();
        const QDate later = today.addDays(10);
        QCOMPARE(materials::OwedCalculator(t.db(), later).rent(kWho, fx::kSite), kRentToday + 600);
        const QString number = store.settle(rentSettlement(t.db())).number;
        QCOMPARE(materials::OwedCalculator(t.db(), today).rent(kWho, fx::kSite), 0.0);
        QCOMPARE(materials::OwedCalculator(t.db(), later).rent(kWho, fx::kSite), 600.0);
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 租赁明细表 WHERE 租金截止日期 = ?"), {today}).toInt(), 2);

        QVERIFY(store.remove(number, store.versionOf(number), kPassword).ok);
        QCOMPARE(materials::OwedCalculator(t.db(), later).rent(kWho, fx::kSite), kRentToday + 600);
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 租赁明细表 WHERE 租金截止日期 IS NOT NULL "
                                          "OR COALESCE(结算标志, 0) <> 0")).toInt(),
                 0);
    }
};

QUARROW_TEST(SupplierSettlementTest)
#include "supplier_settlement_test.moc"
