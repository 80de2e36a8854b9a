/*
 * Works out what is owed for rented materials and writes the finished rows to the user's work
 * table. Typed dates are checked first, the discount period is cut to the settlement period, and
 * the lines are read once, merged, then priced and added up in totalled(), which the detail and
 * the summary share. The work table is dropped after the dates are accepted and lines were found,
 * so a refusal leaves the previous one in place.
 */
#include "rentals/rent_settlement.h"

#include "common/catalogue_lookups.h"
#include "common/document_lines.h"
#include "common/number_format.h"
#include "common/rounding.h"
#include "common/session.h"
#include "common/work_table.h"
#include "platform/db/db.h"
#include "rentals/rental_note_store.h"
#include "common/text_checks.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace rentals {

using common::Refusal;
using platform::Db;
using platform::Rows;
using platform::textOf;

namespace {

// The position here is the index into Settlement::items, and totalled() rounds the last entry to a
// whole number through items.back(). A name added at the end would take over that rounding.
const QStringList kItemNames = {QStringLiteral("钢管"), QStringLiteral("十字扣件"), QStringLiteral("对接扣件"),
                                QStringLiteral("转向扣件")};

bool charged(const RentLine& line)
{
    return line.kind == kRentIn || line.kind == kGiveBack;
}

// Days from the line's date to the end, less what the discount window
// covers of them; a line of another kind keeps the days it had. The
// amount is money: held to the fen, as the reports print it.
void chargeLine(RentLine& line, const QDate& end, const std::optional<DiscountWindow>& window)
{
    // Take a window of 10 to 20 January (10 days) and a settlement end of 31 January. A line of 1
    // January has 30 days and loses min(10, 19) = 10, leaving 20; one of 15 January has 16 and
    // loses min(10, 5) = 5, leaving 11.
    if (charged(line)) {
        double discount = 0;
        if (window)
            discount = std::min<double>(window->days, line.date.daysTo(window->end));
        // A line dated after the window's end gives a negative discount; without the floor at 0
        // the subtraction would add days to it.
        line.days = double(line.date.daysTo(end)) - std::max(discount, 0.0);
    }
    // Recomputed for every line, replacing the stored amount; a line of another kind is priced
    // with the days it came in with.
    line.amount = common::roundCents(line.total * line.dailyRent * line.days);
}

// Takes the lines by value because pricing overwrites their days and amounts. The amount due adds
// line amounts that are already rounded, so it agrees with the printed rows: 16.50 taken in and
// 5.25 given back leave 11.25.
Settlement totalled(std::vector<RentLine> lines, const QDate& end, const std::optional<DiscountWindow>& window)
{
    Settlement s;
    double rentedIn = 0;
    double returned = 0;
    for (const QString& name : kItemNames)
        s.items.push_back({name});
    for (RentLine& line : lines) {
        chargeLine(line, end, window);
        if (line.kind == kRentIn)
            rentedIn += line.amount;
        else if (line.kind == kGiveBack)
            returned += line.amount;
        // A material outside the list gets no quantity total, but its amount is already in the
        // sums above. The name is trimmed here because rentLines() trims the kind and leaves the
        // name as stored.
        const qsizetype item = kItemNames.indexOf(platform::trimmedText(line.name));
        if (item < 0)
            continue;
        ItemTotal& total = s.items[size_t(item)];
        if (line.kind == kRentIn)
            total.rentedIn = common::roundSignificant15(total.rentedIn + line.total);
        else if (line.kind == kGiveBack)
            total.returned = common::roundSignificant15(total.returned + line.total);
    }
    for (ItemTotal& total : s.items)
        total.difference = common::roundSignificant15(total.rentedIn - total.returned);
    // The couplers that turn are counted whole on the print; nearbyint
    // rounds halves to the even neighbour.
    s.items.back().difference = std::nearbyint(s.items.back().difference);
    s.amount = common::roundCents(rentedIn - returned);
    s.lines = std::move(lines);
    return s;
}

std::optional<Refusal> settlementRefusal(const QString& message, const char* field)
{
    return Refusal{message, QString::fromUtf8(field), 0, false};
}

// An empty text is no date; a text that reads as none is refused naming it.
std::optional<Refusal> readSettlementDate(const QString& text, const char* caption, const char* field, QDate* date)
{
    *date = {};
    if (common::isBlank(text))
        return std::nullopt;
    const std::optional<QDate> read = common::recognisedDate(platform::trimmedText(text));
    if (!read)
        return settlementRefusal(QString::fromUtf8(caption) + QStringLiteral("格式输入不正确，正确格式\r\n应为( ####-##-##)。"),
                      field);
    *date = *read;
    return std::nullopt;
}

// The order is a contract with workRows(), which fills values by position, and with
// summaryColumns(), which renames the fourth column by index.
const QList<common::WorkColumn>& detailColumns()
{
    using T = common::WorkColumnType;
    static const QList<common::WorkColumn> columns = {
        {QStringLiteral("日期"), T::Date},    {QStringLiteral("业务类型"), T::Text, 4},
        {QStringLiteral("品名"), T::Text, 80}, {QStringLiteral("总量"), T::Double},
        {QStringLiteral("日租金"), T::Double}, {QStringLiteral("天数"), T::Double},
        {QStringLiteral("总额"), T::Double}};
    return columns;
}

QList<common::WorkColumn> summaryColumns()
{
    QList<common::WorkColumn> columns = detailColumns();
    columns[3].name = QStringLiteral("zl");
    return columns;
}

std::vector<QVariantList> workRows(const Settlement& s)
{
    std::vector<QVariantList> rows;
    for (const RentLine& line : s.lines)
        rows.push_back({common::dateValue(line.date), line.kind, line.name, line.total, line.dailyRent, line.days,
                        line.amount});
    return rows;
}

} // namespace

