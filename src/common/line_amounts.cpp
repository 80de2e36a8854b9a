#include "common/line_amounts.h"

#include "common/rounding.h"

#include <cmath>

namespace common {

bool amountAgrees(double quantity, double price, double amount, int places)
{
    const double product = roundSignificant15(quantity * price);
    if (!std::isfinite(product) || !std::isfinite(amount))
        return false;
    // Half a unit of the last shown decimal, widened by the binary noise of
    // the two figures themselves.
    const double half = 0.5 * std::pow(10.0, -places);
    const double noise = 1e-12 * std::max({1.0, std::fabs(product), std::fabs(amount)});
    return std::fabs(amount - product) <= half + noise;
}

std::optional<Refusal> amountProblem(double quantity, double price, double amount, const QString& field, int line,
                                     int places)
{
    if (amountAgrees(quantity, price, amount, places))
        return std::nullopt;
    const QString at = line > 0 ? QStringLiteral("第%1行").arg(line) : QString();
    return Refusal{at + QStringLiteral("金额与数量乘以单价不符，请检查！"), line > 0 ? QStringLiteral("lines") : field, line,
                   true};
}

} // namespace common
