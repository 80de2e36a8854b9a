/*
 * Builds the table that says, for a caller code and a picker, which list columns are shown and
 * where the cells of a ticked row are written. The table is filled on first use through the
 * helpers for lines and for fields, and is only searched after that. Shown columns and writes both
 * go by position, the index of a cell in the list's row, and the header and field lists at the end
 * use the same index. Moving an entry in those lists changes what every write at that position
 * carries.
 */
#include "dialogs/material_pick_table.h"

#include "common/names.h"

#include <tuple>

namespace dialogs {

namespace {

// A row marked kLater is refused by handBackMaterials with WindowNotBuilt, before its writes are
// looked at.
constexpr bool kBuilt = true;
constexpr bool kLater = false;
constexpr PickerKind kTree = PickerKind::Tree;
constexpr PickerKind kPlain = PickerKind::Plain;

// The destination is a grid column for rows that write lines and a control name for rows that
// write fields. It has to match the window's own text exactly.
MaterialWrite w(int position, const char* destination)
{
    return {position, QString::fromUtf8(destination)};
}

// The key must be the destination of one of the writes, or intoLines counts every ticked row as
// lacking it. Members not set here, such as namesList, inStockOnly and keywordBox, keep their
// defaults; a row that differs is changed after this returns and before it is pushed.
MaterialHandBack lines(int code, PickerKind picker, const QString& window, bool built, QList<int> positions,
                       const char* key, std::vector<MaterialWrite> writes)
{
    MaterialHandBack row;
    row.code = code;
    row.picker = picker;
    row.window = window;
    row.windowBuilt = built;
    row.positions = std::move(positions);
    row.intoLines = true;
    row.keyColumn = QString::fromUtf8(key);
    row.writes = std::move(writes);
    return row;
}

// Builds the row as one for lines and then clears intoLines. The empty key does no harm, as
// intoFields does not read it.
MaterialHandBack fields(int code, PickerKind picker, const QString& window, bool built, QList<int> positions,
                        std::vector<MaterialWrite> writes)
{
    MaterialHandBack row = lines(code, picker, window, built, std::move(positions), "", std::move(writes));
    row.intoLines = false;
    return row;
}

// The list positions of the tree picker's lists, per group of codes.
const QList<int> kPlanList = {1, 2, 3, 4, 5, 8};
// Position 6 is 数量, so this list shows the quantity where the plan list shows 类别 (8).
const QList<int> kReceiptList = {1, 2, 3, 4, 5, 6};
// Leaves out only 数量 (6).
const QList<int> kQueryList = {1, 2, 3, 4, 5, 7, 8};
// Leaves out only 类别 (8).
const QList<int> kWithdrawalList = {1, 2, 3, 4, 5, 6, 7};

std::vector<MaterialHandBack> buildTable()
{
    std::vector<MaterialHandBack> t;
    // Plans, receipts and direct deliveries: every ticked row into a line.
    const auto sundryLines = [](int code, const QString& window) {
        return lines(code, kTree, window, kBuilt, kReceiptList, "品名",
                     {w(1, "二级类别"), w(2, "品名"), w(3, "规格"), w(4, "单位"), w(5, "单价(元)")});
    };
    t.push_back(lines(names::batch_picker::kPurchasePlanLines, kTree, names::window::kPurchasePlans, kBuilt, kPlanList, "品名",
                      {w(1, "二级类别"), w(2, "品名"), w(3, "规格"), w(4, "单位"), w(5, "单价(元)")}));
    // The destinations are this grid's own: 类别2 and 单价 here, where the purchase plan takes 二级类别
    // and 单价(元) from the same positions 1 and 5. Writes copied from another row need checking
    // against the grid they go to.
    t.push_back(lines(names::batch_picker::kBulkReceiptLines, kTree, names::window::kBulkReceipts, kBuilt, kReceiptList, "品名",
                      {w(1, "类别2"), w(2, "品名"), w(3, "规格"), w(4, "单位"), w(5, "单价")}));
    t.push_back(lines(names::batch_picker::kSundryReceiptLines, kTree, names::window::kSundryReceipts, kBuilt, kReceiptList, "品名",
                      {w(1, "二级类别"), w(2, "品名"), w(3, "规格"), w(4, "单位"), w(5, "单价(元)")}));
    t.push_back(lines(names::batch_picker::kBulkDirectDeliveryLines, kTree, names::window::kBulkDirectDeliveries, kBuilt, kReceiptList, "品名",
                      {w(2, "品名"), w(3, "规格"), w(4, "单位"), w(1, "二级类别"), w(5, "单价(元)")}));
    t.push_back(sundryLines(names::batch_picker::kSundryDirectDeliveryLines, names::window::kSundryDirectDeliveries));

    // Losses, suppliers and borrowing: the first ticked row into the entry.
    t.push_back(fields(names::batch_picker::kLossEntry, kPlain, names::window::kLosses, kBuilt, {2, 3, 4, 5, 6},
                       {w(2, "CmbBS2"), w(3, "CmbBS3"), w(4, "TxtBs1"), w(5, "TxtBs3"), w(6, "TxtBs2")}));
    // The same window as the entry above, under another code: the code alone decides whether the
    // query fields or the entry fields are filled.
    t.push_back(fields(names::batch_picker::kLossQuery, kPlain, names::window::kLosses, kBuilt, {2, 3}, {w(2, "CmbTj3"), w(3, "CmbTj4")}));
    t.push_back(fields(names::batch_picker::kSupplierPrices, kPlain, names::window::kSuppliers, kBuilt, {2, 3, 4}, {w(2, "CmbJG2"), w(3, "CmbJG3"), w(4, "Cmbdw")}));
    t.push_back(fields(names::batch_picker::kBorrowingEntry, kTree, names::window::kBorrowing, kBuilt, {2, 3, 4, 6, 7, 8},
                       {w(2, "Cmb0"), w(3, "Cmb1"), w(4, "Cmb6"), w(6, "Txt2"), w(8, "Txt3")}));

    // The report condition windows: the first ticked row into the conditions.
    const auto nameAndSpec = [](int code, const QString& window, bool built = kLater) {
        // Position 2 is 品名 and 3 is 规格, so the list shows just these two beside the running 编号.
        return fields(code, kPlain, window, built, {2, 3}, {w(2, "Combo10"), w(3, "Combo11")});
    };
    const auto nameOnly = [](int code, const QString& window, bool built) {
        return fields(code, kPlain, window, built, {2}, {w(2, "Combo1")});
    };
    t.push_back(nameAndSpec(names::batch_picker::kBulkIssueDetailReport, names::window::kBulkIssueDetailReport, kBuilt));
    t.push_back(nameAndSpec(names::batch_picker::kBulkIssueStatisticsReport, names::window::kBulkIssueStatisticsReport,
                            kBuilt));
    t.push_back(nameOnly(names::batch_picker::kBulkReceiptDetailReport, names::window::kBulkReceiptDetailReport, kBuilt));
    t.push_back(nameOnly(names::batch_picker::kBulkReceiptStatisticsReport, names::window::kBulkReceiptStatisticsReport, kBuilt));
    // The writes are made in the order given, so CmbLb is set after the name and specification
    // here and before them in the next pair of rows. The positions shown are the same in both.
    for (const auto& [code, window] : {std::pair{names::batch_picker::kBulkReturnDetailReport, names::window::kBulkReturnDetailReport},
                                       std::pair{names::batch_picker::kBulkReturnStatisticsReport, names::window::kBulkReturnStatisticsReport}})
        t.push_back(fields(code, kPlain, window, kBuilt, {1, 2, 3}, {w(2, "Combo10"), w(3, "Combo11"), w(1, "CmbLb")}));
    for (const auto& [code, window] : {std::pair{names::batch_picker::kSundryMovementDetailReport, names::window::kSundryMovementDetailReport}, std::pair{names::batch_picker::kSundryMovementStatisticsReport, names::window::kSundryMovementStatisticsReport}})
        t.push_back(fields(code, kPlain, window, kBuilt, {1, 2, 3}, {w(1, "CmbLb"), w(2, "Combo10"), w(3, "Combo11")}));
    t.push_back(nameAndSpec(names::batch_picker::kSundryReturnDetailReport, names::window::kSundryReturnDetailReport, kBuilt));
    t.push_back(nameAndSpec(names::batch_picker::kSundryReturnStatisticsReport, names::window::kSundryReturnStatisticsReport, kBuilt));
    t.push_back(nameAndSpec(names::batch_picker::kSundryDirectDeliveryDetailReport, names::window::kSundryDirectDeliveryDetailReport, kBuilt));
    t.push_back(nameAndSpec(names::batch_picker::kSundryDirectDeliveryStatisticsReport, names::window::kSundryDirectDeliveryStatisticsReport, kBuilt));
    t.push_back(nameOnly(names::batch_picker::kBulkDirectDeliveryDetailReport, names::window::kBulkDirectDeliveryDetailReport, kBuilt));
    t.push_back(nameOnly(names::batch_picker::kBulkDirectDeliveryStatisticsReport, names::window::kBulkDirectDeliveryStatisticsReport, kBuilt));

    // Returns, stock query, catalogue, site summary and transfer query.
    t.push_back(fields(names::batch_picker::kBulkReturnEntry, kTree, names::window::kBulkReturns, kBuilt, kReceiptList,
                       {w(1, "Txt5"), w(2, "Cmb2"), w(3, "Cmb3"), w(4, "Cmb6"), w(5, "Txt6")}));
    // The same cells as for the bulk return, but into other controls: Txt6 takes the second-level
    // category here and the price there. 数量 (6) is shown and not written.
    t.push_back(fields(names::batch_picker::kSundryReturnEntry, kTree, names::window::kSundryReturns, kBuilt, kReceiptList,
                       {w(1, "Txt6"), w(2, "Cmb0"), w(3, "Cmb1"), w(4, "Cmb6"), w(5, "Txt7")}));
    // The price (5) is shown for the user only; no write takes it.
    t.push_back(fields(names::batch_picker::kStockQuery, kTree, names::window::kStockQuery, kBuilt, kQueryList,
                       {w(8, "Cmb0"), w(1, "Cmb3"), w(2, "Cmb1"), w(3, "Cmb2"), w(7, "Cmb4")}));
    // The variable shares its name with the namespace names. Lookup before :: passes over
    // variables, so names::batch_picker still finds the namespace, here and in the rows below.
    MaterialHandBack names =
        fields(names::batch_picker::kCatalogueStockItem, kPlain, names::window::kCatalogue, kBuilt, {1, 2, 3}, {w(1, "CmbSL0"), w(2, "CmbSL3"), w(3, "CmbSL1")});
    // With namesList the positions count along kNamesHeaders, where 1 is 类别, 2 is 二级类 and 3 is 品名.
    // In the standard list 3 would be 规格, so these writes are right only together with this flag.
    names.namesList = true;
    t.push_back(names);
    t.push_back(fields(names::batch_picker::kMaterialNameCondition, kTree, names::window::kSiteMaterialSummary, kBuilt, kQueryList, {w(8, "Cmb1"), w(1, "Cmb2"), w(2, "Cmb3")}));
    // This row has the same code as the one above and differs in its picker, kPlain against kTree.
    // Both parts are needed to find it: a second row with the same code and picker would never be
    // reached, since the search stops at the first match.
    MaterialHandBack budgetQuery = fields(names::batch_picker::kMaterialNameCondition, kPlain, names::window::kBudgetExecutionQuery, kBuilt, {2}, {w(2, "Cmb3")});
    budgetQuery.keywordBox = false;
    t.push_back(budgetQuery);
    t.push_back(fields(names::batch_picker::kTransferQuery, kPlain, names::window::kTransferQuery, kBuilt, {2, 3}, {w(2, "Cmb3"), w(3, "Cmb4")}));

    // Transfers and withdrawals from stock (出库).
    t.push_back(fields(names::batch_picker::kTransferEntry, kTree, names::window::kTransfers, kBuilt, {2, 3, 4, 5, 6, 8},
                       {w(2, "Cmb0"), w(3, "Cmb1"), w(4, "Cmb2"), w(6, "Txt4"), w(8, "Txt5"), w(5, "Txt10")}));
    for (const auto& [code, window, built] : {std::tuple{names::batch_picker::kBulkIssueLines, names::window::kBulkIssues, kBuilt}, std::tuple{names::batch_picker::kSundryIssueLines, names::window::kSundryIssues, kBuilt}}) {
        // The price written is position 5, the average unit price of the list, and 数量 starts out
        // as the whole quantity at position 6. The store (7) is written along with them.
        MaterialHandBack withdrawal = lines(code, kTree, window, built, kWithdrawalList, "品名",
                                       {w(7, "库房名称"), w(1, "二级类别"), w(2, "品名"), w(3, "规格"), w(4, "单位"),
                                        w(6, "数量"), w(5, "单价")});
        // Set on the two issue rows alone; the other rows of the table keep the default.
        withdrawal.inStockOnly = true;
        t.push_back(withdrawal);
    }

    // Rentals, budgets, purchase contracts and stocktaking.
    MaterialHandBack rental = lines(names::batch_picker::kRentedMaterialLines, kTree, names::window::kRentedMaterials, kBuilt, {1, 2, 3, 4, 5, 6, 7, 8}, "品名",
                                    {w(1, "二级类别"), w(2, "品名"), w(3, "规格"), w(4, "单位"), w(6, "总量"),
                                     w(7, "库房名称")});
    // A return starts out with the whole quantity held.
    rental.writes[4].whenControl = QStringLiteral("Cmb2");
    // Index 4 is the write of position 6 into 总量, so a write added before it in the list above
    // means changing the index in both lines. While Cmb2 reads 还, a ticked row with quantity 12
    // puts 12 into 总量; with another text writesNow drops this write and the remaining five are
    // made.
    rental.writes[4].whenText = QStringLiteral("还");
    t.push_back(rental);
    // The key is 类别, not 品名: a ticked row with a category and no name still becomes a line, while
    // one with a name and no category stays ticked.
    for (const auto& [code, window, built] : {std::tuple{names::batch_picker::kBudgetLines, names::window::kBudgets, kBuilt}, std::tuple{names::batch_picker::kPurchaseContractLines, names::window::kPurchaseContracts, kBuilt}})
        t.push_back(lines(code, kTree, window, built, kQueryList, "类别",
                          {w(8, "类别"), w(1, "二级类别"), w(2, "品名"), w(3, "规格"), w(4, "单位")}));
    // The one row for lines that belongs to the plain picker. The quantity at position 6 goes into
    // 原数量; the price (5) and 类别 (8) are shown but not written.
    t.push_back(lines(names::batch_picker::kStocktakeLines, kPlain, names::window::kStocktake, kBuilt, {2, 3, 4, 5, 6, 8}, "品名",
                      {w(2, "品名"), w(3, "规格"), w(4, "单位"), w(6, "原数量")}));
    return t;
}

// The titles run parallel to kStandardFields, nine to nine. They differ at position 1, which is
// titled 二级类别 and read from the field 类别2.
const QStringList kStandardHeaders = {QStringLiteral("编号"), QStringLiteral("二级类别"), QStringLiteral("品名"),
                                      QStringLiteral("规格"), QStringLiteral("单位"), QStringLiteral("单位平均价格"),
                                      QStringLiteral("数量"), QStringLiteral("库房名称"), QStringLiteral("类别")};
const QStringList kStandardFields = {QStringLiteral("编号"), QStringLiteral("类别2"), QStringLiteral("品名"),
                                     QStringLiteral("规格"), QStringLiteral("单位"), QStringLiteral("单位平均价格"),
                                     QStringLiteral("数量"), QStringLiteral("库房名称"), QStringLiteral("类别")};
// A shorter list of four columns, again parallel to its fields; position 2 is titled 二级类 and read
// from 类别2.
const QStringList kNamesHeaders = {QStringLiteral("编号"), QStringLiteral("类别"), QStringLiteral("二级类"),
                                   QStringLiteral("品名")};
const QStringList kNamesFields = {QStringLiteral("编号"), QStringLiteral("类别"), QStringLiteral("类别2"),
                                  QStringLiteral("品名")};

} // namespace

// The table is built on the first call and stays unchanged for the rest of the run, so references
// and pointers into it remain valid. That first call must not come from another file's static
// initialiser, where the position lists above may not be constructed yet.
const std::vector<MaterialHandBack>& materialHandBacks()
{
    static const std::vector<MaterialHandBack> table = buildTable();
    return table;
}

// Searches from the front and returns the table's own row, which the caller must not delete; null
// when no row has both this code and this picker.
const MaterialHandBack* materialHandBack(int code, PickerKind picker)
{
    for (const MaterialHandBack& row : materialHandBacks())
        if (row.code == code && row.picker == picker)
            return &row;
    return nullptr;
}

// Gives the titles of all columns, whatever the row shows; which ones are in use is told by the
// empty entries of materialListFields.
QStringList materialListHeaders(const MaterialHandBack& row)
{
    return row.namesList ? kNamesHeaders : kStandardHeaders;
}

// Hidden columns become empty names and are not removed, so every position keeps its index and the
// writes still hit their cells. For positions {2, 3} the result is 编号, empty, 品名, 规格 and five more
// empty names.
QStringList materialListFields(const MaterialHandBack& row)
{
    const QStringList& all = row.namesList ? kNamesFields : kStandardFields;
    // Position 0, the 编号, is always included, though no row lists it in its positions.
    QStringList shown{all.first()};
    for (int p = 1; p < all.size(); ++p)
        shown << (row.positions.contains(p) ? all.at(p) : QString());
    return shown;
}

} // namespace dialogs
