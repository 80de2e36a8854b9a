#include "suppliers/supplier_settlement_store.h"

#include "admin/operation_password.h"
#include "common/fund_ledger.h"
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
    db.exec(QStringLiteral("UPDATE 租赁明细表 SET 结算标志 = 1, 结算日期 = ? WHERE 业务类型 = '还'"), {kEarlier});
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

} // namespace

class SupplierSettlementTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // What a settlement marks in each table; deleting it gives every row
    // back exactly what it had, an earlier settlement's stamp included.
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
        QTest::newRow("租赁明细表") << "租赁明细表" << "/1/0405 /1/0405";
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
        const common::SaveOutcome outcome = store.settle(settlement());
        QVERIFY2(outcome.saved(), qPrintable(outcome.refusal.message));
        QVERIFY(outcome.number.startsWith(QStringLiteral("GJS")));
        QCOMPARE(snapshot(t.db(), table), settled);
        QVERIFY(store.remove(outcome.number, store.versionOf(outcome.number), kPassword).ok);
        QCOMPARE(snapshot(t.db(), table), before);
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 供应商结算表")).toInt(), 0);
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
        QCOMPARE(rows[0].moneyOut, 700.0);
        QCOMPARE(rows[0].memo, QStringLiteral("供应商:宏达结算(网银)"));
        const std::optional<SupplierSettlement> loaded = store.load(number);
        QVERIFY(loaded);
        QCOMPARE(loaded->handler, QStringLiteral("张三"));
        QCOMPARE(loaded->amount, QStringLiteral("650"));
        QCOMPARE(loaded->period.end, QDate(2024, 3, 31));
        QVERIFY(store.remove(number, store.versionOf(number), kPassword).ok);
        QVERIFY(common::ledgerRows(t.db(), number).empty());
    }

    // Two settlements the same day: deleting the first keeps what the
    // second marked, and deleting the second then gives back the original.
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
        QCOMPARE(snapshot(t.db(), QStringLiteral("租赁明细表")), QStringLiteral("/1/0405 /1/0405"));
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 材料入库表 WHERE 结算标志 = 1")).toInt(), 1);
        QVERIFY(store.remove(second, store.versionOf(second), kPassword).ok);
        QCOMPARE(snapshot(t.db(), QStringLiteral("租赁明细表")), before);
    }

    void figuresSumTheOwedTotalAndOpenPayments()
    {
        TestDb t;
        const common::Session session = fx::user();
        setUp(t.db());
        const suppliers::SettlementFigures f = SupplierSettlementStore(t.db(), session)
                                                   .figures(kWho, fx::kSite, {QDate(2024, 3, 1), QDate(2024, 3, 31)});
        QCOMPARE(f.unpaid, 200.0);  // the supplier is registered for bulk only
        QCOMPARE(f.paid, 30.0);
        QCOMPARE(f.difference(), 170.0);
    }
};

QUARROW_TEST(SupplierSettlementTest)
#include "supplier_settlement_test.moc"
