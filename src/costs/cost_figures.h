#pragma once

// The figures of the cost statistics, as plain values: what one site has
// cost (its row of 工地成本汇总视图 and what accrues to today), the eight
// cost items of a sheet by the material method, and the texts the three
// statistics windows show. No database here: cost_store.h reads the
// figures, the windows show these texts.

#include <QHash>
#include <QString>
#include <QStringList>
#include <array>

namespace costs {

// How material cost is counted: what left the stores for the site (issues
// less returns, plus direct deliveries), or what came in from the suppliers
// marked for cost statistics.
enum class MaterialMethod { None, ByIssue, ByReceipt };
inline const QString kByIssue = QStringLiteral("按出库");
inline const QString kByReceipt = QStringLiteral("按入库");
MaterialMethod methodOf(const QString& text);

// One site: its row of 工地成本汇总视图 (NULL read as 0), the two figures
// that accrue to the server's today and so are computed by the reader (the
// rent of rented materials and the depreciation of the stays still open),
// and what it owes its suppliers, which their accounts compute.
struct SiteFigures {
    QString site;
    QHash<QString, double> view;   // by the view's column names
    double materialRent = 0;       // rent-in lines less return lines, to today
    double openDepreciation = 0;   // open stays, entry to today
    // What the site owes its suppliers now, as their accounts count it:
    // each supplier's payables there, each purchase contract's unpaid
    // deliveries less its open payments, and what the settlements of
    // either still owe.
    double supplierPayable = 0;
    double n(const char* column) const { return view.value(QString::fromUtf8(column)); }
};

// The cost items of a scope, and the two figures the sheet shows beside
// them. One site's items and a project's (the sum over its sites) are
// the same definitions.
struct CostItems {
    double bulk = 0;           // 大材支出
    double sundry = 0;         // 零星材料支出
    double rent = 0;           // machinery rental + rented materials
    double haulage = 0;        // 运力支出
    double other = 0;          // 其它支出
    double subcontract = 0;    // paid on sub-contracts
    double wages = 0;          // wage slips + wage settlements
    double depreciation = 0;   // closed stays as stored, open stays to today
    double income = 0;         // received under 工程付款 and on main contracts
    double supplierPayments = 0;   // paid to the suppliers counted in cost statistics
    CostItems& operator+=(const CostItems& other);
};

CostItems itemsOf(const SiteFigures& site, MaterialMethod method);

// The sheet 收支平衡查询 as its fields show it (Txt 0 to 14).
using SheetTexts = std::array<QString, 15>;
// Fields 1 to 7 and 14 with two decimals ("###0.00"), 12 and 13 plain;
// the budget 9 plain; the total 8 adds the fields as shown (1 to 7 and 13)
// and the gross profit 10 is the budget less the total.
SheetTexts sheetTexts(const QString& scopeName, const CostItems& items, double budget, const QString& maker);
// The total of the sheet's shown cost fields (field 8).
double sheetTotal(const SheetTexts& texts);
// Field 9 less field 8, both read as their leading number.
QString grossProfit(const QString& budget, const QString& total);

// One share of the cost chart: "大材支出:12.50%" and the share itself.
struct ChartShare {
    QString label;
    double share = 0;
};
// The eight shares of the shown sheet; none when its total (field 8) is 0.
QList<ChartShare> chartShares(const SheetTexts& texts);

// The four group budgets of FrmCbDb: 材料费, 人工费, 机械费, 其它费.
using GroupBudgets = std::array<double, 4>;
// The eight item fields of FrmCbDb: Txt 1 to 7 and 13 ("###0.00", 13 plain).
QHash<int, QString> itemTexts(const CostItems& items);
// Txtys 0 to 19: group actuals, budgets (plain), over amounts ("##.00"),
// over rates ("##.00%", "0" where the budget is 0 or a text no number), and
// the 总计 line.
std::array<QString, 20> budgetComparison(const QHash<int, QString>& items, const GroupBudgets& budgets);

// The sixteen cells of a site's row of FrmGdcbTj: 序号, 工地名称, the eight
// costs, 成本总额, 预付款金额, 工程预算金额, 工程毛利润, 应付款金额, 应收款金额.
// Every amount shows two decimals ("###.00"), so a row reads alike across;
// the total and the gross profit add the amounts as shown.
QStringList siteRow(int number, const SiteFigures& site, MaterialMethod method);

} // namespace costs
