#include "common/exported_cell.h"

#include "common/number_format.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <optional>

namespace common {

namespace {

// A shown number that a spreadsheet holds as a number without changing it:
// plain digits, no leading zero (codes such as "0012" stay texts) and at
// most 15 significant digits (account numbers stay texts).
std::optional<double> exportedNumber(const QString& text)
{
    static const QRegularExpression plain(QStringLiteral("^-?(0|[1-9]\\d*)(\\.\\d+)?$"));
    if (!plain.match(text).hasMatch())
        return std::nullopt;
    QString digits = text;
    digits.remove(u'-');
    if (digits.contains(u'.')) {
        while (digits.endsWith(u'0'))
            digits.chop(1);
    }
    digits.remove(u'.');
    while (digits.size() > 1 && digits.startsWith(u'0'))
        digits.remove(0, 1);
    if (digits.size() > 15)
        return std::nullopt;
    return text.toDouble();
}

} // namespace

QVariant exportedCell(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
        return value;
    const QString text = fieldText(value);
    if (const auto number = exportedNumber(text))
        return *number;
    static const QRegularExpression isoDay(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    static const QRegularExpression isoTime(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
    if (isoDay.match(text).hasMatch()) {
        if (const QDate day = QDate::fromString(text, Qt::ISODate); day.isValid())
            return day;
    } else if (isoTime.match(text).hasMatch()) {
        const QDateTime time = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (time.isValid())
            return time;
    }
    return text;
}

} // namespace common
