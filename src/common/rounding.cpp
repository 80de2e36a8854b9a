#include "common/rounding.h"

#include <QtGlobal>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>
#include <optional>

namespace common {

namespace {

constexpr int kSignificantDigits = 15;
constexpr int kAveragePricePlaces = 3;
constexpr int kMaxPlaces = 15;

// The digits before the exponent of to_chars' scientific text.
int mantissaDigits(const char* text, const char* exponentAt)
{
    return int(exponentAt - text) - (exponentAt - text > 1 ? 1 : 0);
}

// A magnitude that is a whole number of units, tenths, hundredths or
// thousandths below 10^15 (nearly every amount, price, quantity and day
// count) has its digits from that integer, some times faster than from
// to_chars' shortest form of a double, which a sheet of thousands of lines
// asks for a dozen times a line. The integer's decimal is then the one of at
// most 15 digits that reads back as the magnitude: no other, however short,
// does, so the digits are what the shortest form gives.
std::optional<SignificantDigits> digitsOfFewDecimals(double magnitude)
{
    constexpr double kScales[] = {1, 10, 100, 1000};
    if (!(magnitude >= 0))
        return std::nullopt;
    for (int places = 0; places < int(std::size(kScales)); ++places) {
        const double scaled = magnitude * kScales[places];
        if (!(scaled < 1e15))
            return std::nullopt;
        const double units = std::nearbyint(scaled);
        if (units / kScales[places] != magnitude)
            continue;
        SignificantDigits d;
        d.count = int(std::to_chars(d.digits, d.digits + sizeof d.digits, qint64(units)).ptr - d.digits);
        d.exponent = d.count - 1 - places;
        while (d.count > 1 && d.digits[d.count - 1] == '0')
            --d.count;
        d.whole = true;
        return d;
    }
    return std::nullopt;
}

} // namespace

SignificantDigits significantDigits(double magnitude)
{
    if (const std::optional<SignificantDigits> few = digitsOfFewDecimals(magnitude))
        return *few;
    // The shortest digits that read back as the value are its rounding to
    // 15 whenever they are no more than 15: a double is finer than the grid
    // of 15 digits, so no other point of that grid lies as near. Only a
    // value that needs 16 or 17 is rounded by the slower exact path.
    char text[40];
    const char* end = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific).ptr;
    const char* exponentAt = std::find(static_cast<const char*>(text), end, 'e');
    SignificantDigits d;
    d.whole = mantissaDigits(text, exponentAt) <= kSignificantDigits;
    if (!d.whole) {
        end = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, kSignificantDigits - 1)
                  .ptr;
        exponentAt = std::find(static_cast<const char*>(text), end, 'e');
    }
    for (const char* c = text; c < exponentAt; ++c)
        if (*c != '.')
            d.digits[d.count++] = *c;
    while (d.count > 1 && d.digits[d.count - 1] == '0')
        --d.count;
    std::from_chars(exponentAt + (exponentAt[1] == '+' ? 2 : 1), end, d.exponent);
    return d;
}

double roundSignificant15(double value)
{
    if (!std::isfinite(value) || value == 0.0)
        return value;
    // Stock posting calls this for every number of every line: a value of
    // 15 digits or fewer, nearly every one, is its own rounding.
    if (significantDigits(std::fabs(value)).whole)
        return value;
    char text[40];
    const char* const end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, kSignificantDigits).ptr;
    double rounded = value;
    std::from_chars(text, end, rounded);
    return rounded;
}

double roundDecimals(double value, int places)
{
    if (!std::isfinite(value) || value == 0.0 || places < 0 || places > kMaxPlaces)
        return value;
    // The mask rounds what a reader would see, so the rounding works on the
    // 15 significant digits, not on the binary value.
    const SignificantDigits d = significantDigits(std::fabs(value));
    const char* const digits = d.digits;
    const int digitCount = d.count;
    const int exponent = d.exponent;

    // How many of the digits lie before the cut.
    const int kept = exponent + 1 + places;
    if (kept >= digitCount)
        return d.whole ? value : roundSignificant15(value);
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

double amountAt(double quantity, double price)
{
    return roundCents(quantity * price);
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
