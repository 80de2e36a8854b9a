/*
 * Turns stored numbers and dates into text through masks, and reads typed text back into numbers
 * and dates. For output, formatNumber and plainNumber work on the decimal digits from
 * significantDigits, not on the binary double; formatNumber rounds those digits, then lays them
 * out as the parsed mask asks. formatDate cuts its mask into tokens first, because whether an m is
 * month or minutes depends on the fields beside it. For input, typedFigure and productText rest on
 * typedNumber, which rests on typedNumberPrefix, so they accept the same spellings. Nothing is
 * kept between calls but constant function statics.
 */
#include "common/number_format.h"

#include "common/rounding.h"
#include "common/text_checks.h"
#include "platform/db/text_ends.h"

#include <QList>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace common {

QString fieldText(const QVariant& value)
{
    // Tested before the type, because a null variant may still carry a type such as Double and
    // would then show as "0" instead of an empty cell.
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return plainNumber(value.toDouble());
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default:
        return value.toString();
    }
}

double leadingNumber(const QString& text)
{
    // The exponent group is optional as a whole, so an "e" with no digits after it ends the
    // number: "5em" reads 5. Group 1 leaves out the leading blanks.
    static const QRegularExpression number(QStringLiteral(R"(^\s*([+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?))"));
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? match.captured(1).toDouble() : 0.0;
}

double typedFigure(const QString& text)
{
    if (common::isBlank(text))
        return 0.0;
    // NaN keeps unreadable text apart from an empty one, which is 0. It compares unequal to
    // everything, itself included, so callers have to test for it with isnan or isfinite.
    return typedNumber(text).value_or(std::numeric_limits<double>::quiet_NaN());
}

std::optional<QString> productText(const QString& left, const QString& right)
{
    const std::optional<double> l = typedNumber(left);
    const std::optional<double> r = typedNumber(right);
    // Two finite factors can still multiply to infinity, so the product is tested as well. The
    // null tests come first because dereferencing an empty optional is undefined.
    if (!l || !r || !std::isfinite(*l * *r))
        return std::nullopt;
    return plainNumber(*l * *r);
}

bool typedNumberPrefix(const QString& text, bool signAllowed)
{
    // Both parts may be empty, which lets half-typed texts through; the anchors refuse anything
    // left over, such as a second point or an exponent. Groups 1 and 2 hold the digits before and
    // after the point.
    static const QRegularExpression withSign(QStringLiteral(R"(^-?(\d*)\.?(\d*)$)"));
    static const QRegularExpression withoutSign(QStringLiteral(R"(^(\d*)\.?(\d*)$)"));
    const QString t = platform::trimmedText(text);
    const QRegularExpressionMatch match = (signAllowed ? withSign : withoutSign).match(t);
    if (!match.hasMatch())
        return false;
    if (match.capturedLength(1) + match.capturedLength(2) == 0)
        return true;   // "", "-", ".": nothing to read yet
    // A digit string past the largest double is refused as it is typed.
    bool ok = false;
    // A final point is cut off before conversion, so "12." is read as "12". By here the text has
    // at least one digit, so the cut never leaves it empty.
    const double value = (t.endsWith(u'.') ? t.chopped(1) : t).toDouble(&ok);
    return ok && std::isfinite(value);
}

std::optional<double> typedNumber(const QString& text, bool signAllowed)
{
    static const QRegularExpression digit(QStringLiteral("\\d"));
    const QString t = platform::trimmedText(text);
    // The prefix test also accepts "", "-" and ".", which are no numbers yet, so at least one
    // digit is required too. Overflow has already been refused there, which is why the conversion
    // below needs no check.
    if (!typedNumberPrefix(t, signAllowed) || !t.contains(digit))
        return std::nullopt;
    return (t.endsWith(u'.') ? t.chopped(1) : t).toDouble();
}

