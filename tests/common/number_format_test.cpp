/*
 * Checks how numbers and dates become text and how typed text is read back, one row of data at a
 * time. The first half goes from value to text: masked numbers, plain numbers, masked dates and
 * stored field values. The second half goes from text to value and is as much about refusing: a
 * sign alone, a second point or an impossible day must come back as no value, not as a part of
 * what was typed. Missing results are turned into "none" or a null date before comparing, so that
 * one column can hold both outcomes.
 */
#include "common/number_format.h"

#include "test_registry.h"

#include <QTest>

#include <cmath>

using common::formatDate;
using common::formatNumber;
using common::plainNumber;

// Qt Test runs each private slot and pairs it with the slot of the same name ending in _data,
// which is not run as a test itself. Renaming one of a pair alone leaves QFETCH without its
// columns. The addColumn types must also match the QFETCH types exactly, and a row must give its
// values in column order.
class NumberFormatTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void masks_data();
    void masks();
    void plainNumbers_data();
    void plainNumbers();
    void dates_data();
    void dates();
    void typedNumbers_data();
    void typedNumbers();
    void typedFiguresReadWhole_data();
    void typedFiguresReadWhole();
    void fieldTexts_data();
    void fieldTexts();
    void recognisedDates_data();
    void recognisedDates();
};

void NumberFormatTest::masks_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    // "#" shows no digit where the number has none.
    QTest::newRow("below 1, no leading zero") << "###.000" << 0.5 << ".500";
    // The "#" places drop the zero before the point, but the three "0" places after it still
    // print. One "0" left of the point, as in the next row, brings the digit back.
    QTest::newRow("zero under ###.000") << "###.000" << 0.0 << ".000";
    QTest::newRow("zero under ##0.000") << "##0.000" << 0.0 << "0.000";
    // Places left of the point are a minimum, not a limit: 1234.5 keeps its four digits under
    // three "#", and only the decimals are filled up to two.
    QTest::newRow("more digits than the mask has") << "###.00" << 1234.5 << "1234.50";
    QTest::newRow("negative below 1") << "##.00" << -0.25 << "-.25";
    // Nothing is left to show here, so zero becomes an empty text and not "0".
    QTest::newRow("# alone, zero") << "#" << 0.0 << "";
    QTest::newRow("optional decimals") << "0.##" << 1.5 << "1.5";
    // Rounding: half away from zero, at the decimal digits the user reads.
    QTest::newRow("1.005 rounds up") << "###0.00" << 1.005 << "1.01";
    // Rounding half up would give -2 and half to even would give -2 as well; only away from zero
    // gives -3.
    QTest::newRow("half of a negative") << "0" << -2.5 << "-3";
    // The carry runs through every 9, so the text gains a fourth digit before the point.
    QTest::newRow("carry into a new digit") << "0.00" << 999.995 << "1000.00";
    QTest::newRow("three decimals") << "#.000" << 1.23456 << "1.235";
    // The sign is judged after rounding: -0.001 becomes 0.00 at two decimals, and "-0.00" must not
    // appear.
    QTest::newRow("negative that shows as zero") << "0.00" << -0.001 << "0.00";
    QTest::newRow("tiny") << "0.00" << 1e-20 << "0.00";
    // Percent, padding, grouping.
    QTest::newRow("percent") << "##.00%" << 0.125 << "12.50%";
    QTest::newRow("negative percent") << "##.00%" << -0.4 << "-40.00%";
    QTest::newRow("zero percent") << "##.00%" << 0.0 << ".00%";
    // A percent mask multiplies by 100 itself, so callers hand over the fraction: 25 / 200 is
    // 0.125 and reads 12.50%.
    QTest::newRow("share of a total") << "0.00%" << 25.0 / 200.0 << "12.50%";
    QTest::newRow("zero padded") << "000" << 7.0 << "007";
    QTest::newRow("twelve digits") << "000000000000" << 57.0 << "000000000057";
    QTest::newRow("grouped") << "#,##0.00" << 1234567.891 << "1,234,567.89";
    // Commas appear only between digits that are shown; the unused "#" places leave none in front
    // of 123.
    QTest::newRow("grouped, short") << "#,###,###,##0" << 123.0 << "123";
    QTest::newRow("grouped, integer") << "#,###,###,##0" << 1234567.0 << "1,234,567";
    QTest::newRow("empty mask is plain") << "" << 0.1 + 0.2 << "0.3";
}

void NumberFormatTest::masks()
{
    QFETCH(QString, mask);
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(formatNumber(value, mask), expected);
}

