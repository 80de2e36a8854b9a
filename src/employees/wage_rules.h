#pragma once

// How a wage is figured: the rules the single wage slip, the batch wage
// sheet and the wage settlement all pay by. A window proposes with them and
// a store stores what they give, so that one person's pay reads the same in
// every window that shows it.

#include "common/fund_ledger.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace employees {

// 员工表.工资类型: what the base wage 基本工资 is paid per.
inline const QString kDailyWage = QStringLiteral("日工资");
inline const QString kMonthlyWage = QStringLiteral("月工资");
inline const QString kYearlyWage = QStringLiteral("年工资");

// Only a daily wage is multiplied by the days worked.
bool paidByTheDay(const QString& wageType);
// A wage the rules pay for the days worked (by the day, the month or the
// year): without a day it pays nothing. Any other (计件) is paid as typed.
bool paidForDays(const QString& wageType);

// What a pay month of his at a site leaves to pay: the days of it no
// settlement has settled, priced by his wage type as a sheet line and a
// settlement price them, against what the month's wage rows dated after
// his last settlement (slips and sheet lines not rejected) paid for them.
// The one figure a slip, a sheet line and the cap of a month a settlement
// took part of all go by; his pay account reads it (monthPay).
struct MonthPay {
    QString wageType;
    // What the open days are paid at: the 基本工资 the settlement dated
    // inside the month priced its days at (the wage in force that month as
    // the program knows it), else his wage now.
    double rate = 0;
    bool settledInside = false;   // a settlement dated inside the month took the days before it
    double days = 0;        // his attendance of the month after the day he is settled to
    double paidDays = 0;    // 天数 the month's rows dated after that day paid
    double paid = 0;        // what they paid towards his wage (drawn and withheld, less bonus, plus deductions)
    QStringList paidBy = {};   // their 工资编号, each once, in the order they paid

    // The days no row has paid yet; never below nothing, and no more than
    // what the month leaves to pay buys at a day's price (the day's wage,
    // or ÷ 30, ÷ 365): a slip pays by money and may keep no days.
    double daysLeft() const;
    // What the open days earn: a daily wage per day, a monthly wage ÷ 30
    // and a yearly wage ÷ 365 per day, rounded as a settlement rounds it;
    // without a day nothing. None for a wage the rules do not figure.
    std::optional<double> earns() const;
    // What they earn less what was paid for them, never below nothing.
    std::optional<double> payLeft() const;
    // Days attended, and every one of them paid.
    bool paidInFull() const;
};

// What one slip pays before it is typed over.
struct PayFigures {
    QString wageType;        // of the employee chosen last; may be empty
    double days = 0;         // 天数
    double baseWage = 0;     // 基本工资
    double bonus = 0;        // 奖金
    double repayment = 0;    // 借款归还: withheld against what he owes
    double deductions = 0;   // 扣款
    // The pay month as his account has it, where the month is chosen.
    std::optional<MonthPay> month = {};
};

// What a slip proposes: the base wage times the days on it for a daily
// wage; for a monthly or yearly wage what the month leaves to pay after
// what paid it, its days priced at the base wage on the slip; the base
// wage once for a wage the rules do not figure; plus the bonus, less the
// repayment and the deductions. Nothing to propose for a wage paid by
// the days without a day on the slip or attended, or with every day paid:
// no pay is owed for days no one recorded. In doubles, left to right,
// kept in cents as every amount of money; negative when the deductions
// exceed the pay.
std::optional<double> proposedSlipPay(const PayFigures& figures);

// One line of a batch wage sheet: what its figures pay.
struct SheetLineFigures {
    QString wageType;        // 工资类型
    double baseWage = 0;     // 基本工资: per day, per month or per year
    double days = 0;         // 出勤天数: attendance and overtime
    double repayment = 0;    // 欠款归还
    double bonus = 0;        // 奖金
    double deductions = 0;   // 扣款
};

// The one pay of a sheet line, whether the line was just filled or a figure
// was typed over: the gross for the days by its wage type (a daily wage
// unrounded; a monthly wage ÷ 30 and a yearly wage ÷ 365 per day, the
// gross rounded to whole yuan, halves to even), then − 欠款归还 + 奖金 −
// 扣款, in doubles, the pay kept in cents. Nothing for a wage type the
// rules do not know: such a line is paid what is typed.
std::optional<double> sheetLinePay(const SheetLineFigures& figures);

// What a final wage settlement owes before what was drawn: by its wage
// type, base wage × days − debt for a daily wage, in cents; base ÷ 30 (a monthly
// wage) or ÷ 365 (a yearly wage) × days − debt, rounded as a whole to
// yuan, halves to even. Nothing for a wage type the rules do not know: such
// a settlement is owed what is typed.
std::optional<double> settlementPayable(const QString& wageType, double baseWage, double days, double debt);

// What pay withholds of what he owes, a settlement and a sheet line alike:
// all of it where what the pay leaves (after what it gave already) covers
// it, else what it covers, the rest staying his debt for later; what the
// company owes him (below nothing) stays as it is. Nothing to go by (a
// wage type the rules do not know): what he owes, whole.
double withheldOfOwed(double owed, const std::optional<double>& payLeft);

// A month that pay can be for: a four-digit year and a month of 1 to 12.
bool isPayYear(int year);
bool isPayMonth(int month);

// What the wage windows offer: the payment ways (cash first: it goes
// through no bank), the years from 2007 to next year, the months 1 to 12.
inline const QStringList& kWagePaymentWays = common::kPaymentWays;
QStringList wagePayYears(int thisYear);
QStringList wagePayMonths();

// A figure typed on a slip or a sheet line: empty reads 0, anything else
// must be a number as a whole ("12元" is none).
std::optional<double> typedWageFigure(const QString& text);
// The same as stored: a figure that is no number reads 0, to 15
// significant digits. Days and the base wage (a rate per day, month or
// year) keep that precision.
double wageFigure(const QString& text);
// An amount of money typed there (what is paid, withheld, given as bonus
// or deducted) as stored: as wageFigure, in cents.
double wageAmount(const QString& text);

} // namespace employees
