#include "materials/owed_amounts.h"

#include "supplier_fixtures.h"
#include "test_db.h"
#include "test_registry.h"

#include <QTest>

using materials::OwedCalculator;
using materials::Period;
namespace fx = supplier_fixtures;

namespace {

const QDate kToday(2024, 6, 30);
const QString kWho = QStringLiteral("宏达");

} // namespace

class OwedAmountsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // 10 taken 30 days ago, 4 of them given back 10 days ago, at 2 a day:
    // 10 × 2 × 30 − 4 × 2 × 10 = 520, plus the unpaid machinery rental.
    void rentRunsToTodayAndTakesBackWhatWasReturned()
    {
        TestDb t;
        fx::addSupplier(t.db(), 1, kWho, QStringLiteral("00010"));
        fx::addRentalLine(t.db(), kWho, QStringLiteral("租"), 10, 2, kToday.addDays(-30));
        fx::addRentalLine(t.db(), kWho, QStringLiteral("还"), 4, 2, kToday.addDays(-10));
        OwedCalculator owed(t.db(), kToday);
        QCOMPARE(owed.rent(kWho, fx::kSite), 520.0);
        fx::addMachineryRental(t.db(), kWho, 100, kToday.addDays(-5));
        fx::addMachineryRental(t.db(), kWho, 900, kToday.addDays(-5), QStringLiteral("已付"));
        QCOMPARE(owed.unpaid(kWho, fx::kSite, owed.kindsOf(kWho)).rent, 620.0);
        // A period chooses the machinery rentals; of the rental lines each
        // is taken for what it owes, whatever its date.
        QCOMPARE(owed.rent(kWho, fx::kSite, Period{kToday.addDays(-12), kToday}), 620.0);
        QCOMPARE(owed.rent(kWho, fx::kSite, Period{kToday.addDays(-3), kToday}), 520.0);
        QCOMPARE(t->scalar(QStringLiteral("SELECT SUM(总额) FROM 租赁明细表")).toDouble(), 0.0);
    }

    // Rent is money: 1 × 0.0335 × 30 days is 1.005, owed as 1.01 a line,
    // as the rent settlement prints each line; two such lines owe 2.02.
    void eachLinesRentIsOwedToTheFen()
    {
        TestDb t;
        fx::addSupplier(t.db(), 1, kWho, QStringLiteral("00010"));
        for (const char* name : {"钢管", "十字扣件"})
            fx::addRentalLine(t.db(), kWho, QStringLiteral("租"), 1, 0.0335, kToday.addDays(-30), QString::fromUtf8(name));
        QCOMPARE(OwedCalculator(t.db(), kToday).rent(kWho, fx::kSite), 2.02);
    }

    // One unpaid line of each kind (100 bulk receipt, 10 bulk direct, 20
    // sundry receipt, 30 sundry direct, 40 fixed asset, 50 haulage, rent 520)
    // and lines that never count: paid, another site, amount 0, a contract.
    void onlyTheSuppliersKindsCount_data()
    {
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<double>("total");
        QTest::newRow("bulk") << "10000" << 110.0;
        QTest::newRow("sundry") << "01000" << 50.0;
        QTest::newRow("bulk and sundry") << "11000" << 160.0;
        QTest::newRow("machinery") << "00100" << 40.0;
        QTest::newRow("rental") << "00010" << 520.0;
        QTest::newRow("haulage") << "00001" << 50.0;
        QTest::newRow("short kind text") << "1" << 110.0;
        QTest::newRow("none") << "" << 0.0;
    }
    void onlyTheSuppliersKindsCount()
    {
        QFETCH(QString, kinds);
        QFETCH(double, total);
        TestDb t;
        const QDate day = kToday.addDays(-30);
        fx::addGoods(t.db(), QStringLiteral("材料入库表"), kWho, 100, day);
        fx::addGoods(t.db(), QStringLiteral("大材直进直出表"), kWho, 10, day);
        fx::addGoods(t.db(), QStringLiteral("零星材料入库表"), kWho, 20, day);
        fx::addGoods(t.db(), QStringLiteral("零星材料直进直出表"), kWho, 30, day);
        fx::addFixedAsset(t.db(), kWho, 40, day);
        fx::addHaulage(t.db(), QStringLiteral("YL240601001"), kWho, 50, day);
        fx::addRentalLine(t.db(), kWho, QStringLiteral("租"), 10, 2, day);
        fx::addRentalLine(t.db(), kWho, QStringLiteral("还"), 4, 2, kToday.addDays(-10));
        for (const char* table : {"材料入库表", "大材直进直出表", "零星材料入库表", "零星材料直进直出表"}) {
            const QString name = QString::fromUtf8(table);
            fx::addGoods(t.db(), name, kWho, 1000, day, QStringLiteral("已付"));
            fx::addGoods(t.db(), name, kWho, 1000, day, QStringLiteral("未付"), fx::kOtherSite);
            fx::addGoods(t.db(), name, kWho, 0, day);
            fx::addGoods(t.db(), name, kWho, 1000, day, QStringLiteral("未付"), fx::kSite, QStringLiteral("GX001"));
        }
        OwedCalculator owed(t.db(), kToday);
        QCOMPARE(owed.unpaid(kWho, fx::kSite, kinds).total(), total);
        // The period form counts nothing outside it but the rent of the
        // rental lines, which a settlement takes whatever their date.
        QCOMPARE(owed.unpaid(kWho, fx::kSite, kinds, Period{kToday.addDays(-20), kToday}).total(),
                 kinds == QStringLiteral("00010") ? 520.0 : 0.0);
    }

    // 1000 delivered at 80 % less 300 paid and not yet settled: 500. Settled
    // payments, payments under a contract and at another site are not deducted.
    void payableIsTheLimitedValueLessOpenPayments()
    {
        TestDb t;
        fx::addSupplier(t.db(), 1, kWho, QStringLiteral("10000"), 80);
        fx::addGoods(t.db(), QStringLiteral("材料入库表"), kWho, 1000, kToday);
        fx::addPayment(t.db(), QStringLiteral("FK240601001"), kWho, 200);
        fx::addPayment(t.db(), QStringLiteral("FK240601002"), kWho, 100);
        fx::addPayment(t.db(), QStringLiteral("FK240601003"), kWho, 50, fx::kSite, 1);
        fx::addPayment(t.db(), QStringLiteral("FK240601004"), kWho, 60, fx::kSite, 0, QStringLiteral("GX001"));
        fx::addPayment(t.db(), QStringLiteral("FK240601005"), kWho, 70, fx::kOtherSite);
        OwedCalculator owed(t.db(), kToday);
        QCOMPARE(owed.openPayments(kWho, fx::kSite), 300.0);
        QCOMPARE(owed.payable(kWho, fx::kSite), 500.0);
        QCOMPARE(owed.payable(QStringLiteral("无此供应商"), fx::kSite), 0.0);
    }

    // The account's rule over many suppliers and sites at once: only those
    // whose "应付" payments pass what they are owed are named, with every
    // such payment of theirs; prepayments and other accounts' payments are
    // not. Two accounts or six, it sends the same statements.
    void overPaidAccountsAreReadTogether()
    {
        TestDb t;
        const QString other = QStringLiteral("永兴");
        fx::addSupplier(t.db(), 1, kWho, QStringLiteral("10000"), 50);
        fx::addSupplier(t.db(), 2, other, QStringLiteral("00001"));
        fx::addGoods(t.db(), QStringLiteral("材料入库表"), kWho, 1000, kToday);
        fx::addHaulage(t.db(), QStringLiteral("YL001"), other, 300, kToday);
        fx::addPayment(t.db(), QStringLiteral("FK240601001"), kWho, 400);
        fx::addPayment(t.db(), QStringLiteral("FK240601002"), kWho, 200);
        fx::addPayment(t.db(), QStringLiteral("FK240601003"), kWho, 900, fx::kOtherSite);
        fx::addPayment(t.db(), QStringLiteral("FK240601004"), other, 300);
        t->exec(QStringLiteral("UPDATE 供应商帐目明细 SET 付款类别 = '预付' WHERE 工资编号 = 'FK240601003'"));
        OwedCalculator owed(t.db(), kToday);
        const auto key = materials::supplierPayablesKey;
        const QStringList two{key(kWho, fx::kSite), key(other, fx::kSite)};
        qint64 before = t->statementCount();
        const std::map<QString, QStringList> over = owed.paymentsOverOwed(two);
        const qint64 forTwo = t->statementCount() - before;
        QCOMPARE(over.size(), size_t(1));
        QCOMPARE(over.at(key(kWho, fx::kSite)), (QStringList{QStringLiteral("FK240601001"), QStringLiteral("FK240601002")}));
        QStringList six = two;
        six << key(kWho, fx::kOtherSite) << key(other, fx::kOtherSite) << key(QStringLiteral("无此供应商"), fx::kSite)
            << key(QStringLiteral("甲"), QStringLiteral("乙"));
        before = t->statementCount();
        QCOMPARE(owed.paymentsOverOwed(six).size(), size_t(1));
        QCOMPARE(t->statementCount() - before, forTwo);
    }
};

QUARROW_TEST(OwedAmountsTest)
#include "owed_amounts_test.moc"