// For a settlement of 1 to 31 March, a discount from 20 February to 10 March becomes 1 to 10
// March, 9 days, as daysTo() counts one end only. An overlap of a single day yields a window of 0
// days, which takes nothing off.
std::optional<DiscountWindow> discountWindow(const QDate& settleStart, const QDate& settleEnd,
                                             const QDate& discountStart, const QDate& discountEnd)
{
    if (!discountStart.isValid() || !discountEnd.isValid() || !settleEnd.isValid())
        return std::nullopt;
    const QDate start = settleStart.isValid() ? std::max(discountStart, settleStart) : discountStart;
    const QDate end = std::min(discountEnd, settleEnd);
    if (start > end)
        return std::nullopt;
    return DiscountWindow{start, end, int(start.daysTo(end))};
}

// With a start, two passes split the lines: those up to and including it are merged, later ones
// are copied singly. The two comparisons must stay complementary, or a line dated on the start
// would be counted twice or lost.
Settlement settle(const std::vector<RentLine>& read, const QDate& settleStart, const QDate& settleEnd,
                  const std::optional<DiscountWindow>& window)
{
    std::vector<RentLine> lines;
    if (settleStart.isValid()) {
        // What was out with the lessor on the start day is charged (or
        // credited) for the whole period: one line per kind, material and
        // daily rent, in the order first met.
        std::map<std::tuple<QString, QString, double>, size_t> carried;
        for (const RentLine& line : read) {
            if (line.date > settleStart)
                continue;
            const auto key = std::make_tuple(line.kind, line.name, line.dailyRent);
            // The map holds an index, not a pointer, because push_back may move the lines.
            // lines.size() is the slot a new line will take, so the push must follow before
            // anything else is added.
            const auto [at, isNew] = carried.try_emplace(key, lines.size());
            // The total starts at 0 because the first line is added below like the rest. 100 and
            // 50 taken in before a 10 January start at 0.02 become one line of 150, which to 30
            // January costs 150 × 0.02 × 20 = 60. Days of 0 leave a carried line of another kind
            // without an amount.
            if (isNew)
                lines.push_back({settleStart, line.kind, line.name, 0, line.dailyRent, 0, 0});
            RentLine& sum = lines[at->second];
            sum.total = common::roundSignificant15(sum.total + line.total);
        }
    }
    for (const RentLine& line : read)
        if ((!settleStart.isValid() || line.date > settleStart) && line.date <= settleEnd)
            lines.push_back(line);
    return totalled(std::move(lines), settleEnd, window);
}

