#include "employees/wage_rules.h"

#include "common/number_format.h"
#include "common/rounding.h"

#include <algorithm>
#include <cmath>

namespace employees {

bool paidByTheDay(const QString& wageType)
{
    return wageType.trimmed() == kDailyWage;
}

bool paidForDays(const QString& wageType)
{
    const QString type = wageType.trimmed();
    return type == kDailyWage || type == kMonthlyWage || type == kYearlyWage;
}

namespace {

// The days a monthly (30) or yearly (365) wage is the price of, 1 for a
// daily wage; 0 for any other wage.
double daysPricedBy(const QString& type)
{
    return type == kDailyWage ? 1 : type == kMonthlyWage ? 30 : type == kYearlyWage ? 365 : 0;
}

} // namespace

double MonthPay::daysLeft() const
{
    const double unpaid = std::max(0.0, common::roundSignificant15(days - paidDays));
    const double daysPriced = daysPricedBy(wageType.trimmed());
    const std::optional<double> left = payLeft();
    // Nothing paid leaves every day: a price rounded to the yuan buys
    // back no whole day.
    if (daysPriced == 0 || !left || rate <= 0 || common::centsOf(paid) <= 0)
        return unpaid;
    // What the rows paid is money, and the days it leaves are those the
    // rest buys.
    return std::min(unpaid, common::roundSignificant15(*left / (rate / daysPriced)));
}

std::optional<double> MonthPay::earns() const
{
    return settlementPayable(wageType, rate, days, 0);
}

std::optional<double> MonthPay::payLeft() const
{
    const std::optional<double> earned = earns();
    if (!earned)
        return std::nullopt;
    return std::max(0.0, common::roundCents(*earned - paid));
}

bool MonthPay::paidInFull() const
{
    return days > 0 && daysLeft() == 0;
}

std::optional<double> proposedSlipPay(const PayFigures& f)
{
    std::optional<double> gross;
    if (!paidForDays(f.wageType)) {
        gross = f.baseWage;
    } else if (paidByTheDay(f.wageType)) {
        if (f.days != 0)
            gross = f.baseWage * f.days;
    } else if (f.month && f.month->days > 0) {
        // The base wage as the field holds it prices the month's days.
        MonthPay month = *f.month;
        month.rate = f.baseWage;
        if (!month.paidInFull())
            gross = month.payLeft();
    }
    if (!gross)
        return std::nullopt;
    return common::roundCents(*gross + f.bonus - f.repayment - f.deductions);
}

namespace {

// Halves to the even neighbour, on the value's 15-digit form: 100 ÷ 30 × 22.5
// is 2250 as the user reckons it, whatever its binary neighbour.
double wholeYuan(double value)
{
    return std::nearbyint(common::roundSignificant15(value));
}

} // namespace

std::optional<double> sheetLinePay(const SheetLineFigures& f)
{
    const QString type = f.wageType.trimmed();
    double gross = 0;
    if (type == kDailyWage)
        gross = f.baseWage * f.days;
    else if (const double daysPriced = daysPricedBy(type); daysPriced > 0)
        gross = wholeYuan(f.baseWage / daysPriced * f.days);
    else
        return std::nullopt;
    return common::roundCents(gross - f.repayment + f.bonus - f.deductions);
}

std::optional<double> settlementPayable(const QString& wageType, double baseWage, double days, double debt)
{
    const QString type = wageType.trimmed();
    if (type == kDailyWage)
        return common::roundCents(baseWage * days - debt);
    if (const double daysPriced = daysPricedBy(type); daysPriced > 0)
        return wholeYuan(baseWage / daysPriced * days - debt);
    return std::nullopt;
}

double withheldOfOwed(double owed, const std::optional<double>& payLeft)
{
    if (!payLeft)
        return owed;
    return std::min(owed, std::max(0.0, common::roundCents(*payLeft)));
}

bool isPayYear(int year)
{
    return year >= 1000 && year <= 9999;
}

bool isPayMonth(int month)
{
    return month >= 1 && month <= 12;
}

QStringList wagePayYears(int thisYear)
{
    QStringList years;
    for (int year = 2007; year <= thisYear + 1; ++year)
        years << QString::number(year);
    return years;
}

QStringList wagePayMonths()
{
    QStringList months;
    for (int month = 1; month <= 12; ++month)
        months << QString::number(month);
    return months;
}

std::optional<double> typedWageFigure(const QString& text)
{
    if (text.trimmed().isEmpty())
        return 0.0;
    return common::typedNumber(text, true);
}

double wageFigure(const QString& text)
{
    return common::roundSignificant15(typedWageFigure(text).value_or(0));
}

double wageAmount(const QString& text)
{
    return common::roundCents(typedWageFigure(text).value_or(0));
}

} // namespace employees
