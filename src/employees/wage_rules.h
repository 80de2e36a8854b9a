#pragma once

// How a wage is figured: the rules the single wage slip, the batch wage
// sheet and the wage settlement all pay by. A window proposes with them and
// a store stores what they give, so that one person's pay reads the same in
// every window that shows it.

#include "common/fund_ledger.h"

#include <QDate>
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

// The days a wage row or a settlement paid and a day's price of them: a
// day's pay is fixed when a document pays it, and no later wage prices it
// again. No rate where the days were bought by no rule (计件, or none).
struct DaysPaid {
    double days = 0;
    std::optional<double> rate = {};
};

// What a pay month of his at a site leaves to pay: the days of it no
// settlement has settled, those the month's wage rows dated after his last
// settlement (slips and sheet lines not rejected) paid at the rates they
// paid them at, the rest at his wage now (his wage type and base wage), as
// a sheet line and a settlement price them. The one figure a slip, a sheet
// line, the fill, the cap of a month a settlement took part of and a
// settlement's own period (its attendance against the wage rows it counts)
// all go by; his pay account reads it (monthPay), a settlement its period.
struct MonthPay {
    QString wageType;       // 工资类型 now
    double rate = 0;        // 基本工资 now: what the days nothing paid are paid at
    bool settledInside = false;   // a settlement dated inside the month took the days before it
    QString settledBy = {};       // that settlement
    QDate settledUntil = {};      // and its day
    double monthDays = 0;   // his attendance of the whole month
    double days = 0;        // his attendance of the month after the day he is settled to
    double paidDays = 0;    // the days the month's rows dated after that day paid
    double paidValue = 0;   // those days at the rates they were paid at
    double paid = 0;        // what they paid towards his wage (drawn and withheld, less bonus, plus deductions)
    QStringList paidBy = {};   // their 工资编号, each once, in the order they paid
    // The writer's own stored row, saved again: the days it paid keep the
    // rate it paid them at (the first of the open days, as many as it paid).
    double ownDays = 0;
    double ownRate = 0;

    // A day's price at his wage now: the day's wage, a month's ÷ 30, a
    // year's ÷ 365; 0 for a wage the rules do not figure.
    double dayRate() const;
    // The days attended that no row has paid.
    double openDays() const;
    // What the first `openDays` of those earn: the writer's own at his
    // rate, the rest at the wage now.
    double priceOfOpenDays(double openDays) const;
    // What the days earn: those paid at their rates (no more of them than
    // were attended: pay for days beyond is no earning) and the open ones
    // as priceOfOpenDays, less `less` (the debt a settlement withholds),
    // rounded as a settlement rounds it (a day's wage to the fen, a month's
    // or year's as a whole to the yuan, halves to even). None for a wage
    // the rules do not figure.
    std::optional<double> earns(double less = 0) const;
    // What they earn less what was paid for them, never below nothing.
    std::optional<double> payLeft() const;
    // The days no row has paid yet; none once nothing is left to pay (the
    // month's rounding to the yuan leaves a fraction of a day no pay buys).
    double daysLeft() const;
    // Days attended, and every one of them paid.
    bool paidInFull() const;
    // The days a payment of `amount` towards his wage pays: the open days
    // in order (the writer's own first, at their rate), all of them once
    // it covers what is left to pay, and what it pays beyond them buys
    // days at the wage now (days not attended: his debt at the next
    // settlement unless he attends them); the rate is what a day of them
    // cost. None for a wage the rules do not figure.
    std::optional<DaysPaid> daysPaidBy(double amount) const;
    // The open days and their price, as a settlement of them pays them.
    DaysPaid openDaysPaid() const;
};

// What one slip pays before it is typed over.
struct PayFigures {
    QString wageType;        // of the employee chosen last; may be empty
    double days = 0;         // 天数
    double baseWage = 0;     // 基本工资
    double bonus = 0;        // 奖金
    double repayment = 0;    // 借款归还: what he owes, or what the clerk typed there
    double deductions = 0;   // 扣款
    // The pay month as his account has it, where the month is chosen.
    std::optional<MonthPay> month = {};
    // 借款归还 typed by the clerk: it stays as typed. Otherwise the slip
    // withholds of what he owes only what its pay covers.
    bool repaymentTyped = false;
};

// What a slip proposes: 付款金额 and the 借款归还 it withholds.
struct SlipProposal {
    double pay = 0;
    double repayment = 0;
};

// What a slip proposes: the base wage times the days on it for a daily
// wage; for a monthly or yearly wage what the month leaves to pay after
// what paid it, its days priced at the base wage on the slip; the base
// wage once for a wage the rules do not figure; plus the bonus, less the
// repayment and the deductions. The repayment proposed is no more than
// the pay leaves (withheldOfOwed): what is left of his debt stays his.
// Nothing to propose for a wage paid by the days without a day on the
// slip or attended, or with every day paid: no pay is owed for days no
// one recorded. In doubles, left to right, kept in cents as every amount
// of money; negative when the deductions (or a repayment typed) exceed
// the pay.
std::optional<SlipProposal> proposedSlipPay(const PayFigures& figures);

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

// What a wage row pays towards his wage, as 应付金额 counts it: drawn and
// withheld, less its bonus, plus its deductions; in cents.
double towardsWage(double drawn, double withheld, double bonus, double deductions);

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