namespace {

// A non-negative number as decimal digits: the value is 0.digits × 10^point,
// so point is the count of whole-part digits (0 or less below 1). An empty
// digits text is zero.
struct Decimal {
    QString digits;
    // 1234.5 is digits "12345" with point 4, and 0.05 is digits "5" with point -1.
    int point = 0;
};

// The number to 15 significant digits, the precision the program reads its
// doubles at.
Decimal toDecimal(double magnitude)
{
    Decimal d;
    if (magnitude == 0)
        return d;
    const SignificantDigits digits = significantDigits(magnitude);
    d.digits = QString::fromLatin1(digits.digits, digits.count);
    // The exponent belongs to the first digit, which stands just before the point in scientific
    // form; Decimal puts the point in front of that digit, hence one more.
    d.point = digits.exponent + 1;
    return d;
}

// Rounds half away from zero to the given number of decimals.
void roundTo(Decimal& d, int decimals)
{
    // How many leading digits survive. 1234.5 to 0 decimals keeps 4 + 0 = 4; if that covers all
    // the digits there is nothing to round.
    const int keep = d.point + decimals;
    if (keep >= d.digits.size())
        return;
    // The first digit lies more than one place beyond the last decimal kept, so the value is under
    // a tenth of a unit there and becomes zero. With keep at 0 that digit still decides: 0.006 to
    // 2 decimals has point -2 and gives 0.01.
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    const bool up = d.digits.at(keep) >= u'5';
    d.digits.truncate(keep);
    if (up) {
        int i = static_cast<int>(d.digits.size()) - 1;
        // Carries through trailing nines. If all kept digits were nines, or none were kept, a new
        // leading 1 moves the point: 999.5 to 0 decimals goes "999", "000", "1000" with point 4.
        while (i >= 0 && d.digits.at(i) == u'9') {
            d.digits[i] = u'0';
            --i;
        }
        if (i >= 0) {
            d.digits[i] = QChar(d.digits.at(i).unicode() + 1);
        } else {
            d.digits.prepend(u'1');
            ++d.point;
        }
    }
    // Zeros left by the carry are dropped, since digitAt supplies them again. This also makes a
    // result of zero an empty digits text, which formatNumber relies on for the sign.
    while (d.digits.endsWith(u'0'))
        d.digits.chop(1);
    if (d.digits.isEmpty())
        d.point = 0;
}

QChar digitAt(const Decimal& d, int position)
{
    // Positions outside the stored digits read as 0. That fills the places before the first digit
    // of a small fraction and after the last digit of a large whole number.
    return position >= 0 && position < d.digits.size() ? d.digits.at(position) : QChar(u'0');
}

QString wholeDigits(const Decimal& d)
{
    QString whole;
    whole.reserve(qMax(d.point, 0));
    // Runs to the point, not to the end of the digits, so "1" with point 4 gives "1000". Below 1
    // the result is empty, and the mask decides whether a 0 is shown.
    for (int i = 0; i < d.point; ++i)
        whole += digitAt(d, i);
    return whole;
}

QString fractionDigits(const Decimal& d, int decimals)
{
    QString fraction;
    fraction.reserve(qMax(decimals, 0));
    for (int i = 0; i < decimals; ++i)
        fraction += digitAt(d, d.point + i);
    return fraction;
}

QString grouped(const QString& whole)
{
    QString result;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // A comma goes in wherever the digits still to come are a multiple of three: in "1234567"
        // before the 2 and before the 5.
        if (i > 0 && (whole.size() - i) % 3 == 0)
            result += u',';
        result += whole.at(i);
    }
    return result;
}

bool isPlaceholder(QChar c)
{
    return c == u'#' || c == u'0';
}

struct Mask {
    QString prefix;
    QString suffix;
    bool hasPoint = false;
    bool grouping = false;
    bool percent = false;
    // Counted from the first "0" to the end of the whole part, so a "#" after a "0" is forced as
    // well: "#,##0" gives 1, "0##" gives 3.
    int minimumWholeDigits = 0;
    int decimals = 0;
    // The position of the last "0" among the decimals; places after it may lose trailing zeros.
    // "0.0#" has decimals 2 and requiredDecimals 1.
    int requiredDecimals = 0;
};

Mask parseMask(const QString& text)
{
    Mask mask;
    mask.percent = text.contains(u'%');
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // The number's field runs from the first to the last of these characters. What lies
        // outside it is written as prefix and suffix, a percent sign included.
        if (isPlaceholder(c) || c == u'.' || c == u',') {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0) {
        mask.prefix = text;
        return mask;
    }
    mask.prefix = text.left(first);
    mask.suffix = text.mid(last + 1);
    const QString body = text.mid(first, last - first + 1);
    const qsizetype point = body.indexOf(u'.');
    mask.hasPoint = point >= 0;
    const QString whole = mask.hasPoint ? body.left(point) : body;
    const QString fraction = mask.hasPoint ? body.mid(point + 1) : QString();

    QString wholePlaceholders;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // A comma that ends the whole part does not turn grouping on; one with anything after it
        // does.
        if (isPlaceholder(whole.at(i)))
            wholePlaceholders += whole.at(i);
        else if (whole.at(i) == u',' && i + 1 < whole.size())
            mask.grouping = true;
    }
    const qsizetype firstZero = wholePlaceholders.indexOf(u'0');
    mask.minimumWholeDigits = firstZero < 0 ? 0 : static_cast<int>(wholePlaceholders.size() - firstZero);

    for (const QChar c : fraction) {
        if (!isPlaceholder(c))
            continue;
        ++mask.decimals;
        if (c == u'0')
            mask.requiredDecimals = mask.decimals;
    }
    return mask;
}