Settlement settleSummary(const std::vector<RentLine>& read, const QDate& settleEnd,
                         const std::optional<DiscountWindow>& window)
{
    std::vector<RentLine> lines;
    std::map<std::tuple<QDate, QString, QString, double, double, double>, size_t> groups;
    for (const RentLine& line : read) {
        if (line.date > settleEnd)
            continue;
        // The key uses days and amount as stored, before totalled() replaces them. Lines that
        // differ only there stay separate rows, even when their charged days come out the same.
        const auto key = std::make_tuple(line.date, line.kind, line.name, line.dailyRent, line.days, line.amount);
        const auto [at, isNew] = groups.try_emplace(key, lines.size());
        if (isNew) {
            RentLine group = line;
            group.total = 0;
            lines.push_back(group);
        }
        RentLine& sum = lines[at->second];
        sum.total = common::roundSignificant15(sum.total + line.total);
    }
    Settlement s = totalled(std::move(lines), settleEnd, window);
    // The summary carries no material totals: items is empty here, unlike after settle(), so a
    // caller must not index it.
    s.items.clear();
    return s;
}

// Checks presence, then format, then order, and stops at the first problem. The comparisons at the
// end rely on this: by then the end is valid and the discount dates are both set or both absent.
// After a refusal, dates may be partly filled.
std::optional<Refusal> settlementDatesProblem(const SettlementRequest& r, SettlementDates* dates)
{
    const bool hasDiscountStart = !common::isBlank(r.discountStart);
    const bool hasDiscountEnd = !common::isBlank(r.discountEnd);
    if (hasDiscountEnd && !hasDiscountStart)
        return settlementRefusal(QStringLiteral("优惠的开始日期不能为空，请选择或输入优惠的开始日期,格式为：yyyy-mm-dd"),
                      "discountStart");
    if (hasDiscountStart && !hasDiscountEnd)
        return settlementRefusal(QStringLiteral("优惠的结束日期不能为空，请选择或输入优惠的结束日期,格式为：yyyy-mm-dd"),
                      "discountEnd");
    // Every charged day counts to the settlement end: without one there
    // is nothing to count to.
    if (common::isBlank(r.end))
        return settlementRefusal(QStringLiteral("结算日期不能为空，请选择或输入结算日期,格式为：yyyy-mm-dd"), "end");
    if (auto problem = readSettlementDate(r.start, "开始日期", "start", &dates->start))
        return problem;
    if (auto problem = readSettlementDate(r.end, "结算日期", "end", &dates->end))
        return problem;
    if (auto problem = readSettlementDate(r.discountStart, "优惠开始日期", "discountStart", &dates->discountStart))
        return problem;
    if (auto problem = readSettlementDate(r.discountEnd, "优惠结束日期", "discountEnd", &dates->discountEnd))
        return problem;
    // Equal dates pass: every line is then carried to the start with 0 days, and nothing is due.
    if (dates->start.isValid() && dates->end < dates->start)
        return settlementRefusal(QStringLiteral("结算时间段中：开始日期不能大于结束日期，请检查！"), "start");
    if (dates->discountStart.isValid() && dates->discountEnd < dates->discountStart)
        return settlementRefusal(QStringLiteral("优惠时间段中：开始日期不能大于结束日期，请检查！"), "discountStart");
    return std::nullopt;
}

