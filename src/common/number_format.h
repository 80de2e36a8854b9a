#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

// The display masks of the windows and reports, in one place.
namespace common {

// A number through a picture mask:
// - "0" is a digit always shown, "#" a digit shown only where the number has
//   one: "###.000" shows 0.5 as ".500" and 0 as ".000", "##0.000" shows 0 as
//   "0.000", "000" shows 7 as "007", "#" shows 0 as "";
// - the decimals after "." are all shown and rounded half away from zero
//   ("#" decimals drop their trailing zeros); the whole part always shows
//   all its digits;
// - "," between whole-part digits groups thousands ("#,##0.00" shows 1234.5
//   as "1,234.50"); without it nothing is grouped;
// - "%" multiplies by 100 and is written where it stands ("##.00%" shows
//   0.125 as "12.50%");
// - a negative number gets a leading "-", unless it shows as zero;
// - other characters are written as they stand; an empty mask gives
//   plainNumber.
// The number is first taken to 15 significant digits, so 1.005 rounds to
// 1.01 as the user reads it, not to its binary neighbour's 1.00.
QString formatNumber(double value, const QString& mask);

// The plain text of a number: at most 15 significant digits, no grouping,
// no exponent, no trailing zeros, "0" for zero (0.1 + 0.2 gives "0.3").
QString plainNumber(double value);

// The text a list cell or field shows for a stored value: plainNumber for
// numbers, dates as yyyy-MM-dd, moments as yyyy-MM-dd hh:mm:ss, NULL as empty.
QString fieldText(const QVariant& value);

// The number a text begins with, after leading blanks, exponent included;
// 0 when it does not begin with one ("12吨" reads 12, "-3.5e2x" reads -350,
// "" and "吨12" read 0). Only for a number inside a text that is no stored
// figure itself (the length a 规格 such as "6米" begins with, the year a
// query condition "2016年" names); a typed figure is read by typedFigure.
double leadingNumber(const QString& text);

// A stored figure typed as text (a quantity, a price, an amount, days, a
// wage), read whole: the number the trimmed text is, a leading "-"
// included; 0 for an empty text (whether it may stay empty is the caller's
// rule). Any other text ("12吨", "3.4563.456", "1,000", "1e3") is NaN,
// never its first digits: numberProblem refuses it naming the field.
double typedFigure(const QString& text);

// left × right as a box proposes it, in plainNumber's form, when both texts
// are typed figures as a whole; nullopt when either is empty or no number
// (a proposal is never made from first digits).
std::optional<QString> productText(const QString& left, const QString& right);

// A number as the user types it into a cell: digits with at most one point
// and, when signAllowed, a leading "-"; blanks around it are ignored. An
// exponent, "nan", "inf" and anything beyond a double are no number, nor is
// an empty text: nullopt.
std::optional<double> typedNumber(const QString& text, bool signAllowed = true);
// True while a text typed so far can still become such a number: "", "-"
// (when signAllowed), "." and "12." included, a digit string too long for a
// double not.
bool typedNumberPrefix(const QString& text, bool signAllowed = true);

// A date or time through a mask of the form "yyyy-mm-dd", "yymmdd",
// "yyyy-mm-dd hh:mm:ss": y, m, d, h, n (minutes) and s in either case;
// "m" means minutes right after an hour or right before seconds, the month
// everywhere else. Other characters are written as they stand. An invalid
// date gives "".
QString formatDate(const QDateTime& moment, const QString& mask);
QString formatDate(const QDate& day, const QString& mask);

// A date as the user may type it: 2016-02-01, 2016/2/1, 2016.2.1,
// 2016年2月1日, 20160201 or the locale's short form with its four-digit year.
std::optional<QDate> recognisedDate(const QString& text);
// A date box that may stay empty: blank is no date (an invalid QDate), a
// text that is no date is nullopt.
std::optional<QDate> optionalDate(const QString& text);

} // namespace common