bool hasPlaceholder(const QString& mask)
{
    for (const QChar c : mask) {
        if (isPlaceholder(c))
            return true;
    }
    return false;
}

} // namespace

QString formatNumber(double value, const QString& maskText)
{
    if (!std::isfinite(value))
        return {};
    // With neither a placeholder nor a point there is nowhere to put the number, so the mask
    // itself is the result.
    if (!hasPlaceholder(maskText) && !maskText.contains(u'.'))
        return maskText.isEmpty() ? plainNumber(value) : maskText;
    const Mask mask = parseMask(maskText);

    Decimal d = toDecimal(std::fabs(value));
    // Moving the point multiplies by 100 exactly, without a floating-point step. It has to precede
    // rounding: 0.125 through "0%" becomes 12.5 and then 13%, whereas rounding first would give
    // 0%.
    if (mask.percent && !d.digits.isEmpty())
        d.point += 2;
    roundTo(d, mask.decimals);

    QString whole = wholeDigits(d);
    // Padding comes before grouping so that the added zeros are grouped too: 7 through "0,000"
    // gives "0,007".
    while (whole.size() < mask.minimumWholeDigits)
        whole.prepend(u'0');
    if (mask.grouping)
        whole = grouped(whole);

    QString fraction = fractionDigits(d, mask.decimals);
    while (fraction.size() > mask.requiredDecimals && fraction.endsWith(u'0'))
        fraction.chop(1);

    // Tested after rounding: -0.004 through "0.00" has no digits left and shows "0.00" without a
    // minus. The sign goes ahead of the prefix.
    const bool negative = value < 0 && !d.digits.isEmpty();
    QString text = negative ? QStringLiteral("-") : QString();
    text += mask.prefix + whole;
    // The point follows the mask, not the fraction, so 5 through "#.##" gives "5.".
    if (mask.hasPoint)
        text += u'.' + fraction;
    return text + mask.suffix;
}

QString plainNumber(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    // Catches negative zero as well, which compares equal to 0, so no "-0" is written.
    if (value == 0)
        return QStringLiteral("0");
    // Written in a buffer and made a string once: a list or a sheet calls
    // this for every figure of every line.
    const SignificantDigits d = significantDigits(std::fabs(value));
    const char* const digits = d.digits;
    const int count = d.count;
    const int point = d.exponent + 1;
    // At most a sign, "0.", 323 zeros and 15 digits, or 309 whole digits.
    char text[400];
    int length = 0;
    if (value < 0)
        text[length++] = '-';
    // Below 1 the zeros after "0." number -point: 0.05 has digits "5" and point -1, giving one
    // zero and then the 5.
    if (point <= 0) {
        text[length++] = '0';
        text[length++] = '.';
        for (int i = point; i < 0; ++i)
            text[length++] = '0';
        for (int i = 0; i < count; ++i)
            text[length++] = digits[i];
    } else {
        // A whole part longer than the digits is filled with zeros: "12" with point 4 gives
        // "1200". With "125" and point 2 the rest follows a point, giving "12.5".
        for (int i = 0; i < point; ++i)
            text[length++] = i < count ? digits[i] : '0';
        if (point < count) {
            text[length++] = '.';
            for (int i = point; i < count; ++i)
                text[length++] = digits[i];
        }
    }
    return QString::fromLatin1(text, length);
}

