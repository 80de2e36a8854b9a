/*
 * Checks how amounts are written in Chinese capitals, at three levels. chineseCapitals turns a
 * text into words and reports an integer part that is too long by a flag; AmountInChineseCapitals
 * also tells the user about that and drops closing zeros of a fraction; storedAmountInCapitals
 * takes a number, rounds it to cents and adds 元整. Text that is not an amount gives an empty result
 * without a message. The tests are tables of input and expected words.
 */
#include "common/chinese_amount.h"

#include "scripted_prompter.h"
#include "test_registry.h"

#include <QTest>

using common::AmountInChineseCapitals;
using common::chineseCapitals;

// Qt Test pairs a function with the one of the same name ending in _data and runs it once for each
// row given there, so the two names must change together.
class ChineseAmountTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsAmounts_data();
    void readsAmounts();
    void refusesTooLongIntegerPart_data();
    void refusesTooLongIntegerPart();
    void tellsTheUserOnlyWhenTooLong();
    void anAmountBoxReadsAsItsFigure_data();
    void anAmountBoxReadsAsItsFigure();
    void aStoredAmountsCapitalsAreOfItsCents_data();
    void aStoredAmountsCapitalsAreOfItsCents();
};

void ChineseAmountTest::readsAmounts_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    // Place words start again in every group of four digits and the group's own word comes once:
    // 1234 and 5678 give 壹仟贰佰叁拾肆, 万, then 伍仟陆佰柒拾捌.
    QTest::newRow("section words collapse") << "12345678" << "壹仟贰佰叁拾肆万伍仟陆佰柒拾捌";
    QTest::newRow("trailing zero") << "10" << "壹拾";
    QTest::newRow("inner zero") << "105" << "壹佰零伍";
    QTest::newRow("zero run at end") << "1000" << "壹仟";
    QTest::newRow("two 万 of one group") << "110000" << "壹拾壹万";
    // The groups are 10 and 0500. The empty thousands place before 伍佰 is read as one 零.
    QTest::newRow("zero run inside") << "100500" << "壹拾万零伍佰";
    QTest::newRow("120000") << "120000" << "壹拾贰万";
    // The groups are 1, 0001 and 0000: three zeros in a row are read as one 零, and the closing
    // group of zeros is not read at all.
    QTest::newRow("亿 and 万 sections") << "100010000" << "壹亿零壹万";
    QTest::newRow("fraction") << "12.5" << "壹拾贰点伍";
    QTest::newRow("trailing zero before fraction") << "10.5" << "壹拾点伍";
    QTest::newRow("minus sign") << "-36" << "负叁拾陆";
    QTest::newRow("plus sign") << "+36" << "正叁拾陆";
    QTest::newRow("leading zero") << "05" << "伍";
    QTest::newRow("leading zero after sign") << "-05" << "负伍";
    // After the point digits are read one by one, so the zero is spoken and no place words appear.
    QTest::newRow("fraction digits carry no place") << "3.045" << "叁点零肆伍";
    QTest::newRow("empty") << "" << "";

    // What the field shows after each key while an amount is typed.
    QTest::newRow("typing 1") << "1" << "壹";
    QTest::newRow("typing 12") << "12" << "壹拾贰";
    // The point is not read until a digit follows it.
    QTest::newRow("typing 12.") << "12." << "壹拾贰";
    QTest::newRow("typing 12.5") << "12.5" << "壹拾贰点伍";
    // A sign alone already has its word, while a point alone, further down, gives nothing.
    QTest::newRow("typing -") << "-" << "负";

    // Amounts under one yuan read 零 for the integer part.
    QTest::newRow("zero") << "0" << "零";
    QTest::newRow("zeros") << "00" << "零";
    QTest::newRow("under one") << "0.5" << "零点伍";
    QTest::newRow("under one, signed") << "-0.5" << "负零点伍";
    QTest::newRow("under one, no leading zero") << ".5" << "零点伍";
    QTest::newRow("under one, signed, no leading zero") << "-.5" << "负零点伍";
    QTest::newRow("point alone") << "." << "";

    // From here on the inputs are no amounts. They give empty text, and readsAmounts also checks
    // that they are not reported as too long.
    QTest::newRow("comma") << "1,000" << "";
    QTest::newRow("second point") << "1.2.3" << "";
    QTest::newRow("two signs") << "--5" << "";
    QTest::newRow("inner blank") << "1 000" << "";
    QTest::newRow("letter in fraction") << "1.5a" << "";
    // Unicode, and so QChar::isDigit, counts this character as a digit; a check built on that
    // would let it through.
    QTest::newRow("full-width digit") << "１" << "";

    // The highest places use their own words (十兆, 百兆, 千兆 among them);
    // 19 digits are the most an integer part may have.
    QTest::newRow("place 14") << "100000000000000" << "壹十兆";
    QTest::newRow("19 digits, one") << "1000000000000000000" << "壹亿兆";
    // The largest integer part accepted. It is beyond a signed 64-bit integer, so the digits
    // cannot be taken through one on the way.
    QTest::newRow("19 digits, all nine")
        << "9999999999999999999"
        << "玖亿兆玖万玖千玖百玖十玖兆玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖";
    // Twenty characters, but the leading zero does not count toward the limit of 19.
    QTest::newRow("leading zero before 19 digits") << "01000000000000000000" << "壹亿兆";
}

