#pragma once

// Rent settlement of rented materials: what the company owes a lessor (or
// every lessor) for a site (or every site of the user's) up to a settlement
// end, optionally from a settlement start, less a rent-free discount period.
//
// Every rent-in line (租) is charged from its date to the settlement end,
// every return line (还) credited from its date to the end at the same daily
// rent; the amount due is the rent-in sum minus the return sum. With a
// settlement start, the lines up to and including the start are carried
// over as one line per kind, material and daily rent, dated the start.
//
// The computation is plain C++ over the lines read once (rentLines); the
// reports write its finished rows into the user's work table.

#include "common/outcome.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace common { class Session; }
namespace platform { class Db; }

namespace rentals {

// One line as the settlement counts it.
struct RentLine {
    QDate date;             // 日期
    QString kind;           // 业务类型
    QString name;           // 品名
    double total = 0;       // 总量 (the summary: the group's summed 总量)
    double dailyRent = 0;   // 日租金
    double days = 0;        // 天数: charged days (a line of another kind keeps its stored value)
    double amount = 0;      // 总额 = 总量 × 日租金 × 天数, to the fen
};

// The part of the discount period that lies in the settlement period. A
// line loses the smaller of its days and the days from its date to `end`.
struct DiscountWindow {
    QDate start;
    QDate end;
    int days = 0;
};

// The discount period cut to the settlement period (no start: open at the
// front). Nothing when the two do not meet or no discount period is given.
std::optional<DiscountWindow> discountWindow(const QDate& settleStart, const QDate& settleEnd,
                                             const QDate& discountStart, const QDate& discountEnd);

// Quantities of one of the four materials that get totals of their own.
struct ItemTotal {
    QString name;
    double rentedIn = 0;
    double returned = 0;
    double difference = 0;   // 转向扣件: a whole number, halves to even
};

struct Settlement {
    std::vector<RentLine> lines;   // in the order read, carry-over first
    double amount = 0;             // rent-in 总额 minus return 总额 (jsje), to the fen
    std::vector<ItemTotal> items;  // 钢管, 十字扣件, 对接扣件, 转向扣件, always all four
};

// The lines dated up to the settlement end, as read; with a start, those up
// to and including it are merged into carry-over lines dated the start.
// Then days and amounts.
Settlement settle(const std::vector<RentLine>& read, const QDate& settleStart, const QDate& settleEnd,
                  const std::optional<DiscountWindow>& window);

// The summary: lines of one date, kind, material, daily rent and stored
// days and amount merged (总量 summed), then days and amounts.
Settlement settleSummary(const std::vector<RentLine>& read, const QDate& settleEnd,
                         const std::optional<DiscountWindow>& window);

// What the settlement windows enter; dates as typed.
struct SettlementRequest {
    QString lessor;          // empty: every lessor
    QString site;            // empty: every site of the user's
    QString start;           // settlement start; may be empty
    QString end;             // settlement end; required
    QString discountStart;   // both or neither
    QString discountEnd;
};

// The request as dates, or the refusal naming the field at fault
// ("start", "end", "discountStart", "discountEnd").
struct SettlementDates {
    QDate start, end, discountStart, discountEnd;
};
std::optional<common::Refusal> settlementDatesProblem(const SettlementRequest& request, SettlementDates* dates);

class RentSettlementStore {
public:
    RentSettlementStore(platform::Db& db, const common::Session& session);

    static inline const QString kNothingFound = QStringLiteral("对不起，没有您要查找的记录！");

    // The lines of the lessor and site (within the user's sites) dated on
    // or before `end`, in one bound read, date order.
    std::vector<RentLine> rentLines(const QString& lessor, const QString& site, const QDate& end);

    // The detail settlement into the user's work table (日期, 业务类型, 品名,
    // 总量, 日租金, 天数, 总额, ID). A refusal (a date, nothing to settle) leaves
    // the work table as it was. Throws DbError.
    std::optional<common::Refusal> settleIntoWorkTable(const SettlementRequest& request, Settlement* result);
    // The summary into the user's work table (日期, 业务类型, 品名, zl, 日租金,
    // 天数, 总额); the request's start is not used.
    std::optional<common::Refusal> summaryIntoWorkTable(const SettlementRequest& request, Settlement* result);

    QStringList lessors();
    QStringList sites();

private:
    platform::Db& db_;
    const common::Session& session_;
};

} // namespace rentals
