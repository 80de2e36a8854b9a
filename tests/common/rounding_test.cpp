#include "common/rounding.h"

#include "test_registry.h"

#include <QTest>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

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

// The digits of a magnitude as to_chars writes them, with whether they are
// 15 or fewer: its shortest form, or where that is longer, its rounding to
// 15. What significantDigits must give by any path.
QString shortestDigits(double magnitude)
{
    const auto written = [magnitude](std::optional<int> precision) {
        char text[40];
        const char* end = precision ? std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific,
                                                    *precision).ptr
                                    : std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific).ptr;
        const QString form = QString::fromLatin1(text, int(end - text));
        QString mantissa = form.section(u'e', 0, 0).remove(u'.');
        while (mantissa.size() > 1 && mantissa.endsWith(u'0'))
            mantissa.chop(1);
        return std::pair{mantissa, form.section(u'e', 1).toInt()};
    };
    const auto shortest = written(std::nullopt);
    const bool whole = shortest.first.size() <= 15;
    const auto digits = whole ? shortest : written(14);
    return QStringLiteral("%1e%2 %3").arg(digits.first).arg(digits.second).arg(whole);
}

QString digitsOf(double magnitude)
{
    const common::SignificantDigits d = common::significantDigits(magnitude);
    return QStringLiteral("%1e%2 %3").arg(QString::fromLatin1(d.digits, d.count)).arg(d.exponent).arg(d.whole);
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
    void digitsOfShortDecimals_data();
    void digitsOfShortDecimals();
    void digitsOfManyFigures();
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

// The digits a figure of few decimals has, found from an integer, are its
// shortest form's, at the edges of that way (10^15, thousandths, binary
// noise, values it leaves to the shortest form) as anywhere else.
void RoundingTest::digitsOfShortDecimals_data()
{
    QTest::addColumn<double>("magnitude");
    QTest::newRow("zero") << 0.0;
    QTest::newRow("0.3") << 0.3;
    QTest::newRow("0.1 + 0.2, 17 digits") << 0.1 + 0.2;
    QTest::newRow("thousandth") << 0.001;
    QTest::newRow("ten thousandth") << 0.0001;
    QTest::newRow("price") << 2939.67;
    QTest::newRow("day count") << 46.5;
    QTest::newRow("closing zeros") << 3600.0;
    QTest::newRow("15 nines") << 999999999999999.0;
    QTest::newRow("10^15") << 1e15;
    QTest::newRow("14 digits and a tenth") << 99999999999999.9;
    QTest::newRow("thousandths near 10^15") << 999999999999.999;
    QTest::newRow("2^53") << 9007199254740992.0;
    QTest::newRow("one third") << 1.0 / 3;
    QTest::newRow("huge") << 1e300;
    QTest::newRow("tiny") << 1e-20;
}

void RoundingTest::digitsOfShortDecimals()
{
    QFETCH(double, magnitude);
    QCOMPARE(digitsOf(magnitude), shortestDigits(magnitude));
}

void RoundingTest::digitsOfManyFigures()
{
    // Quantities, prices, amounts as lines hold them, and their products.
    for (int i = 0; i < 20000; ++i) {
        const double figures[] = {i / 1000.0, i * 0.01, i * 0.1 + 0.05, i * 1.111, i * 2939.67 / 7, i * 1e9 + 0.5};
        for (const double figure : figures)
            if (digitsOf(figure) != shortestDigits(figure))
                QFAIL(qPrintable(QStringLiteral("%1: %2 against %3").arg(exact(figure), digitsOf(figure), shortestDigits(figure))));
    }
}

QUARROW_TEST(RoundingTest)
#include "rounding_test.moc"
