#include "common/rounding.h"

#include <QtGlobal>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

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
    // "d.dddddddddddddde±xx": the 15 significant digits and the power of ten
    // of the first one. The mask rounds what a reader would see, so the
    // rounding works on these digits, not on the binary value. to_chars
    // gives the digits QString::number would, at a fraction of its cost
    // (the budget execution rounds every figure of every row).
    char text[40];
    const char* const end =
        std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific, kSignificantDigits - 1).ptr;
    const char* const exponentAt = std::find(static_cast<const char*>(text), end, 'e');
    char digits[kSignificantDigits];
    digits[0] = text[0];
    std::copy(static_cast<const char*>(text) + 2, exponentAt, digits + 1);
    const int digitCount = int(exponentAt - text) - 1;
    const bool negativeExponent = exponentAt[1] == '-';
    int exponent = 0;
    std::from_chars(exponentAt + 2, end, exponent);
    if (negativeExponent)
        exponent = -exponent;

    // How many of the digits lie before the cut.
    const int kept = exponent + 1 + places;
    if (kept >= digitCount)
        return roundSignificant15(value);
    if (kept < 0)
        return 0.0;
    qint64 units = 0;
    for (int i = 0; i < kept; ++i)
        units = units * 10 + (digits[i] - '0');
    if (digits[kept] >= '5')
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

double roundCents(double value)
{
    return roundDecimals(value, 2);
}

long long centsOf(double value)
{
    // Beyond what a count of cents holds (infinities included) the figure
    // is as large as can be: never equal to a real amount.
    constexpr double kMostCents = 9.0e18;
    const double cents = roundCents(value) * 100;
    if (std::isnan(cents))
        return 0;
    if (std::fabs(cents) >= kMostCents)
        return cents > 0 ? std::numeric_limits<long long>::max() : std::numeric_limits<long long>::min();
    return qRound64(cents);
}

} // namespace common
