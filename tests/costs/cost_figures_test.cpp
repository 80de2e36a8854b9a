/*
 * Checks how cost figures turn into the texts a user sees: the sixteen-cell row of a site, the
 * sheet of one scope, the chart shares and the budget comparison. No database takes part: a test
 * fills a SiteFigures through the helper below, or a CostItems directly, and passes it to the
 * formatting functions. Results are compared as strings at fixed positions, so both the order of
 * the cells and the number format are under test.
 */
#include "costs/cost_figures.h"
#include "test_registry.h"

#include <QTest>

using namespace costs;

namespace {

// A site whose view row holds the given columns and NULL (0) elsewhere.
SiteFigures site(std::initializer_list<std::pair<const char*, double>> columns, double rent = 0)
{
    // Names are read as UTF-8 because some view columns, such as 预算金额, are Chinese.
    SiteFigures s;
    s.site = QStringLiteral("一号工地");
    for (const auto& [name, value] : columns)
        s.view.insert(QString::fromUtf8(name), value);
    s.materialRent = rent;
    return s;
}

} // namespace

class CostFiguresTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void siteRowOfNothingShowsZeros();
    void methodChangesOnlyMaterialCells();
    void siteRentIsShownAndTotalledRounded();
    void payableAndReceivable();
    void sheetTotalsTheShownFields();
    void chartSharesOfTheTotal();
    void budgetComparison_data();
    void budgetComparison();
};

void CostFiguresTest::siteRowOfNothingShowsZeros()
{
    // With an empty view the fourteen figure cells must still read ".00": a column missing from
    // the view counts as 0.
    const QStringList row = siteRow(3, site({}), MaterialMethod::ByIssue);
    QCOMPARE(row.size(), 16);
    QCOMPARE(row.at(0), QStringLiteral("3"));
    QCOMPARE(row.at(1), QStringLiteral("一号工地"));
    for (int c = 2; c < 16; ++c)
        QCOMPARE(row.at(c), QStringLiteral(".00"));
}

void CostFiguresTest::methodChangesOnlyMaterialCells()
{
    // By issue, bulk is 250 + 1000 − 100 = 1150 and sundry 30 + 500 − 20 = 510. By receipt, bulk
    // is 300 + 200 = 500 and sundry 80 + 30 = 110. As dczjje (250) and dczjhsje (200) differ, the
    // sums show which of the two a method takes.
    const SiteFigures s = site({{"dcrkje", 300}, {"dczjje", 250}, {"dczjhsje", 200}, {"dcckje", 1000}, {"dctkje", 100},
                                {"lxrkje", 80}, {"lxzjje", 30}, {"lxzjhsje", 30}, {"lxckje", 500}, {"lxtkje", 20},
                                {"ylje", 100}, {"预算金额", 10000}});
    const QStringList byIssue = siteRow(1, s, MaterialMethod::ByIssue);
    const QStringList byReceipt = siteRow(1, s, MaterialMethod::ByReceipt);
    QCOMPARE(byIssue.mid(2, 2), (QStringList{"1150.00", "510.00"}));
    QCOMPARE(byReceipt.mid(2, 2), (QStringList{"500.00", "110.00"}));
    QList<int> changed;
    for (int c = 0; c < 16; ++c)
        if (byIssue.at(c) != byReceipt.at(c))
            changed << c;
    // Besides the two material cells, the total (10) and the budget less the total (13) must
    // follow: 1760 and 8240 by issue, 710 and 9290 by receipt.
    QCOMPARE(changed, (QList<int>{2, 3, 10, 13}));
    QCOMPARE(siteRow(1, s, MaterialMethod::None).mid(2, 2), (QStringList{".00", ".00"}));
}

void CostFiguresTest::siteRentIsShownAndTotalledRounded()
{
    // The rent cell joins zlsbje from the view with materialRent, 1000 + 234.567, rounded to two
    // decimals. Without a budget, cell 13 is 0 − 1234.57.
    const QStringList row = siteRow(1, site({{"zlsbje", 1000}}, 234.567), MaterialMethod::ByIssue);
    QCOMPARE(row.at(4), QStringLiteral("1234.57"));
    QCOMPARE(row.at(10), QStringLiteral("1234.57"));
    QCOMPARE(row.at(13), QStringLiteral("-1234.57"));
    QCOMPARE(siteRow(1, site({}, 0.5), MaterialMethod::ByIssue).at(4), QStringLiteral(".50"));
}

