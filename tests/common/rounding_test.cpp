#include "common/rounding.h"

#include "test_registry.h"

#include <QTest>
#include <limits>

using common::roundAveragePrice;
using common::roundDecimals;
using common::roundSignificant15;

namespace {

// Doubles compared bit for bit: QCOMPARE would forgive the last digits,
// which is exactly what rounding must get right.
QString exact(double value)
{
    return QString::number(value, 'g', 17);
}

} // namespace

class RoundingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void significant15_data();
    void significant15();
    void averagePrice_data();
    void averagePrice();
    void otherPlaces();
};

void RoundingTest::significant15_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");
    QTest::newRow("0.1 + 0.2") << 0.1 + 0.2 << 0.3;
    QTest::newRow("-0.1 - 0.2") << -0.1 - 0.2 << -0.3;
    QTest::newRow("150 - 0.3 - 0.7") << 150 - 0.3 - 0.7 << 149.0;
    QTest::newRow("one third") << 1.0 / 3 << 0.333333333333333;
    QTest::newRow("16 digits") << 123456789.123456789 << 123456789.123457;
    QTest::newRow("tiny stays") << 1e-20 << 1e-20;
    QTest::newRow("whole") << 42.0 << 42.0;
}

void RoundingTest::significant15()
{
    QFETCH(double, value);
    QFETCH(double, expected);
    QCOMPARE(exact(roundSignificant15(value)), exact(expected));
}

void RoundingTest::averagePrice_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");
    QTest::newRow("70 / 6") << 70.0 / 6 << 11.667;
    QTest::newRow("7.5 stays") << 7.5 << 7.5;
    // Binary 1.0005 lies just below the half; the mask rounds what it shows.
    QTest::newRow("1.0005 half up") << 1.0005 << 1.001;
    QTest::newRow("2.001 / 2") << 2.001 / 2 << 1.001;
    QTest::newRow("-1.0005 away from zero") << -1.0005 << -1.001;
    QTest::newRow("just below the half") << 2.0004999 << 2.0;
    QTest::newRow("carry into the whole") << 999.9995 << 1000.0;
    QTest::newRow("small to zero") << 0.0004 << 0.0;
    QTest::newRow("small negative to plain zero") << -0.0004 << 0.0;
    QTest::newRow("large keeps its digits") << 1e20 << 1e20;
}

void RoundingTest::averagePrice()
{
    QFETCH(double, value);
    QFETCH(double, expected);
    QCOMPARE(exact(roundAveragePrice(value)), exact(expected));
}

void RoundingTest::otherPlaces()
{
    QCOMPARE(exact(roundDecimals(2.675, 2)), exact(2.68));
    QCOMPARE(exact(roundDecimals(0.5, 0)), exact(1.0));
    QCOMPARE(exact(roundDecimals(0.49, 0)), exact(0.0));
    // The power of ten read from the digits' text, both signs and two digits.
    QCOMPARE(exact(roundDecimals(0.0123456, 4)), exact(0.0123));
    QCOMPARE(exact(roundDecimals(-0.000015, 6)), exact(-0.000015));
    QCOMPARE(exact(roundDecimals(0.00000000004, 3)), exact(0.0));
    QCOMPARE(exact(roundDecimals(12345678901.235, 2)), exact(12345678901.24));
    QCOMPARE(exact(roundDecimals(98765.4321, 15)), exact(98765.4321));
    // Not a number: left for the caller to refuse.
    QVERIFY(std::isinf(roundAveragePrice(std::numeric_limits<double>::infinity())));
    QVERIFY(std::isnan(roundSignificant15(std::numeric_limits<double>::quiet_NaN())));
}

QUARROW_TEST(RoundingTest)
#include "rounding_test.moc"
