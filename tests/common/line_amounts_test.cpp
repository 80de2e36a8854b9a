/*
 * Checks amountAgrees and amountProblem on one table of quantity, price and amount, so the yes/no
 * answer and the reported problem cannot drift apart.
 */
#include "common/line_amounts.h"

#include "test_registry.h"

#include <QTest>

// A line's amount stands beside quantity × price only as that product, or
// as the product to the cent where the amount is given to the cent.
class LineAmountsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void amountIsTheProductOrItsCents_data();
    void amountIsTheProductOrItsCents();
};

void LineAmountsTest::amountIsTheProductOrItsCents_data()
{
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("amount");
    QTest::addColumn<bool>("agrees");
    QTest::newRow("the product") << 4.0 << 3.456 << 13.824 << true;
    QTest::newRow("the product to the cent") << 4.0 << 3.456 << 13.82 << true;
    QTest::newRow("a tenth of a cent off") << 4.0 << 3.456 << 13.8237 << false;
    // 1 × 3.456 is 3.456, or 3.46 to the cent; 3.4563 is neither, however close it lies.
    QTest::newRow("the price typed over it, read to its first digits") << 1.0 << 3.456 << 3.4563 << false;
    QTest::newRow("a cent off") << 4.0 << 3.456 << 13.83 << false;
    // 3 × 3.333 is 9.999, which is 10.00 to the cent.
    QTest::newRow("an invoice's cents") << 3.0 << 3.333 << 10.0 << true;
    // In doubles 3 × 0.1 is not exactly 0.3, so a plain == would refuse this line.
    QTest::newRow("binary noise") << 3.0 << 0.1 << 0.3 << true;
    QTest::newRow("half a cent rounds up") << 1.0 << 0.005 << 0.01 << true;
    QTest::newRow("half a cent rounds not down") << 1.0 << 0.005 << 0.0 << false;
}

void LineAmountsTest::amountIsTheProductOrItsCents()
{
    QFETCH(double, quantity);
    QFETCH(double, price);
    QFETCH(double, amount);
    QFETCH(bool, agrees);
    QCOMPARE(common::amountAgrees(quantity, price, amount), agrees);
    // amountProblem must come back empty exactly when the amount agrees.
    QCOMPARE(!common::amountProblem(quantity, price, amount, QStringLiteral("amount")), agrees);
}

QUARROW_TEST(LineAmountsTest)
#include "line_amounts_test.moc"
