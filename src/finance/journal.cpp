/*
 * Computes the balances and rows of the cash and bank journals from the ledger 资金流水表. Its ledger
 * queries share one filter and one list of values, which must be used together. `balanceBefore`
 * supplies the starting figure for the month table, while the day and movement tables take theirs
 * from the caller; from there each row's balance is carried forward through `nextBalance`.
 */
#include "finance/journal.h"

#include "common/document_lines.h"
#include "common/fund_ledger.h"
#include "common/rounding.h"
#include "platform/db/db.h"

namespace finance {

using platform::Rows;

namespace {

// The book's rows: the cash rows of a site, or every other row of an account.
QString bookFilter(const Book& book)
{
    // Both forms take the subject first and the way of payment second, matching `bookValues`;
    // callers put this filter first in WHERE and append their dates after those two values. In SQL
    // a row with a NULL 交易方式 passes neither comparison.
    return book.kind == BookKind::Cash ? QStringLiteral("工地名称 = ? AND 交易方式 = ?")
                                       : QStringLiteral("银行帐号 = ? AND 交易方式 <> ?");
}

QVariantList bookValues(const Book& book)
{
    return {platform::trimmedText(book.subject), common::kCashWay};
}

} // namespace

// Without a month the range is the whole year: 2023 gives 1 January 2023 up to, not including, 1
// January 2024. A month must lie in 1 to 12, or both dates come out invalid.
Period journalPeriod(int year, std::optional<int> month)
{
    if (!month)
        return {QDate(year, 1, 1), QDate(year + 1, 1, 1)};
    const QDate start(year, *month, 1);
    return {start, start.addMonths(1)};
}

Period monthPeriod(const QDate& anyDayOfMonth)
{
    return journalPeriod(anyDayOfMonth.year(), anyDayOfMonth.month());
}

// Rounding at each step keeps binary fractions from piling up: 0.1 plus 0.2 is slightly more than
// 0.3 as a double, and is carried on as 0.3.
double nextBalance(double balance, double moneyIn, double moneyOut)
{
    return common::roundDecimals(balance + moneyIn - moneyOut, 2);
}

// Only the first row counts if several match, and the ORDER BY makes that choice stable.
double Journal::openingBase(const Book& book)
{
    const QString sql = book.kind == BookKind::Cash
                            ? QStringLiteral("SELECT 现金余额 FROM 期初金额表 WHERE 工地名称 = ? ORDER BY 行ID")
                            : QStringLiteral("SELECT 帐户余额 FROM 银行帐户 WHERE 帐户 = ? ORDER BY 编号");
    const Rows rows = db_.query(sql, {platform::trimmedText(book.subject)});
    return rows.isEmpty() ? 0 : rows.at(0, 0).toDouble();
}

// The day itself is left out, so its rows are not counted twice when a table starting on that day
// adds them. With a base of 500, 200 in and 50 out before the day, the result is 650.
double Journal::balanceBefore(const Book& book, const QDate& day)
{
    QVariantList values = bookValues(book);
    values << day;
    // An aggregate without GROUP BY returns one row even when nothing matches, so reading row 0
    // needs no check for an empty result.
    const Rows sums = db_.query(QStringLiteral("SELECT SUM(借方金额), SUM(贷方金额) FROM 资金流水表 WHERE %1 AND 日期 < ?")
                                    .arg(bookFilter(book)),
                                values);
    return nextBalance(openingBase(book), sums.at(0, 0).toDouble(), sums.at(0, 1).toDouble());
}

namespace {

struct DaySums {
    QDate day;
    double moneyIn = 0;
    double moneyOut = 0;
};

// Gives one entry for each date that has rows; dates without any are absent. The date order
// matters to callers, which carry a balance along or close months as they go.
std::vector<DaySums> daySums(platform::Db& db, const Book& book, const Period& period)
{
    QVariantList values = bookValues(book);
    values << period.start << period.end;
    const Rows rows = db.query(QStringLiteral("SELECT 日期, SUM(借方金额), SUM(贷方金额) FROM 资金流水表 "
                                              "WHERE %1 AND 日期 >= ? AND 日期 < ? GROUP BY 日期 ORDER BY 日期")
                                   .arg(bookFilter(book)),
                               values);
    std::vector<DaySums> sums;
    sums.reserve(size_t(rows.size()));
    for (int i = 0; i < rows.size(); ++i)
        sums.push_back({common::readDate(rows.at(i, 0)), rows.at(i, 1).toDouble(), rows.at(i, 2).toDouble()});
    return sums;
}

} // namespace

MonthTable Journal::monthTable(const Book& book, int year, std::optional<int> month)
{
    const Period period = journalPeriod(year, month);
    MonthTable table;
    table.opening = balanceBefore(book, period.start);
    const std::vector<DaySums> days = daySums(db_, book, period);
    if (month) {
        // Built before the days are looked at, so a month without movement still gives a line,
        // with the opening balance as its balance.
        JournalLine line{.number = 1, .month = *month};
        for (const DaySums& d : days) {
            line.moneyIn += d.moneyIn;
            line.moneyOut += d.moneyOut;
        }
        line.balance = nextBalance(table.opening, line.moneyIn, line.moneyOut);
        table.months.push_back(line);
        return table;
    }
    // One pass over the days in order, closing a month when the next begins.
    double balance = table.opening;
    // The outer loop has no step of its own: the inner one always takes at least the day it
    // started from, so the pass moves on even when a month is skipped. Comparing the month alone
    // is enough because the period lies within one year.
    for (size_t i = 0; i < days.size();) {
        JournalLine line{0, {}, days[i].day.month()};
        for (; i < days.size() && days[i].day.month() == line.month; ++i) {
            line.moneyIn += days[i].moneyIn;
            line.moneyOut += days[i].moneyOut;
        }
        // A month whose sums are both nothing takes no number.
        if (line.moneyIn == 0 && line.moneyOut == 0)
            continue;
        balance = nextBalance(balance, line.moneyIn, line.moneyOut);
        line.balance = balance;
        // Numbers count the listed rows, not the calendar: movement in January and March only
        // gives 1 and 2.
        line.number = int(table.months.size()) + 1;
        table.months.push_back(line);
    }
    return table;
}

// The caller's `balanceBefore` must be the balance before the first day of the period. From 100, a
// day with 50 in and a day with 30 out show 150 and 120.
DayTable Journal::dayTable(const Book& book, const Period& month, double balanceBefore)
{
    DayTable table;
    double balance = balanceBefore;
    for (const DaySums& d : daySums(db_, book, month)) {
        balance = nextBalance(balance, d.moneyIn, d.moneyOut);
        // Filled by position, so the order of the fields in `JournalLine` matters; month, memo and
        // document stay empty for a day row.
        table.days.push_back({int(table.days.size()) + 1, d.day, 0, {}, d.moneyIn, d.moneyOut, balance, {}});
        if (book.kind == BookKind::Bank) {
            table.totalIn = common::roundDecimals(table.totalIn + d.moneyIn, 2);
            table.totalOut = common::roundDecimals(table.totalOut + d.moneyOut, 2);
        } else {
            table.totalIn += d.moneyIn;
            table.totalOut += d.moneyOut;
        }
    }
    // The cash book keeps its totals, at zero, even for a month without days.
    table.hasTotals = book.kind == BookKind::Cash || !table.days.empty();
    return table;
}

// All rows share one date, so 行ID alone decides their order, and with it the balance shown beside
// each row. `balanceBefore` must exclude the day itself.
MovementTable Journal::movements(const Book& book, const QDate& day, double balanceBefore)
{
    QVariantList values = bookValues(book);
    values << day;
    const Rows rows = db_.query(QStringLiteral("SELECT 摘要, 借方金额, 贷方金额, 单据编号 FROM 资金流水表 "
                                               "WHERE %1 AND 日期 = ? ORDER BY 日期, 行ID")
                                    .arg(bookFilter(book)),
                                values);
    MovementTable table;
    double balance = balanceBefore;
    for (int i = 0; i < rows.size(); ++i) {
        const double in = rows.at(i, 1).toDouble();
        const double out = rows.at(i, 2).toDouble();
        balance = nextBalance(balance, in, out);
        table.movements.push_back({i + 1, day, 0, platform::textOf(rows.at(i, 0)), in, out, balance,
                                   common::shownDocumentNumber(platform::textOf(rows.at(i, 3)))});
        table.totalIn = common::roundDecimals(table.totalIn + in, 2);
        table.totalOut = common::roundDecimals(table.totalOut + out, 2);
    }
    return table;
}

} // namespace finance