void NumberFormatTest::plainNumbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("binary noise") << 0.1 + 0.2 << "0.3";
    QTest::newRow("no trailing zeros") << 1234.5 << "1234.5";
    QTest::newRow("integer") << 300.0 << "300";
    QTest::newRow("difference") << 5000 - 1500.5 << "3499.5";
    QTest::newRow("negative zero") << -0.0 << "0";
    // Fifteen significant digits are kept, which a double can hold faithfully. The same limit
    // hides the noise in 0.1 + 0.2, whose error sits in the seventeenth digit.
    QTest::newRow("fifteen digits") << 1.0 / 3 << "0.333333333333333";
    QTest::newRow("large, no exponent") << 1e20 << "100000000000000000000";
    QTest::newRow("small, no exponent") << -1.5e-7 << "-0.00000015";
    // This has sixteen nines, so cutting to fifteen digits carries all the way up to 1000, and no
    // decimals may remain behind it.
    QTest::newRow("rounds up to a power of ten") << 999.9999999999999 << "1000";
    QTest::newRow("smallest magnitudes") << -1e-300 << QStringLiteral("-0.") + QString(299, u'0') + u'1';
    // 1e308 has no exact double. Digits past the fifteenth must therefore be written as zeros, not
    // taken from the binary value.
    QTest::newRow("largest magnitudes") << 1e308 << u'1' + QString(308, u'0');
}

void NumberFormatTest::plainNumbers()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(plainNumber(value), expected);
}

void NumberFormatTest::dates_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QString>("expected");

    // Every part but the year has one digit, which shows the padding, and month 2 differs from
    // minute 5, which shows whether "mm" was read as the right one.
    const QDateTime moment(QDate(2016, 2, 1), QTime(8, 5, 9));
    QTest::newRow("iso day") << "yyyy-mm-dd" << moment << "2016-02-01";
    QTest::newRow("capital month") << "yyyy-MM-dd" << moment << "2016-02-01";
    QTest::newRow("number date part") << "yymmdd" << moment << "160201";
    QTest::newRow("upper case") << "YYMMDD" << moment << "160201";
    QTest::newRow("backup folder") << "yyyymmdd" << moment << "20160201";
    QTest::newRow("mm after hh is minutes") << "yyyy-mm-dd hh:mm:ss" << moment << "2016-02-01 08:05:09";
    // Single letters give no leading zero, and "n" is the minute wherever it stands.
    QTest::newRow("short parts") << "m/d/yyyy h:n" << moment << "2/1/2016 8:5";
    QTest::newRow("invalid") << "yyyy-mm-dd" << QDateTime() << "";
}

void NumberFormatTest::dates()
{
    QFETCH(QString, mask);
    QFETCH(QDateTime, moment);
    QFETCH(QString, expected);
    QCOMPARE(formatDate(moment, mask), expected);
}

// What a number cell takes: nullopt (shown as "none") is no number; a
// refused prefix is a key the cell refuses as it is typed.
void NumberFormatTest::typedNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("signAllowed");
    QTest::addColumn<bool>("prefix");
    QTest::addColumn<QString>("value");

    const QString none = "none";
    // Four hundred nines lie beyond the largest double, about 1.8e308, so a conversion would
    // overflow.
    const QString huge = QString(400, u'9');
    QTest::newRow("digits") << " 12 " << false << true << "12";
    QTest::newRow("one point") << "12.5" << false << true << "12.5";
    QTest::newRow("point last") << "12." << false << true << "12";
    QTest::newRow("point first") << ".5" << false << true << "0.5";
    QTest::newRow("two points") << "1.2.3" << true << false << none;
    QTest::newRow("sign where allowed") << "-3" << true << true << "-3";
    // Not a number yet, but the key must be taken, or no negative number could ever be typed.
    // Empty text is a prefix for a like reason: the cell can be cleared.
    QTest::newRow("sign alone") << "-" << true << true << none;
    QTest::newRow("sign where not allowed") << "-3" << false << false << none;
    QTest::newRow("sign inside") << "3-" << true << false << none;
    QTest::newRow("plus") << "+3" << true << false << none;
    QTest::newRow("empty") << "" << false << true << none;
    // General text to double conversions accept "nan" and "inf", so these words have to be refused
    // on purpose.
    QTest::newRow("nan") << "nan" << true << false << none;
    QTest::newRow("inf") << "inf" << true << false << none;
    QTest::newRow("exponent") << "1e5" << true << false << none;
    QTest::newRow("past a double") << huge << true << false << none;
    QTest::newRow("past a double, point last") << huge + "." << true << false << none;
}

void NumberFormatTest::typedNumbers()
{
    QFETCH(QString, text);
    QFETCH(bool, signAllowed);
    QFETCH(bool, prefix);
    QFETCH(QString, value);
    QCOMPARE(common::typedNumberPrefix(text, signAllowed), prefix);
    const std::optional<double> number = common::typedNumber(text, signAllowed);
    QCOMPARE(number ? plainNumber(*number) : QString("none"), value);
}

