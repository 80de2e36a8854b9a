/*
 * Compares a line's amount with quantity × price and proposes that amount for an entry box.
 * amountProblem acts on the verdict of amountAgrees and works out the product again only to print
 * it, while proposedAmountText starts from typed texts.
 */
#include "common/line_amounts.h"

#include "common/number_format.h"
#include "common/rounding.h"

#include <cmath>

namespace common {

bool amountAgrees(double quantity, double price, double amount, int places)
{
    const double product = roundSignificant15(quantity * price);
    if (!std::isfinite(product) || !std::isfinite(amount))
        return false;
    // A unit of the 15th digit: where the product's rounding to 15 digits
    // may part from the same figure typed.
    const double noise = 1e-14 * std::max({1.0, std::fabs(product), std::fabs(amount)});
    // The tolerance grows with the larger figure and never falls below 1e-14, so it absorbs binary
    // noise but not a typed difference.
    const auto same = [noise](double a, double b) { return std::fabs(a - b) <= noise; };
    if (same(amount, product))
        return true;
    // Both halves are needed: for 4 × 3.456, 13.82 equals its own rounding and the rounded
    // product, while 13.8237 already fails the first.
    return same(amount, roundDecimals(amount, places)) && same(amount, roundDecimals(product, places));
}

std::optional<Refusal> amountProblem(double quantity, double price, double amount, const QString& field, int line,
                                     const QString& caption, int places)
{
    if (amountAgrees(quantity, price, amount, places))
        return std::nullopt;
    const QString at = line > 0 ? QStringLiteral("第%1行").arg(line) : QString();
    const QString product = plainNumber(roundSignificant15(quantity * price));
    return Refusal{at + caption + QStringLiteral("与数量×单价（%1）不符，请检查！").arg(product),
                   line > 0 ? QStringLiteral("lines") : field, line, true};
}

std::optional<QString> proposedAmountText(const QString& quantity, const QString& price)
{
    const std::optional<double> q = typedNumber(quantity);
    const std::optional<double> p = typedNumber(price);
    if (!q || !p || !std::isfinite(*q * *p))
        return std::nullopt;
    return plainNumber(amountAt(*q, *p));
}

} // namespace common
