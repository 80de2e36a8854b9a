#include "dialogs/material_pick_table.h"

namespace dialogs {

namespace {

constexpr bool kBuilt = true;
constexpr bool kLater = false;
constexpr PickerKind kTree = PickerKind::Tree;
constexpr PickerKind kPlain = PickerKind::Plain;

MaterialWrite w(int position, const char* destination)
{
    return {position, QString::fromUtf8(destination)};
}

MaterialHandBack lines(int code, PickerKind picker, const char* window, bool built, QList<int> positions,
                       const char* key, std::vector<MaterialWrite> writes)
{
    MaterialHandBack row;
    row.code = code;
    row.picker = picker;
    row.window = QString::fromUtf8(window);
    row.windowBuilt = built;
    row.positions = std::move(positions);
    row.intoLines = true;
    row.keyColumn = QString::fromUtf8(key);
    row.writes = std::move(writes);
    return row;
}

MaterialHandBack fields(int code, PickerKind picker, const char* window, bool built, QList<int> positions,
                        std::vector<MaterialWrite> writes)
{
    MaterialHandBack row = lines(code, picker, window, built, std::move(positions), "", std::move(writes));
    row.intoLines = false;
    return row;
}

// The list positions of the tree picker's lists, per group of codes.
const QList<int> kPlanList = {1, 2, 3, 4, 5, 8};
const QList<int> kReceiptList = {1, 2, 3, 4, 5, 6};
const QList<int> kQueryList = {1, 2, 3, 4, 5, 7, 8};
const QList<int> kWithdrawalList = {1, 2, 3, 4, 5, 6, 7};

std::vector<MaterialHandBack> buildTable()
{
    std::vector<MaterialHandBack> t;
    // Plans, receipts and direct deliveries: every ticked row into a line.
    const auto sundryLines = [](int code, const char* window) {
        return lines(code, kTree, window, kLater, kReceiptList, "品名",
                     {w(1, "二级类别"), w(2, "品名"), w(3, "规格"), w(4, "单位"), w(5, "单价(元)")});
    };
    t.push_back(lines(1, kTree, "采购计划管理", kLater, kPlanList, "品名",
                      {w(1, "二级类别"), w(2, "品名"), w(3, "规格"), w(4, "单位"), w(5, "单价(元)")}));
    t.push_back(lines(2, kTree, "建材入库登记", kBuilt, kReceiptList, "品名",
                      {w(1, "类别2"), w(2, "品名"), w(3, "规格"), w(4, "单位"), w(5, "单价")}));
    t.push_back(sundryLines(3, "零星材料入库管理"));
    t.push_back(lines(4, kTree, "大材直进直出管理", kLater, kReceiptList, "品名",
                      {w(2, "品名"), w(3, "规格"), w(4, "单位"), w(1, "二级类别"), w(5, "单价(元)")}));
    t.push_back(sundryLines(5, "零星材料直进直出管理"));

    // Losses, suppliers and borrowing: the first ticked row into the entry.
    t.push_back(fields(7, kPlain, "材料报损管理", kLater, {2, 3, 4, 5, 6},
                       {w(2, "CmbBS2"), w(3, "CmbBS3"), w(4, "TxtBs1"), w(5, "TxtBs3"), w(6, "TxtBs2")}));
    t.push_back(fields(8, kPlain, "材料报损管理", kLater, {2, 3}, {w(2, "CmbTj3"), w(3, "CmbTj4")}));
    t.push_back(fields(9, kPlain, "供应商管理", kLater, {2, 3, 4}, {w(2, "CmbJG2"), w(3, "CmbJG3"), w(4, "Cmbdw")}));
    t.push_back(fields(10, kTree, "借用登记", kLater, {2, 3, 4, 6, 7, 8},
                       {w(2, "Cmb0"), w(3, "Cmb1"), w(4, "Cmb6"), w(6, "Txt2"), w(8, "Txt3")}));

    // The report condition windows: the first ticked row into the conditions.
    const auto nameAndSpec = [](int code, const char* window) {
        return fields(code, kPlain, window, kLater, {2, 3}, {w(2, "Combo10"), w(3, "Combo11")});
    };
    const auto nameOnly = [](int code, const char* window, bool built) {
        return fields(code, kPlain, window, built, {2}, {w(2, "Combo1")});
    };
    t.push_back(nameAndSpec(13, "建材出库明细报表"));
    t.push_back(nameAndSpec(14, "建材出库统计报表"));
    t.push_back(nameOnly(15, "建材入库明细报表", kBuilt));
    t.push_back(nameOnly(16, "建材入库统计报表", kBuilt));
    for (const auto& [code, window] : {std::pair{18, "建材退库明细报表"}, std::pair{19, "建材退库统计报表"}})
        t.push_back(fields(code, kPlain, window, kLater, {1, 2, 3}, {w(2, "Combo10"), w(3, "Combo11"), w(1, "CmbLb")}));
    for (const auto& [code, window] : {std::pair{21, "零星材料出入库明细报表"}, std::pair{22, "零星材料出入库统计报表"}})
        t.push_back(fields(code, kPlain, window, kLater, {1, 2, 3}, {w(1, "CmbLb"), w(2, "Combo10"), w(3, "Combo11")}));
    t.push_back(nameAndSpec(24, "零星材料退库明细报表"));
    t.push_back(nameAndSpec(25, "零星材料退库统计报表"));
    t.push_back(nameAndSpec(26, "零星材料直进直出明细报表"));
    t.push_back(nameAndSpec(27, "零星材料直进直出统计报表"));
    t.push_back(nameOnly(28, "大材直进直出明细报表", kLater));
    t.push_back(nameOnly(29, "大材直进直出统计报表", kLater));

    // Returns, stock query, catalogue, site summary and transfer query.
    t.push_back(fields(17, kTree, "建材退库登记", kLater, kReceiptList,
                       {w(1, "Txt5"), w(2, "Cmb2"), w(3, "Cmb3"), w(4, "Cmb6"), w(5, "Txt6")}));
    t.push_back(fields(23, kTree, "零星材料退库登记", kLater, kReceiptList,
                       {w(1, "Txt6"), w(2, "Cmb0"), w(3, "Cmb1"), w(4, "Cmb6"), w(5, "Txt7")}));
    t.push_back(fields(30, kTree, "原材料库存查询", kBuilt, kQueryList,
                       {w(8, "Cmb0"), w(1, "Cmb3"), w(2, "Cmb1"), w(3, "Cmb2"), w(7, "Cmb4")}));
    MaterialHandBack names =
        fields(31, kPlain, "原材料参数设置", kBuilt, {1, 2, 3}, {w(1, "CmbSL0"), w(2, "CmbSL3"), w(3, "CmbSL1")});
    names.namesList = true;
    t.push_back(names);
    t.push_back(fields(33, kTree, "工地材料综合查询", kLater, kQueryList, {w(8, "Cmb1"), w(1, "Cmb2"), w(2, "Cmb3")}));
    MaterialHandBack budgetQuery = fields(33, kPlain, "材料预算执行情况查询", kLater, {2}, {w(2, "Cmb3")});
    budgetQuery.keywordBox = false;
    t.push_back(budgetQuery);
    t.push_back(fields(38, kPlain, "材料调拨查询", kLater, {2, 3}, {w(2, "Cmb3"), w(3, "Cmb4")}));

    // Transfers and withdrawals from stock (出库).
    t.push_back(fields(34, kTree, "材料调拨管理", kLater, {2, 3, 4, 5, 6, 8},
                       {w(2, "Cmb0"), w(3, "Cmb1"), w(4, "Cmb2"), w(6, "Txt4"), w(8, "Txt5"), w(5, "Txt10")}));
    for (const auto& [code, window] : {std::pair{36, "大材出库登记"}, std::pair{37, "零星材料出库管理"}}) {
        MaterialHandBack withdrawal = lines(code, kTree, window, kLater, kWithdrawalList, "品名",
                                       {w(7, "库房名称"), w(1, "二级类别"), w(2, "品名"), w(3, "规格"), w(4, "单位"),
                                        w(6, "数量"), w(5, "单价")});
        withdrawal.inStockOnly = true;
        t.push_back(withdrawal);
    }

    // Rentals, budgets, purchase contracts and stocktaking.
    MaterialHandBack rental = lines(39, kTree, "租赁材料管理", kLater, {1, 2, 3, 4, 5, 6, 8}, "品名",
                                    {w(1, "二级类别"), w(2, "品名"), w(3, "规格"), w(4, "单位"), w(6, "总量"),
                                     w(7, "库房名称")});
    // A return starts out with the whole quantity held.
    rental.writes[4].whenControl = QStringLiteral("Cmb2");
    rental.writes[4].whenText = QStringLiteral("还");
    t.push_back(rental);
    for (const auto& [code, window] : {std::pair{40, "材料预算管理"}, std::pair{41, "供销合同"}})
        t.push_back(lines(code, kTree, window, kLater, kQueryList, "类别",
                          {w(8, "类别"), w(1, "二级类别"), w(2, "品名"), w(3, "规格"), w(4, "单位")}));
    t.push_back(lines(42, kPlain, "库存盘点管理", kBuilt, {2, 3, 4, 5, 6, 8}, "品名",
                      {w(2, "品名"), w(3, "规格"), w(4, "单位"), w(6, "原数量")}));
    return t;
}

const QStringList kStandardHeaders = {QStringLiteral("编号"), QStringLiteral("二级类别"), QStringLiteral("品名"),
                                      QStringLiteral("规格"), QStringLiteral("单位"), QStringLiteral("单位平均价格"),
                                      QStringLiteral("数量"), QStringLiteral("库房名称"), QStringLiteral("类别")};
const QStringList kStandardFields = {QStringLiteral("编号"), QStringLiteral("类别2"), QStringLiteral("品名"),
                                     QStringLiteral("规格"), QStringLiteral("单位"), QStringLiteral("单位平均价格"),
                                     QStringLiteral("数量"), QStringLiteral("库房名称"), QStringLiteral("类别")};
const QStringList kNamesHeaders = {QStringLiteral("编号"), QStringLiteral("类别"), QStringLiteral("二级类"),
                                   QStringLiteral("品名")};
const QStringList kNamesFields = {QStringLiteral("编号"), QStringLiteral("类别"), QStringLiteral("类别2"),
                                  QStringLiteral("品名")};

} // namespace

const std::vector<MaterialHandBack>& materialHandBacks()
{
    static const std::vector<MaterialHandBack> table = buildTable();
    return table;
}

const MaterialHandBack* materialHandBack(int code, PickerKind picker)
{
    for (const MaterialHandBack& row : materialHandBacks())
        if (row.code == code && row.picker == picker)
            return &row;
    return nullptr;
}

QStringList materialListHeaders(const MaterialHandBack& row)
{
    return row.namesList ? kNamesHeaders : kStandardHeaders;
}

QStringList materialListFields(const MaterialHandBack& row)
{
    const QStringList& all = row.namesList ? kNamesFields : kStandardFields;
    QStringList shown{all.first()};
    for (int p = 1; p < all.size(); ++p)
        shown << (row.positions.contains(p) ? all.at(p) : QString());
    return shown;
}

} // namespace dialogs
