#pragma once

// The cash journal of a site and the bank journal of an account: read-only
// views over the fund-flow ledger. A book starts from its opening base
// (期初金额表 of the site, 帐户余额 of the account) plus every row before
// the period; each balance is rounded to cents at every step, as the
// clerks' paper books are. Periods are half-open: from their first day to
// the first day of the next month (or year), so December ends on 1 January.
// Each table is one statement over the rows in date order, never one per
// day or per month.

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace platform { class Db; }

namespace finance {

enum class BookKind { Cash, Bank };

// The cash book of a site or the bank book of an account.
struct Book {
    BookKind kind = BookKind::Cash;
    QString subject;   // 工地名称 or 银行帐号
};

struct Period {
    QDate start;
    QDate end;         // excluded
};

// The year, or one month of it.
Period journalPeriod(int year, std::optional<int> month);
Period monthPeriod(const QDate& anyDayOfMonth);

struct JournalLine {
    int number = 0;
    QDate day = {};     // day rows and movements
    int month = 0;      // month rows
    QString memo = {};  // movements: 摘要
    double moneyIn = 0;
    double moneyOut = 0;
    double balance = 0;
    QString document = {};   // movements: 单据编号
};

struct MonthTable {
    double opening = 0;               // the balance before the period
    std::vector<JournalLine> months;  // month rows; a single month is listed even without movement
};

struct DayTable {
    std::vector<JournalLine> days;
    double totalIn = 0;
    double totalOut = 0;
    bool hasTotals = true;            // the bank book shows no totals for a month without days
};

struct MovementTable {
    std::vector<JournalLine> movements;
    double totalIn = 0;
    double totalOut = 0;
};

class Journal {
public:
    explicit Journal(platform::Db& db) : db_(db) {}

    // What the book starts from before its first row; 0 without a row.
    double openingBase(const Book& book);
    // The opening base plus everything before `day`.
    double balanceBefore(const Book& book, const QDate& day);

    MonthTable monthTable(const Book& book, int year, std::optional<int> month);
    DayTable dayTable(const Book& book, const Period& month, double balanceBefore);
    MovementTable movements(const Book& book, const QDate& day, double balanceBefore);

private:
    platform::Db& db_;
};

// A balance step: rounded to cents as the books show it.
double nextBalance(double balance, double moneyIn, double moneyOut);

} // namespace finance
