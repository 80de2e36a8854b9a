#include "common/rounding.h"

#include <QString>
#include <charconv>
#include <cmath>

namespace common {

namespace {

constexpr int kSignificantDigits = 15;
constexpr int kAveragePricePlaces = 3;
constexpr int kMaxPlaces = 15;

} // namespace

double roundSignificant15(double value)
{
    if (!std::isfinite(value))
        return value;
    // Through text, as a reader sees the value; to_chars rounds exactly and
    // costs a fraction of a QString round trip (stock posting calls this
    // for every number of every line).
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::general, kSignificantDigits);
    double rounded = value;
    std::from_chars(text, written.ptr, rounded);
    return rounded;
}

double roundDecimals(double value, int places)
{
    if (!std::isfinite(value) || value == 0.0 || places < 0 || places > kMaxPlaces)
        return value;
    // "d.dddddddddddddde±x": the 15 significant digits and the power of ten
    // of the first one. The mask rounds what a reader would see, so the
    // rounding works on these digits, not on the binary value.
    const QString text = QString::number(std::fabs(value), 'e', kSignificantDigits - 1);
    const qsizetype exponentAt = text.indexOf(u'e');
    const QString digits = text.left(1) + text.mid(2, exponentAt - 2);
    const int exponent = text.mid(exponentAt + 1).toInt();

    // How many of the digits lie before the cut.
    const int kept = exponent + 1 + places;
    if (kept >= digits.size())
        return roundSignificant15(value);
    if (kept < 0)
        return 0.0;
    qint64 units = kept == 0 ? 0 : digits.left(kept).toLongLong();
    if (digits.at(kept) >= u'5')
        ++units;
    // units has at most 16 digits and 10^places is exact: the division gives
    // the double nearest to the decimal result.
    double scale = 1.0;
    for (int i = 0; i < places; ++i)
        scale *= 10.0;
    const double rounded = double(units) / scale;
    // No "-0": a small negative value that rounds away is plain zero.
    return value < 0 && rounded != 0.0 ? -rounded : rounded;
}

double roundAveragePrice(double value)
{
    return roundDecimals(value, kAveragePricePlaces);
}

} // namespace common
