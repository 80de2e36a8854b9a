/*
 * Prices a stay as units times daily rate times calendar days, with the saved figure taking over
 * once the stay has an exit date.
 */
#include "assets/depreciation.h"

#include "common/rounding.h"

#include <algorithm>

namespace assets {

double closedStayDepreciation(double quantity, double dailyRate, const QDate& entry, const QDate& exit)
{
    if (!entry.isValid() || !exit.isValid())
        return 0;
    return common::roundSignificant15(quantity * dailyRate * double(entry.daysTo(exit)));
}

double stayDepreciation(const StayFigures& stay, const QDate& today)
{
    if (!stay.isOpen())
        return stay.stored;
    if (!stay.entry.isValid())
        return 0;
    // An entry three days ahead gives -3 days, raised to 0.
    const double days = double(std::max<qint64>(0, stay.entry.daysTo(today)));
    return common::roundSignificant15(stay.quantity * stay.dailyRate * days);
}

} // namespace assets