namespace {

struct DateToken {
    QChar letter;  // lower case y, m, d, h, n, s; null for a literal
    int length = 0;
    QString literal;
};

QList<DateToken> dateTokens(const QString& mask)
{
    static const QString letters = QStringLiteral("ymdhns");
    QList<DateToken> tokens;
    for (qsizetype i = 0; i < mask.size();) {
        const QChar letter = mask.at(i).toLower();
        if (letters.contains(letter)) {
            qsizetype end = i;
            // A run of one letter in either case is one field, and its length later picks the
            // form. Neighbouring literal characters are gathered into a single token.
            while (end < mask.size() && mask.at(end).toLower() == letter)
                ++end;
            tokens.append({letter, static_cast<int>(end - i), {}});
            i = end;
        } else {
            if (tokens.isEmpty() || !tokens.last().letter.isNull())
                tokens.append({QChar(), 0, {}});
            tokens.last().literal += mask.at(i);
            ++i;
        }
    }
    return tokens;
}

// The letter of the nearest field token before or after position i.
QChar neighbourField(const QList<DateToken>& tokens, qsizetype i, int step)
{
    // Literals are skipped, so in "hh:mm" the colon does not hide the hour. At either end of the
    // mask the null result matches no field letter.
    for (qsizetype j = i + step; j >= 0 && j < tokens.size(); j += step) {
        if (!tokens.at(j).letter.isNull())
            return tokens.at(j).letter;
    }
    return {};
}

QString padded(int value, int length)
{
    // Two or more letters pad to two digits and one letter does not pad: 7 gives "07" or "7".
    // Longer values are not cut.
    return QString::number(value).rightJustified(length >= 2 ? 2 : 1, u'0');
}

} // namespace

QString formatDate(const QDateTime& moment, const QString& mask)
{
    if (!moment.isValid())
        return {};
    const QDate day = moment.date();
    const QTime time = moment.time();
    const QList<DateToken> tokens = dateTokens(mask);
    // Month and day names come from the C locale, so they are English whatever the user's locale
    // is.
    const QLocale c = QLocale::c();
    QString text;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const DateToken& t = tokens.at(i);
        if (t.letter.isNull()) {
            text += t.literal;
        } else if (t.letter == u'y') {
            text += t.length <= 2 ? padded(day.year() % 100, 2) : QString::number(day.year()).rightJustified(4, u'0');
        } else if (t.letter == u'm') {
            // In "yyyy-mm-dd hh:mm:ss" the first mm stands between y and d and is the month; the
            // second follows h and is minutes.
            const bool minutes = neighbourField(tokens, i, -1) == u'h' || neighbourField(tokens, i, 1) == u's';
            if (minutes)
                text += padded(time.minute(), t.length);
            else if (t.length <= 2)
                text += padded(day.month(), t.length);
            else
                text += c.monthName(day.month(), t.length == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
        } else if (t.letter == u'd') {
            if (t.length <= 2)
                text += padded(day.day(), t.length);
            else
                text += c.dayName(day.dayOfWeek(), t.length == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
        } else if (t.letter == u'h') {
            text += padded(time.hour(), t.length);
        } else if (t.letter == u'n') {
            text += padded(time.minute(), t.length);
        } else {
            text += padded(time.second(), t.length);
        }
    }
    return text;
}

QString formatDate(const QDate& day, const QString& mask)
{
    // Hour, minute and second fields in the mask are written as midnight.
    return day.isValid() ? formatDate(QDateTime(day, QTime(0, 0)), mask) : QString();
}

std::optional<QDate> recognisedDate(const QString& text)
{
    const QString trimmed = platform::trimmedText(text);
    if (trimmed.isEmpty())
        return std::nullopt;
    // The form most dates are typed and stored in, read without the locale's
    // parser, which costs more than the query it is for.
    if (trimmed.size() == 10 && trimmed.at(4) == u'-' && trimmed.at(7) == u'-') {
        const QDate iso = QDate::fromString(trimmed, Qt::ISODate);
        if (iso.isValid())
            return iso;
    }
    QStringList formats{QStringLiteral("yyyy-M-d"), QStringLiteral("yyyy/M/d"), QStringLiteral("yyyy.M.d"),
                        QStringLiteral("yyyy年M月d日"), QStringLiteral("yyyyMMdd")};
    // The form the calendar writes into the box.
    QString localeFormat = QLocale().dateFormat(QLocale::ShortFormat);
    // Matches exactly two y's, leaving a "yyyy" alone: "M/d/yy" becomes "M/d/yyyy".
    static const QRegularExpression shortYear(QStringLiteral("(?<!y)yy(?!y)"));
    formats << localeFormat.replace(shortYear, QStringLiteral("yyyy"));
    // The first format that yields a valid date wins, so the fixed year-first forms take
    // precedence over the locale's own. Each is tried with the locale's parser and then with the
    // plain one.
    for (const QString& format : formats) {
        const QDate date = QLocale().toDate(trimmed, format);
        if (date.isValid())
            return date;
        const QDate plain = QDate::fromString(trimmed, format);
        if (plain.isValid())
            return plain;
    }
    return std::nullopt;
}

std::optional<QDate> optionalDate(const QString& text)
{
    if (common::isBlank(text))
        return QDate();
    return recognisedDate(text);
}

} // namespace common
