#include "platform/report/cell_texts.h"

#include "platform/db/collation.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace platform::report {

namespace {

const QLocale& numberLocale(bool thousands)
{
    // The C locale leaves the group separator out unless told otherwise.
    const auto withOptions = [](QLocale::NumberOptions options) {
        QLocale locale(QLocale::C);
        locale.setNumberOptions(options);
        return locale;
    };
    static const QLocale grouped = withOptions(QLocale::NumberOptions());
    static const QLocale plain = withOptions(QLocale::OmitGroupSeparator);
    return thousands ? grouped : plain;
}

// "-0.00", "-0,000.0": a minus sign before nothing but zeros and separators.
bool isNegativeZero(QStringView text)
{
    if (text.size() < 2 || text.front() != u'-')
        return false;
    for (const QChar c : text.mid(1))
        if (c != u'0' && c != u',' && c != u'.')
            return false;
    return true;
}

bool isNumberType(const QVariant& value)
{
    return platform::isNumberType(value.typeId());
}

// yyyy-MM-dd, then " hh:mm" and ":ss" if any; a digit is any decimal digit
// and one line break may end the text. Checked by hand: every text cell of
// a long report asks.
bool isDateText(QStringView text)
{
    if (text.endsWith(u'\n'))
        text.chop(1);
    const auto digits = [&](qsizetype from, qsizetype count) {
        for (qsizetype i = from; i < from + count; ++i)
            if (!text[i].isDigit())
                return false;
        return true;
    };
    if (text.size() != 10 && text.size() != 16 && text.size() != 19)
        return false;
    if (!digits(0, 4) || text[4] != u'-' || !digits(5, 2) || text[7] != u'-' || !digits(8, 2))
        return false;
    if (text.size() == 10)
        return true;
    if (text[10] != u' ' || !digits(11, 2) || text[13] != u':' || !digits(14, 2))
        return false;
    return text.size() == 16 || (text[16] == u':' && digits(17, 2));
}

} // namespace

QString plainNumber(double value)
{
    const double rounded = QString::number(value, 'g', 15).toDouble();
    if (rounded == 0)
        return QStringLiteral("0");
    return QString::number(rounded, 'f', QLocale::FloatingPointShortest);
}

QString fixedNumber(double value, int decimals, bool thousands)
{
    QString text = numberLocale(thousands).toString(value, 'f', decimals);
    // A negative amount that rounds to nothing shows as nothing negative.
    if (isNegativeZero(text))
        text.remove(0, 1);
    return text;
}

bool readWholeValue(const QVariant& value, const Column& column)
{
    const int type = value.typeId();
    if (type == QMetaType::QDate || type == QMetaType::QDateTime || platform::isNumberType(type))
        return true;
    bool ok = false;
    if (column.decimals >= 0 && std::isfinite(value.toDouble(&ok)) && ok)
        return true;
    // SQLite hands dates back as their text.
    return type == QMetaType::QString && isDateText(*static_cast<const QString*>(value.constData()));
}

bool readWhole(const QVariant& value, const Column& column)
{
    return !value.isNull() && readWholeValue(value, column);
}

QString cellText(const QVariant& value, const Column& column)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default:
        break;
    }
    if (isNumberType(value) || column.decimals >= 0) {
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (ok && std::isfinite(number))
            return column.decimals >= 0 ? fixedNumber(number, column.decimals, column.thousands) : plainNumber(number);
    }
    return value.toString();
}

} // namespace platform::report