void ChineseAmountTest::readsAmounts()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    const common::CapitalsResult result = chineseCapitals(input);
    QCOMPARE(result.text, expected);
    // Holds for the invalid rows too: an empty text with this flag clear means not an amount, with
    // it set it means too long.
    QVERIFY(!result.tooLong);
}

void ChineseAmountTest::refusesTooLongIntegerPart_data()
{
    QTest::addColumn<QString>("input");
    QTest::newRow("20 digits") << "10000000000000000000";
    // Dropping the leading zero still leaves 20 digits, one more than allowed.
    QTest::newRow("20 digits after a leading zero") << "010000000000000000000";
    // The sign, the point and the fraction are not counted; the 20 digits between them are.
    QTest::newRow("20 digits with sign and fraction") << "-12345678901234567890.5";
}

void ChineseAmountTest::refusesTooLongIntegerPart()
{
    QFETCH(QString, input);
    const common::CapitalsResult result = chineseCapitals(input);
    QVERIFY(result.tooLong);
    QCOMPARE(result.text, QString());
}

void ChineseAmountTest::tellsTheUserOnlyWhenTooLong()
{
    ScriptedPrompter prompter;
    // One message is queued, for the 20-digit figure, with its title as the second argument.
    prompter.expectInform(QStringLiteral("数字位数过长，小数点前最长为19位！"), QStringLiteral("数字转换"));
    QCOMPARE(AmountInChineseCapitals(QStringLiteral("12345678901234567890"), prompter), QString());
    // Invalid and valid texts pass silently.
    QCOMPARE(AmountInChineseCapitals(QStringLiteral("1,000"), prompter), QString());
    QCOMPARE(AmountInChineseCapitals(QStringLiteral("105"), prompter), QStringLiteral("壹佰零伍"));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    // One entry for three calls shows that the invalid and the valid text raised no message.
    QCOMPARE(prompter.transcript().size(), 1);
}

// What the capitals box beside an amount shows: the figure's value, so a
// proposal written with two decimals reads like the same amount typed.
void ChineseAmountTest::anAmountBoxReadsAsItsFigure_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("expected");
    // 54060 has an empty hundreds place, read as 零, and an empty units place, not read. The
    // decimals .00 leave no trace.
    QTest::newRow("a proposal with two decimals") << "54060.00" << "伍万肆仟零陆拾";
    QTest::newRow("the same typed") << "54060" << "伍万肆仟零陆拾";
    QTest::newRow("a closing zero of a fraction") << "12.50" << "壹拾贰点伍";
    // Closing zeros of a fraction go, as in 12.50 above, but this one stands before a 5 and has to
    // be read.
    QTest::newRow("an inner zero of a fraction stays") << "3.05" << "叁点零伍";
    QTest::newRow("a point just typed") << "12." << "壹拾贰";
    // The whole fraction disappears and the integer part is still read as 零.
    QTest::newRow("zero with decimals") << "0.00" << "零";
    QTest::newRow("zero written short") << ".00" << "零";
    QTest::newRow("signed") << "-18060.00" << "负壹万捌仟零陆拾";
    QTest::newRow("not a number") << "1,000.00" << "";
}

void ChineseAmountTest::anAmountBoxReadsAsItsFigure()
{
    QFETCH(QString, box);
    QFETCH(QString, expected);
    ScriptedPrompter prompter;
    QCOMPARE(AmountInChineseCapitals(box, prompter), expected);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// What a document stores beside its amount: the capitals of the amount as
// kept, to the fen, whatever finer figure was typed.
void ChineseAmountTest::aStoredAmountsCapitalsAreOfItsCents_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("expected");
    // Rounded to 500.01 before it is read, so the tenths are spoken as 零 and the cents as 壹.
    QTest::newRow("a tenth of a fen up") << 500.005 << "伍佰点零壹元整";
    // 30000.125 is held exactly in binary, so this is a true half cent. It goes up to .13;
    // rounding halves to even would give .12.
    QTest::newRow("a half fen up") << 30000.125 << "叁万点壹叁元整";
    // Rounds to 1000.00, which reads as a whole amount without a point.
    QTest::newRow("a tenth of a fen down") << 1000.004 << "壹仟元整";
    QTest::newRow("cents as they are") << 2850.5 << "贰仟捌佰伍拾点伍元整";
    // The minus sign is kept as 负, as for typed text.
    QTest::newRow("negative") << -200.0 << "负贰佰元整";
}

void ChineseAmountTest::aStoredAmountsCapitalsAreOfItsCents()
{
    QFETCH(double, amount);
    QFETCH(QString, expected);
    QCOMPARE(common::storedAmountInCapitals(amount), expected);
}

QUARROW_TEST(ChineseAmountTest)
#include "chinese_amount_test.moc"
