/*
 * Turns the raw figures of a site into cost items and then into the texts of the sheet, the budget
 * comparison and the site table. itemsOf maps the view's columns onto items, operator+= adds sites
 * up, and sheetTexts, itemTexts and siteRow format the result. From then on totals, gross profits,
 * rates and shares are worked out by reading the formatted texts back, so the figures on screen
 * add up as shown. The functions keep no state between calls.
 */
#include "costs/cost_figures.h"

#include "common/number_format.h"
#include "common/rounding.h"

#include <optional>

namespace costs {

namespace {

const QString kTwoDecimals = QStringLiteral("###0.00");
const QString kSiteAmount = QStringLiteral("###.00");
const QString kAmount = QStringLiteral("##.00");
const QString kRate = QStringLiteral("##.00%");

double sum(std::initializer_list<double> values)
{
    double total = 0;
    for (double v : values)
        total += v;
    return common::roundSignificant15(total);
}

// A text that typedNumber cannot read counts as 0, so one unusable field does not stop a total.
double shown(const QString& text)
{
    return common::typedNumber(text).value_or(0);
}

// A rate of two texts that are numbers as a whole; nothing for a budget of
// 0 or a text that is no number.
std::optional<QString> rate(const QString& over, const QString& budget)
{
    const std::optional<double> o = common::typedNumber(over);
    const std::optional<double> b = common::typedNumber(budget);
    if (!o || !b || *b == 0)
        return std::nullopt;
    // 50 over a budget of 200 is 0.25, shown as 25.00%.
    return common::formatNumber(*o / *b, kRate);
}

} // namespace

// The match is exact; an empty or unknown text gives None, under which itemsOf leaves both
// material items at 0.
MaterialMethod methodOf(const QString& text)
{
    if (text == kByIssue)
        return MaterialMethod::ByIssue;
    if (text == kByReceipt)
        return MaterialMethod::ByReceipt;
    return MaterialMethod::None;
}

// Rounds after each addition, as sum does for a single site. An item added to CostItems needs its
// line here too, or project totals would leave it out.
CostItems& CostItems::operator+=(const CostItems& o)
{
    bulk = sum({bulk, o.bulk});
    sundry = sum({sundry, o.sundry});
    rent = sum({rent, o.rent});
    haulage = sum({haulage, o.haulage});
    other = sum({other, o.other});
    subcontract = sum({subcontract, o.subcontract});
    wages = sum({wages, o.wages});
    depreciation = sum({depreciation, o.depreciation});
    income = sum({income, o.income});
    supplierPayments = sum({supplierPayments, o.supplierPayments});
    return *this;
}

// The method decides only bulk and sundry. A column absent from the view reads as 0, and Latin
// names must be lower case here because CostStore::siteFigures stores them so.
CostItems itemsOf(const SiteFigures& s, MaterialMethod method)
{
    CostItems items;
    if (method == MaterialMethod::ByIssue) {
        // With 100, 500 and 50 in these columns the item is 100 + 500 - 50 = 550.
        items.bulk = sum({s.n("dczjje"), s.n("dcckje"), -s.n("dctkje")});
        items.sundry = sum({s.n("lxzjje"), s.n("lxckje"), -s.n("lxtkje")});
    } else if (method == MaterialMethod::ByReceipt) {
        items.bulk = sum({s.n("dcrkje"), s.n("dczjhsje")});
        items.sundry = sum({s.n("lxrkje"), s.n("lxzjhsje")});
    }
    items.rent = sum({s.n("zlsbje"), s.materialRent});
    items.haulage = s.n("ylje");
    items.other = s.n("qtzcje");
    items.subcontract = s.n("fbhtfkje");
    items.wages = sum({s.n("yggzje"), s.n("ygjsje")});
    items.depreciation = sum({s.n("gdzczjje1"), s.n("gdzczjje2"), s.openDepreciation});
    items.income = sum({s.n("gcskje"), s.n("zbhtfkje")});
    items.supplierPayments = s.n("gyshsfkje");
    return items;
}

SheetTexts sheetTexts(const QString& scopeName, const CostItems& items, double budget, const QString& maker)
{
    SheetTexts t;
    t[0] = scopeName;
    const std::pair<int, double> twoDecimals[] = {{1, items.bulk},  {2, items.sundry},      {3, items.rent},
                                                  {4, items.haulage}, {5, items.other},     {6, items.subcontract},
                                                  {7, items.wages}, {14, items.supplierPayments}};
    for (const auto& [field, value] : twoDecimals)
        t[size_t(field)] = common::formatNumber(value, kTwoDecimals);
    t[12] = common::plainNumber(items.income);
    t[13] = common::plainNumber(items.depreciation);
    t[9] = common::plainNumber(budget);
    // The order matters from here: the total reads fields 1 to 7 and 13 back from t, and the gross
    // profit reads the budget and the total, so each must already be filled.
    t[8] = common::plainNumber(sheetTotal(t));
    t[10] = grossProfit(t[9], t[8]);
    t[11] = maker;
    return t;
}

// Two items of 1.004 show as 1.00 each and total 2, not 2.008. Field 14, the payments to
// suppliers, is no part of the total.
double sheetTotal(const SheetTexts& t)
{
    return sum({shown(t[1]), shown(t[2]), shown(t[3]), shown(t[4]), shown(t[5]), shown(t[6]), shown(t[7]),
                shown(t[13])});
}

// The window also calls this when the budget is edited by hand. A budget of 1000 against a total
// of 1200.5 gives -200.5.
QString grossProfit(const QString& budget, const QString& total)
{
    return common::plainNumber(sum({shown(budget), -shown(total)}));
}

QList<ChartShare> chartShares(const SheetTexts& t)
{
    const double total = shown(t[8]);
    if (total == 0)
        return {};
    const std::pair<const char*, int> columns[] = {{"大材支出:", 1},       {"零星材料支出:", 2}, {"租赁材料支出:", 3},
                                                   {"固定资产折旧支出:", 13}, {"运力支出:", 4},     {"其它支出:", 5},
                                                   {"分包商支出:", 6},     {"员工工资支出", 7}};
    QList<ChartShare> shares;
    for (const auto& [caption, field] : columns) {
        // 250 of a total of 2000 gives the share 0.125 and a label ending in 12.50%; the share
        // itself stays unrounded.
        const double share = shown(t[size_t(field)]) / total;
        shares.append({QString::fromUtf8(caption) + common::formatNumber(share, QStringLiteral("0.00%")), share});
    }
    return shares;
}

QHash<int, QString> itemTexts(const CostItems& items)
{
    return {{1, common::formatNumber(items.bulk, kTwoDecimals)},
            {2, common::formatNumber(items.sundry, kTwoDecimals)},
            {3, common::formatNumber(items.rent, kTwoDecimals)},
            {4, common::formatNumber(items.haulage, kTwoDecimals)},
            {5, common::formatNumber(items.other, kTwoDecimals)},
            {6, common::formatNumber(items.subcontract, kTwoDecimals)},
            {7, common::formatNumber(items.wages, kTwoDecimals)},
            {13, common::plainNumber(items.depreciation)}};
}

// Each group g fills four cells: actual at g, budget at g + 4, difference at g + 8 and rate at g +
// 12. An actual of 1200 against 1000 puts 200 at g + 8 and 20.00% at g + 12.
std::array<QString, 20> budgetComparison(const QHash<int, QString>& items, const GroupBudgets& budgets)
{
    std::array<QString, 20> t;
    // A rate cell keeps this 0 when rate returns nothing.
    t.fill(QStringLiteral("0"));
    const auto item = [&](int i) { return shown(items.value(i)); };
    // One entry per group, in the order of GroupBudgets, because the loop pairs the two by index.
    const double actual[4] = {sum({item(1), item(2), item(3)}), sum({item(6), item(7)}), item(13),
                              sum({item(4), item(5)})};
    for (int g = 0; g < 4; ++g) {
        t[size_t(g)] = common::formatNumber(actual[g], kAmount);
        t[size_t(g + 4)] = common::plainNumber(budgets[size_t(g)]);
        t[size_t(g + 8)] = common::formatNumber(sum({shown(t[size_t(g)]), -shown(t[size_t(g + 4)])}), kAmount);
        if (const auto r = rate(t[size_t(g + 8)], t[size_t(g + 4)]))
            t[size_t(g + 12)] = *r;
    }
    t[16] = common::formatNumber(sum({shown(t[0]), shown(t[1]), shown(t[2]), shown(t[3])}), kAmount);
    t[17] = common::formatNumber(sum({shown(t[4]), shown(t[5]), shown(t[6]), shown(t[7])}), kAmount);
    t[18] = common::formatNumber(sum({shown(t[16]), -shown(t[17])}), kAmount);
    // The overall rate comes from the two totals, not from adding the group rates.
    if (const auto r = rate(t[18], t[17]))
        t[19] = *r;
    return t;
}

QStringList siteRow(int number, const SiteFigures& s, MaterialMethod method)
{
    const CostItems items = itemsOf(s, method);
    const auto amount = [](double v) { return common::formatNumber(v, kSiteAmount); };
    // siteRowsIntoWorkTable picks these cells by position, so a change of order here needs the
    // same change there.
    const QStringList costs = {amount(items.bulk),        amount(items.sundry), amount(items.rent),
                               amount(items.subcontract), amount(items.wages),  amount(items.depreciation),
                               amount(items.haulage),     amount(items.other)};
    double total = 0;
    for (const QString& cost : costs)
        total = sum({total, shown(cost)});
    const QString budget = amount(s.n("预算金额"));
    // Amounts of 1000, 100, 50, 20, 30 and 600 in this order leave 1000 + 100 - 50 + 20 - 30 - 600
    // = 440.
    const double subcontractPayable = sum({s.n("fbhtje"), s.n("fbhtzxje"), -s.n("fbhtjxje"), s.n("fbhtjlje"),
                                           -s.n("fbhtspje"), -s.n("fbhtfkje")});
    // The last two columns taken away are the same two that make up the income item.
    const double receivable = sum({s.n("zbhtje"), s.n("zbhtzxje"), -s.n("zbhtjxje"), s.n("zbhtjlje"),
                                   -s.n("zbhtspje"), -s.n("zbhtfkje"), -s.n("gcskje")});
    // supplierPayable stays 0 unless the figures were read with Payables::Read.
    return QStringList{QString::number(number), s.site} + costs
           + QStringList{amount(total),
                         amount(items.income),
                         budget,
                         amount(sum({shown(budget), -total})),
                         amount(sum({subcontractPayable, s.supplierPayable})),
                         amount(receivable)};
}

} // namespace costs