RentSettlementStore::RentSettlementStore(Db& db, const common::Session& session)
    : db_(db)
    , session_(session)
{
}

std::vector<RentLine> RentSettlementStore::rentLines(const QString& lessor, const QString& site, const QDate& end)
{
    // The user's sites always bound the lines, a chosen site narrows them.
    const common::SqlFragment scope = session_.siteScope();
    // The scope's condition stands first after WHERE, so its parameters are bound first, then the
    // date, then the optional filters in the order they are appended.
    QString sql = QStringLiteral("SELECT 日期, 业务类型, 品名, 总量, 日租金, 天数, 总额 FROM 租赁明细表 WHERE") + scope.sql +
                  QStringLiteral(" AND 日期 < ?");
    QVariantList params = scope.params;
    params << end.addDays(1);
    if (!common::isBlank(lessor)) {
        sql += QStringLiteral(" AND 姓名 = ?");
        params << platform::trimmedText(lessor);
    }
    if (!common::isBlank(site)) {
        sql += QStringLiteral(" AND 工地名称 = ?");
        params << platform::trimmedText(site);
    }
    // 行ID settles the order within one day, and with it the order in which merged lines are first
    // met.
    const Rows rows = db_.query(sql + QStringLiteral(" ORDER BY 日期, 行ID"), params);
    std::vector<RentLine> lines;
    for (int i = 0; i < rows.size(); ++i)
        lines.push_back({common::readDate(rows.at(i, 0)), platform::trimmedText(textOf(rows.at(i, 1))),
                         textOf(rows.at(i, 2)), rows.at(i, 3).toDouble(), rows.at(i, 4).toDouble(),
                         rows.at(i, 5).toDouble(), rows.at(i, 6).toDouble()});
    return lines;
}

std::optional<Refusal> RentSettlementStore::settleIntoWorkTable(const SettlementRequest& request, Settlement* result)
{
    SettlementDates dates;
    if (auto problem = settlementDatesProblem(request, &dates))
        return problem;
    const std::optional<DiscountWindow> window =
        discountWindow(dates.start, dates.end, dates.discountStart, dates.discountEnd);
    *result = settle(rentLines(request.lessor, request.site, dates.end), dates.start, dates.end, window);
    if (result->lines.empty())
        return Refusal{kNothingFound, {}, 0, false};
    common::WorkTable table(db_, session_);
    table.drop();
    table.createWithColumns(detailColumns(), QStringLiteral("ID"));
    table.insertRows(detailColumns(), workRows(*result));
    return std::nullopt;
}

std::optional<Refusal> RentSettlementStore::summaryIntoWorkTable(const SettlementRequest& request, Settlement* result)
{
    // The start is cleared before the check, so even an unreadable one causes no refusal, and the
    // discount window stays open at the front.
    SettlementRequest withoutStart = request;
    withoutStart.start.clear();
    SettlementDates dates;
    if (auto problem = settlementDatesProblem(withoutStart, &dates))
        return problem;
    const std::optional<DiscountWindow> window = discountWindow({}, dates.end, dates.discountStart, dates.discountEnd);
    *result = settleSummary(rentLines(request.lessor, request.site, dates.end), dates.end, window);
    if (result->lines.empty())
        return Refusal{kNothingFound, {}, 0, false};
    common::WorkTable table(db_, session_);
    table.drop();
    table.createWithColumns(summaryColumns(), QString());
    table.insertRows(summaryColumns(), workRows(*result));
    return std::nullopt;
}

QStringList RentSettlementStore::lessors()
{
    // The pattern takes a 类别 of five characters with 1 in the fourth place.
    return db_.query(QStringLiteral("SELECT 供应商名称 FROM 原材料供应商 WHERE 类别 LIKE '___1_' ORDER BY 编号")).texts();
}

QStringList RentSettlementStore::sites()
{
    return common::userSites(db_, session_);
}

} // namespace rentals