void CostFiguresTest::payableAndReceivable()
{
    SiteFigures s = site({{"fbhtje", 5000}, {"fbhtzxje", 200}, {"fbhtjxje", 30}, {"fbhtjlje", 20}, {"fbhtspje", 50},
                          {"fbhtfkje", 1000}, {"zbhtje", 20000}, {"zbhtzxje", 400}, {"zbhtjxje", 300}, {"zbhtjlje", 100},
                          {"zbhtspje", 60}, {"zbhtfkje", 3000}, {"gcskje", 2500}});
    s.supplierPayable = 250;
    const QStringList row = siteRow(1, s, MaterialMethod::ByIssue);
    // Sub-contracts 5000 + 200 − 30 + 20 − 50 − 1000 = 4140; suppliers 250.
    QCOMPARE(row.at(14), QStringLiteral("4390.00"));
    // 20000 + 400 − 300 + 100 − 60 − 3000 − 2500
    QCOMPARE(row.at(15), QStringLiteral("14640.00"));
    // Income is what was paid on the main contract plus gcskje: 3000 + 2500.
    QCOMPARE(row.at(11), QStringLiteral("5500.00"));
    QCOMPARE(row.at(5), QStringLiteral("1000.00"));
}

void CostFiguresTest::sheetTotalsTheShownFields()
{
    CostItems items;
    items.bulk = 0.004;   // shows 0.00 and adds nothing
    items.rent = 550;
    items.depreciation = 620.5;
    items.income = 5500;
    items.supplierPayments = 250;
    // The total is 550 + 620.5 = 1170.5. Adding the raw items would give 1170.504, which no longer
    // matches the fields printed above it.
    const SheetTexts t = sheetTexts(QStringLiteral("一号工地"), items, 10000, QStringLiteral("张三"));
    QCOMPARE(t[1], QStringLiteral("0.00"));
    QCOMPARE(t[3], QStringLiteral("550.00"));
    QCOMPARE(t[13], QStringLiteral("620.5"));
    QCOMPARE(t[12], QStringLiteral("5500"));
    QCOMPARE(t[14], QStringLiteral("250.00"));
    QCOMPARE(t[8], QStringLiteral("1170.5"));   // income and payments stay out
    QCOMPARE(t[9], QStringLiteral("10000"));
    QCOMPARE(t[10], QStringLiteral("8829.5"));
    QCOMPARE(grossProfit(QStringLiteral("12"), t[8]), QStringLiteral("-1158.5"));
}

void CostFiguresTest::chartSharesOfTheTotal()
{
    CostItems items;
    items.bulk = 25;
    items.sundry = 175;
    // The shares are taken of 200, the sheet's total: 25 / 200 and 175 / 200.
    const SheetTexts t = sheetTexts(QStringLiteral("五号工地"), items, 0, {});
    const QList<ChartShare> shares = chartShares(t);
    QCOMPARE(shares.size(), 8);
    QCOMPARE(shares.at(0).label, QStringLiteral("大材支出:12.50%"));
    QCOMPARE(shares.at(1).label, QStringLiteral("零星材料支出:87.50%"));
    QCOMPARE(shares.at(7).label, QStringLiteral("员工工资支出0.00%"));
    QCOMPARE(shares.at(1).share, 0.875);
    // A total of 0 yields no shares at all, so nothing is divided by zero, even with a budget of
    // 100.
    QVERIFY(chartShares(sheetTexts({}, CostItems{}, 100, {})).isEmpty());
}

void CostFiguresTest::budgetComparison_data()
{
    QTest::addColumn<double>("actual");
    QTest::addColumn<double>("budget");
    QTest::addColumn<QStringList>("shown");   // actual, budget, over, rate of the 材料费 group
    // Over is actual less budget, −500, and the rate is −500 / 2000.
    QTest::newRow("under budget") << 1500.0 << 2000.0 << QStringList{"1500.00", "2000", "-500.00", "-25.00%"};
    // With a budget of 0 there is nothing to divide by, and the rate is a plain "0" without a
    // percent sign.
    QTest::newRow("no budget") << 1500.0 << 0.0 << QStringList{"1500.00", "0", "1500.00", "0"};
    QTest::newRow("nothing against nothing") << 0.0 << 0.0 << QStringList{".00", "0", ".00", "0"};
    QTest::newRow("below one") << 0.5 << 1.0 << QStringList{".50", "1", "-.50", "-50.00%"};
}

void CostFiguresTest::budgetComparison()
{
    QFETCH(double, actual);
    QFETCH(double, budget);
    QFETCH(QStringList, shown);
    CostItems items;
    items.bulk = actual;
    // The qualifier is needed: inside the class the bare name finds the test method instead.
    const std::array<QString, 20> t = costs::budgetComparison(itemTexts(items), {budget, 0, 0, 0});
    // The first sixteen texts run by column, four groups each, so a group's values lie four apart.
    // The last four are the totals in the same column order.
    QCOMPARE((QStringList{t[0], t[4], t[8], t[12]}), shown);
    QCOMPARE(t[13], QStringLiteral("0"));        // 人工费: 0 against 0
    QCOMPARE(t[16], shown.at(0));                // 总计 follows the one group
    QCOMPARE(t[18], shown.at(2));
    QCOMPARE(t[19], shown.at(3));
}

// The moc include that follows is required because the Q_OBJECT class is declared in a source
// file, not in a header.
QUARROW_TEST(CostFiguresTest)
#include "cost_figures_test.moc"
