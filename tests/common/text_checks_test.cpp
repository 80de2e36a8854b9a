/*
 * Runs the typed-input checks over a table of values, then over several inputs on one grid line.
 * Each table row names a kind, a value and the message expected; typedInput() picks the builder
 * for the kind and passes its result to typedInputProblem, where an empty optional means the input
 * passed. The expected messages begin with the labels given there (金额, 备注, 日期), so the two places
 * must change together.
 */
#include "common/text_checks.h"

#include "test_registry.h"

#include <QTest>

using common::NumberRule;
using common::typedDateField;
using common::typedInputProblem;
using common::typedNumberField;
using common::typedText;

// The shared check of a typed input, kind by kind: what passes, and the
// message and field of what is refused.
class TextChecksTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typedInput_data();
    void typedInput();
    void lineInputNamesTheLine();
};

void TextChecksTest::typedInput_data()
{
    QTest::addColumn<QString>("kind");   // text, number, signed, date
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");   // empty: passes

    const QString notANumber = QStringLiteral("金额不是有效的数字，请检查！");
    const QString badCharacter = QStringLiteral("金额含有不能保存的字符（控制字符或残缺的文字），请检查！");
    QTest::newRow("number plain") << "number" << " 12.5 " << "";
    QTest::newRow("number empty is none") << "number" << "" << "";
    QTest::newRow("number with text after it") << "number" << "12abc" << notANumber;
    QTest::newRow("number with a thousands separator") << "number" << "1,000" << notANumber;
    // Exponent notation is refused as such, though it is a form that general number parsers
    // accept.
    QTest::newRow("number with an exponent") << "number" << "1e-320" << notANumber;
    QTest::newRow("number two points") << "number" << "1.2.3" << notANumber;
    QTest::newRow("number nan") << "number" << "nan" << notANumber;
    // The same -5 passes in the next row, where the rule allows negatives.
    QTest::newRow("number negative") << "number" << "-5" << QStringLiteral("金额不能为负数，请检查！");
    QTest::newRow("number negative allowed") << "signed" << "-5" << "";
    // Well formed but too large, so it gets the range message and not the one for a malformed
    // number.
    QTest::newRow("number absurd") << "number" << "10000000000000" << QStringLiteral("金额超出允许的范围，请检查！");
    // The NUL is appended as a QChar because a plain char literal would end at it. The bad
    // character is reported ahead of the malformed number.
    QTest::newRow("number with a NUL") << "number" << QStringLiteral("1") + QChar(u'\0') << badCharacter;

    const QString textBad = QStringLiteral("备注含有不能保存的字符（控制字符或残缺的文字），请检查！");
    // Four UTF-16 units but two characters, which just fits the limit of 2 set in typedInput().
    QTest::newRow("text a pair outside the basic plane counts one") << "text" << "😀😀" << "";
    QTest::newRow("text tab and line breaks") << "text" << "甲\t\r\n" << "";
    QTest::newRow("text NUL") << "text" << QStringLiteral("甲") + QChar(u'\0') << textBad;
    QTest::newRow("text lone high surrogate") << "text" << QStringLiteral("甲") + QChar(char16_t(0xD83D)) << textBad;
    QTest::newRow("text lone low surrogate") << "text" << QString(QChar(char16_t(0xDE00))) + QStringLiteral("乙") << textBad;
    QTest::newRow("text control character") << "text" << QStringLiteral("甲\x01") << textBad;
    QTest::newRow("text too long") << "text" << "甲乙丙" << QStringLiteral("备注不能超过2个字符！");
    // Four characters as typed, two once the spaces are trimmed.
    QTest::newRow("text measured trimmed") << "text" << " 甲乙 " << "";

    QTest::newRow("date iso") << "date" << "2024-02-29" << "";
    QTest::newRow("date slashes") << "date" << "2024/2/3" << "";
    QTest::newRow("date empty is none") << "date" << "" << "";
    // 2023 is no leap year, so this day does not exist, while 2024-02-29 above passes.
    QTest::newRow("date that is none") << "date" << "2023-02-29" << QStringLiteral("日期不是有效的日期，请检查！");
    // A real calendar date, refused only for lying before 1753.
    QTest::newRow("date out of the years") << "date" << "1600-01-01"
                                           << QStringLiteral("日期超出允许的范围（1753年至9999年），请检查！");
}

void TextChecksTest::typedInput()
{
    QFETCH(QString, kind);
    QFETCH(QString, value);
    QFETCH(QString, message);
    const QString field = QStringLiteral("member");
    // The last branch takes every kind not named before it, so a misspelled kind would be checked
    // as a number.
    const std::optional<common::Refusal> problem =
        kind == u"text"     ? typedInputProblem({typedText(value, "备注", field, 2)})
        : kind == u"date"   ? typedInputProblem({typedDateField(value, "日期", field)})
        : kind == u"signed" ? typedInputProblem({typedNumberField(value, "金额", field, NumberRule{.negativeAllowed = true})})
                            : typedInputProblem({typedNumberField(value, "金额", field)});
    // A passing input compares as an empty string, matching the empty message column.
    QCOMPARE(problem ? problem->message : QString(), message);
    if (problem)
        QCOMPARE(problem->field, field);
}

// On a line of a grid the refusal names the grid and the line, and the
// first bad input of several is the one refused.
void TextChecksTest::lineInputNamesTheLine()
{
    const QString good = QStringLiteral("3");
    const QString bad = QStringLiteral("1,5");
    // The first input passes and the other two are bad, so the price must be the one reported. The
    // trailing 2 is the line: it puts 第2行 before the label and changes the field from "price" to
    // "lines".
    const std::optional<common::Refusal> problem = typedInputProblem(
        {typedNumberField(good, "数量", QStringLiteral("quantity")), typedNumberField(bad, "单价", QStringLiteral("price")),
         typedDateField(bad, "日期", QStringLiteral("date"))},
        2);
    // Stops the test here if nothing was refused, before the empty optional is dereferenced.
    QVERIFY(problem);
    QCOMPARE(problem->message, QStringLiteral("第2行单价不是有效的数字，请检查！"));
    QCOMPARE(problem->field, QStringLiteral("lines"));
    QCOMPARE(problem->line, 2);
}

QUARROW_TEST(TextChecksTest)
#include "text_checks_test.moc"