// A stored figure as typed: the whole text or no figure at all (NaN, which
// every store refuses naming the field), never the digits it begins with.
void NumberFormatTest::typedFiguresReadWhole_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");
    const QString none = "none";
    // Blank counts as 0 here, where typedNumber gives no number for it.
    QTest::newRow("empty counts nothing") << " " << "0";
    QTest::newRow("blanks around it") << " 13.824 " << "13.824";
    QTest::newRow("negative") << "-5" << "-5";
    // Reading only the leading part would store 3.4563, a believable but wrong figure.
    QTest::newRow("typed over its proposal") << "3.4563.456" << none;
    QTest::newRow("a unit after it") << "12吨" << none;
    QTest::newRow("letters after it") << "12abc" << none;
    QTest::newRow("thousands separator") << "1,000" << none;
    QTest::newRow("exponent") << "1e3" << none;
}

void NumberFormatTest::typedFiguresReadWhole()
{
    QFETCH(QString, text);
    QFETCH(QString, value);
    const double figure = common::typedFigure(text);
    // NaN is unequal even to itself, so it is turned into a word before the comparison.
    QCOMPARE(std::isnan(figure) ? QString("none") : plainNumber(figure), value);
}

// Every list, combo and grid shows a stored value through fieldText: a NULL
// number must read empty on both backends (one hands back a typed NULL, the
// other an untyped one), and a large amount never in exponent form.
void NumberFormatTest::fieldTexts_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");

    // A null double converts to 0, so without a check for null this row would read "0".
    QTest::newRow("typed NULL number") << QVariant(QMetaType::fromType<double>()) << QString();
    QTest::newRow("untyped NULL") << QVariant() << QString();
    QTest::newRow("binary noise") << QVariant(0.1 + 0.2) << QStringLiteral("0.3");
    QTest::newRow("large amount") << QVariant(1e15) << QStringLiteral("1000000000000000");
    QTest::newRow("integer") << QVariant(qlonglong(42)) << QStringLiteral("42");
    QTest::newRow("date") << QVariant(QDate(2026, 3, 9)) << QStringLiteral("2026-03-09");
    QTest::newRow("moment") << QVariant(QDateTime(QDate(2026, 3, 9), QTime(8, 5, 7)))
                            << QStringLiteral("2026-03-09 08:05:07");
}

void NumberFormatTest::fieldTexts()
{
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    QCOMPARE(common::fieldText(value), expected);
}

QUARROW_TEST(NumberFormatTest)
// The day-first ISO form is read on a path of its own: it must agree with
// the general one and refuse what that refuses.
void NumberFormatTest::recognisedDates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected");  // null: not a date

    QTest::newRow("ISO day") << "2024-03-09" << QDate(2024, 3, 9);
    QTest::newRow("ISO, blanks around") << "  2024-12-31 " << QDate(2024, 12, 31);
    QTest::newRow("ISO leap day") << "2024-02-29" << QDate(2024, 2, 29);
    QTest::newRow("ISO, no such day") << "2023-02-29" << QDate();
    QTest::newRow("ISO, month 13") << "2024-13-01" << QDate();
    // As long as an ISO day, so length alone must not choose the ISO path.
    QTest::newRow("other separator of ten characters") << "2024_03_09" << QDate();
    QTest::newRow("short month and day") << "2024-3-9" << QDate(2024, 3, 9);
    QTest::newRow("slashes") << "2024/03/09" << QDate(2024, 3, 9);
    QTest::newRow("Chinese") << "2024年3月9日" << QDate(2024, 3, 9);
    QTest::newRow("compact, as imported") << "20240309" << QDate(2024, 3, 9);
    QTest::newRow("compact, no such day") << "20240230" << QDate();
    QTest::newRow("not a date") << "昨天" << QDate();
    QTest::newRow("blank") << "   " << QDate();
}

void NumberFormatTest::recognisedDates()
{
    QFETCH(QString, text);
    QFETCH(QDate, expected);
    // A missing result becomes a null date, equal to the QDate() of the refused rows.
    QCOMPARE(common::recognisedDate(text).value_or(QDate()), expected);
    // A box that may stay empty reads the same dates; blank is no date,
    // anything else unreadable is refused.
    const std::optional<QDate> optional = common::optionalDate(text);
    // Two kinds of "no date" are kept apart: blank gives an optional that holds an invalid date,
    // while "2023-02-29" gives an empty optional.
    if (text.trimmed().isEmpty())
        QVERIFY(optional && !optional->isValid());
    else
        QCOMPARE(optional.has_value(), expected.isValid());
}

#include "number_format_test.moc"
