#include "employees/wage_rules.h"

#include "common/chinese_amount.h"
#include "common/number_format.h"
#include "common/rounding.h"

namespace employees {

bool paidByTheDay(const QString& wageType)
{
    return wageType.trimmed() == kDailyWage;
}

double proposedSlipPay(const PayFigures& f)
{
    const double gross = f.days != 0 && paidByTheDay(f.wageType) ? f.baseWage * f.days : f.baseWage;
    return common::roundSignificant15(gross + f.bonus - f.repayment - f.deductions);
}

QString wageCapitals(double amount)
{
    return common::chineseCapitals(common::plainNumber(common::roundSignificant15(amount))).text
           + QStringLiteral("元整");
}

bool isPayYear(int year)
{
    return year >= 1000 && year <= 9999;
}

bool isPayMonth(int month)
{
    return month >= 1 && month <= 12;
}

} // namespace employees
