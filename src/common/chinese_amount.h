#pragma once

#include <QString>

namespace platform {
class Prompter;
}

namespace common {

struct CapitalsResult {
    QString text;
    // The integer part has a non-zero digit beyond the highest place word.
    bool tooLong = false;
};

// Reads an amount as typed, digit by digit, in Chinese capital numerals:
// "12345678" → "壹仟贰佰叁拾肆万伍仟陆佰柒拾捌", "-12.5" → "负壹拾贰点伍",
// ".5" → "零点伍".
// Callers append "元整" themselves. Any character other than a digit (after
// one leading sign, around the first ".") gives the empty text; so does an
// integer part with a non-zero digit beyond 19 places, with tooLong set.
// The input is not trimmed: callers pass the trimmed field text.
CapitalsResult chineseCapitals(const QString& numberText);

// chineseCapitals for the amount fields, read as the figure the box holds:
// zeros closing the fraction are not read ("54060.00" → "伍万肆仟零陆拾",
// "12.50" → "壹拾贰点伍"). A too-long integer part is told to the user;
// every failure ends in the empty text.
QString AmountInChineseCapitals(const QString& numberText, platform::Prompter& prompter);

// The 大写 a document stores beside an amount: of the amount as it is kept,
// in cents, followed by "元整" ("500.005" is kept 500.01: "伍佰点零壹元整"),
// never of a typed text. An amount the capitals cannot hold gives "元整".
QString storedAmountInCapitals(double amount);

} // namespace common
