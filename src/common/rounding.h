#pragma once

// The rounding steps of stock and money figures. Quantities, prices and
// amounts are doubles on both backends; they are rounded here, in one place,
// before they are bound, and SQL never rounds (PostgreSQL has no
// round(double, int), and SQLite's round() differs in its halves).
namespace common {

// The decimal digits a reader sees of a magnitude (finite, above zero): at
// most 15 significant, no closing zeros, `exponent` the power of ten of the
// first. Every rounding and plain text of a figure starts from these.
struct SignificantDigits {
    char digits[17];
    int count = 0;
    int exponent = 0;
    // The digits read back as the magnitude itself: it needed no rounding.
    bool whole = false;
};
SignificantDigits significantDigits(double magnitude);

// A computed quantity or amount as it is stored: the shortest decimal text of
// at most 15 significant digits, read back. Binary noise goes (0.1 + 0.2 is
// stored as 0.3); infinities and NaN pass through unchanged for the caller to
// refuse.
double roundSignificant15(double value);

// A value shown through a fixed-decimals mask such as "##0.000": rounded at
// `places` decimals (0 to 15), halves away from zero, on the value's 15-digit
// decimal form, so 1.0005 gives 1.001 although its binary value lies just
// below the half.
double roundDecimals(double value, int places);

// The moving average unit price of a stock row: 3 decimals ("##0.000").
double roundAveragePrice(double value);

// An amount of money as it is kept: in cents, as every screen, journal and
// printout shows it ("##0.00"); 300.456 is 300.46. Quantities and prices
// keep their own precision.
double roundCents(double value);

// What `quantity` is worth at unit price `price`, as money: the product kept
// to the fen (1.111 × 2939.67 is 3265.97). A document line's amount and a
// stock move valued at the row's average both come from here, so the stock
// value moves by just what the line shows.
double amountAt(double quantity, double price);

// The same amount as a whole number of cents, for comparing money: two
// figures that show alike ("##0.00") are equal, whatever binary noise or
// tenth of a fen either carries.
long long centsOf(double value);

} // namespace common
