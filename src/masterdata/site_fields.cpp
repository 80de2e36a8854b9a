/*
 * Converts between field text and numbers or dates, and checks text lengths. The functions share
 * no state, and those that read typed text trim it first, so surrounding blanks never decide the
 * result.
 */
#include "masterdata/site_fields.h"
#include "platform/db/text_ends.h"

#include <QRegularExpression>
#include <QVariant>

namespace masterdata {

bool isNumericText(const QString& text)
{
    // Separators must form full groups of three: "1,234.5" and "-2e3" match, "12,34" does not. The
    // pattern's parts are all optional, so a text without a digit, such as ".", is turned away
    // separately below.
    static const QRegularExpression number(
        QStringLiteral(R"(^\s*[+-]?(\d{1,3}(,\d{3})+|\d+)?(\.\d*)?([eE][+-]?\d+)?\s*$)"));
    const QString trimmed = platform::trimmedText(text);
    if (trimmed.isEmpty() || !trimmed.contains(QRegularExpression(QStringLiteral("\\d"))))
        return false;
    // The exponent needs digits before it: "e5" is a word, not a number.
    if (trimmed.contains(QRegularExpression(QStringLiteral("^[+-]?\\.?[eE]"))))
        return false;
    return number.match(trimmed).hasMatch();
}

QDate parseDateText(const QString& text)
{
    static const QRegularExpression date(QStringLiteral(R"(^(\d{4})[-/.](\d{1,2})[-/.](\d{1,2})$)"));
    const QRegularExpressionMatch match = date.match(platform::trimmedText(text));
    if (!match.hasMatch())
        return {};
    // The pattern checks only the shape; QDate checks the calendar, so "2024-02-30" matches yet
    // yields an invalid date.
    return QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
}

QString dateText(const QVariant& value)
{
    if (value.isNull())
        return {};
    // Values that are not a QDate are read from their first ten characters, which cuts off a time:
    // "2024-01-05 08:30:00" shows as "2024-01-05". Text that is no ISO date is shown unchanged.
    const QDate date = value.typeId() == QMetaType::QDate ? value.toDate()
                                                          : QDate::fromString(value.toString().left(10), Qt::ISODate);
    return date.isValid() ? date.toString(Qt::ISODate) : value.toString();
}

QString numberText(const QVariant& value)
{
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 shows as 0.3.
    return value.isNull() ? QStringLiteral("0") : QString::number(value.toDouble(), 'g', 15);
}

bool tooLong(const QString& text, int width)
{
    // The width itself is still allowed: with width 3, three characters pass and four do not.
    return platform::trimmedText(text).size() > width;
}

QString tooLongMessage(const QString& caption, int width)
{
    return QStringLiteral("%1不能超过%2个字符！").arg(caption).arg(width);
}

} // namespace masterdata
