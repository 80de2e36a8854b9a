#include "employees/wage_rules.h"

#include "common/number_format.h"
#include "common/rounding.h"
#include "common/text_checks.h"
#include "platform/db/text_ends.h"

#include <algorithm>
#include <cmath>

namespace employees {

bool paidByTheDay(const QString& wageType)
{
    return platform::trimmedText(wageType) == kDailyWage;
}

bool paidForDays(const QString& wageType)
{
    const QString type = platform::trimmedText(wageType);
    return type == kDailyWage || type == kMonthlyWage || type == kYearlyWage;
}

namespace {

// The days a monthly (30) or yearly (365) wage is the price of, 1 for a
// daily wage; 0 for any other wage.
double daysPricedBy(const QString& type)
{
    return type == kDailyWage ? 1 : type == kMonthlyWage ? 30 : type == kYearlyWage ? 365 : 0;
}

// Halves to the even neighbour, on the value's 15-digit form: 100 ÷ 30 × 22.5
// is 2250 as the user reckons it, whatever its binary neighbour.
double wholeYuan(double value)
{
    return std::nearbyint(common::roundSignificant15(value));
}

// What a wage type's days earn, rounded as a settlement rounds it: a day's
// wage to the fen, a month's or a year's as a whole to the yuan.
std::optional<double> roundedPay(const QString& type, double value)
{
    if (type == kDailyWage)
        return common::roundCents(value);
    if (daysPricedBy(type) > 0)
        return wholeYuan(value);
    return std::nullopt;
}

} // namespace

double MonthPay::dayRate() const
{
    const double daysPriced = daysPricedBy(platform::trimmedText(wageType));
    return daysPriced > 0 ? rate / daysPriced : 0.0;
}

double MonthPay::openDays() const
{
    return std::max(0.0, common::roundSignificant15(days - paidDays));
}

double MonthPay::priceOfOpenDays(double open) const
{
    const double own = ownRate > 0 ? std::min(open, ownDays) : 0.0;
    return own * ownRate + (open - own) * dayRate();
}

std::optional<double> MonthPay::earns(double less) const
{
    // Pay for days beyond those attended earns nothing: of what the rows
    // paid, only as many days count as were attended, at their average.
    const double paidAttended = paidDays > days && paidDays > 0 ? paidValue * days / paidDays : paidValue;
    return roundedPay(platform::trimmedText(wageType), paidAttended + priceOfOpenDays(openDays()) - less);
}

std::optional<double> MonthPay::payLeft() const
{
    const std::optional<double> earned = earns();
    if (!earned)
        return std::nullopt;
    return std::max(0.0, common::roundCents(*earned - paid));
}

double MonthPay::daysLeft() const
{
    // A price rounded to the yuan leaves a fraction of a day that no pay
    // buys: once the month is paid to the fen, no day is left.
    const std::optional<double> left = payLeft();
    if (left && common::centsOf(*left) <= 0 && common::centsOf(paid) > 0)
        return 0;
    return openDays();
}

bool MonthPay::paidInFull() const
{
    return days > 0 && daysLeft() == 0;
}

std::optional<DaysPaid> MonthPay::daysPaidBy(double amount) const
{
    const double perDay = dayRate();
    const std::optional<double> left = payLeft();
    if (!left || perDay <= 0)
        return std::nullopt;
    if (common::centsOf(amount) <= 0)
        return DaysPaid{0, perDay};
    const double open = openDays();
    double bought = 0;
    if (common::centsOf(amount) >= common::centsOf(*left)) {
        bought = open + (amount - *left) / perDay;
    } else {
        const double own = ownRate > 0 ? std::min(open, ownDays) : 0.0;
        const double ownValue = own * ownRate;
        bought = amount <= ownValue ? amount / ownRate : own + (amount - ownValue) / perDay;
    }
    bought = common::roundSignificant15(std::max(0.0, bought));
    if (bought <= 0)
        return DaysPaid{0, perDay};
    return DaysPaid{bought, common::roundSignificant15(amount / bought)};
}

DaysPaid MonthPay::openDaysPaid() const
{
    const double open = openDays();
    if (open <= 0 || daysPricedBy(platform::trimmedText(wageType)) == 0)
        return {open, std::nullopt};
    return {open, common::roundSignificant15(priceOfOpenDays(open) / open)};
}

std::optional<SlipProposal> proposedSlipPay(const PayFigures& f)
{
    std::optional<double> gross;
    if (!paidForDays(f.wageType)) {
        gross = f.baseWage;
    } else if (paidByTheDay(f.wageType)) {
        if (f.days != 0)
            gross = f.baseWage * f.days;
    } else if (f.month && f.month->days > 0) {
        // The base wage as the field holds it prices the month's open days
        // (his wage now where it holds none).
        MonthPay month = *f.month;
        if (f.baseWage > 0)
            month.rate = f.baseWage;
        if (!month.paidInFull())
            gross = month.payLeft();
    }
    if (!gross)
        return std::nullopt;
    const double before = common::roundCents(*gross + f.bonus - f.deductions);
    const double repayment = f.repaymentTyped ? f.repayment : withheldOfOwed(common::roundCents(f.repayment), before);
    return SlipProposal{common::roundCents(before - repayment), repayment};
}

std::optional<double> sheetLinePay(const SheetLineFigures& f)
{
    const QString type = platform::trimmedText(f.wageType);
    double gross = 0;
    if (type == kDailyWage)
        gross = f.baseWage * f.days;
    else if (const double daysPriced = daysPricedBy(type); daysPriced > 0)
        gross = wholeYuan(f.baseWage / daysPriced * f.days);
    else
        return std::nullopt;
    return common::roundCents(gross - f.repayment + f.bonus - f.deductions);
}

double towardsWage(double drawn, double withheld, double bonus, double deductions)
{
    return common::roundCents(drawn + withheld - bonus + deductions);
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
    if (common::isBlank(text))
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
