#include "dialogs/check_list_table.h"

#include <algorithm>
#include <vector>

namespace dialogs {

namespace {

struct Entry {
    int code;
    const char* control;
    std::initializer_list<const char*> windows;
};

// The topmost ticked site or store goes into one box of the opening window.
// Codes 84, 130 and 132 are opened by several windows that have the same box;
// the box of the window that opened the list receives it.
const Entry kFirstTicked[] = {
    {34, "CmbSL2", {"原材料参数设置"}},
    {35, "CmbKq0", {"员工考勤管理"}},
    {36, "CmbHz0", {"员工考勤管理"}},
    {37, "CmbDel0", {"员工考勤管理"}},
    {38, "CmbDel4", {"员工考勤管理"}},
    {40, "Cmb0", {"采购计划管理"}},
    {41, "Cmb0", {"采购计划合并条件"}},
    {42, "Cmb2", {"原材料单据查询"}},
    {43, "Cmb0", {"大材直进直出管理"}},
    {44, "Cmbgd", {"大材直进直出明细报表"}},
    {45, "Cmbgd", {"大材直进直出统计报表"}},
    {46, "Combo2", {"付款记录报表"}},
    {47, "Cmb0", {"工地材料综合查询"}},
    {48, "Cmb9", {"工资表查询"}},
    {49, "Cmb8", {"工资表查询"}},
    {50, "CmbZC5", {"固定资产管理"}},
    {51, "CmbZJ0", {"固定资产管理"}},
    {52, "CmbTj0", {"固定资产管理"}},
    {53, "CmbFK4", {"FrmGysfk", "供应商管理"}},
    {54, "CmbJS3", {"供应商管理", "FrmGysJS"}},
    {55, "Cmb3", {"工资表登记"}},
    {56, "Cmb0", {"工资结算"}},
    {57, "Cmbgd", {"建材入库明细报表"}},
    {58, "Cmbgd", {"建材入库统计报表"}},
    {60, "Cmb0", {"建材退库登记"}},
    {61, "Cmb0", {"结算查询"}},
    {62, "CmbJK4", {"FrmJk"}},
    {63, "CmbJK4", {"FrmHk"}},
    {64, "CmbTj4", {"借款还款管理"}},
    {65, "Cmb0", {"借用查询"}},
    {66, "Cmb3", {"借用登记"}},
    {67, "Combo12", {"零星材料出入库明细报表"}},
    {68, "Combo12", {"零星材料出入库统计报表"}},
    {69, "Cmb3", {"零星材料退库登记"}},
    {70, "Combo12", {"零星材料直进直出明细报表"}},
    {71, "Combo12", {"零星材料直进直出统计报表"}},
    {73, "Cmb", {"其它支出登记"}},
    {74, "Cmb0", {"其它支出明细报表"}},
    {75, "Cmb", {"入帐登记"}},
    {76, "Cmbgd", {"施工日志对话框"}},
    {77, "CmbGdName", {"现金管理"}},
    {78, "Cmbgd", {"现金管理"}},
    {79, "CmbCQK2", {"银行帐管理"}},
    {80, "Cmb4", {"原材料库存查询"}},
    {81, "Cmb2", {"运输登记"}},
    {82, "Cmb0", {"租赁材料管理"}},
    {83, "Cmb0", {"建材入库登记"}},
    {84, "Cmb0", {"零星材料入库管理", "FrmTh"}},
    {85, "Cmb0", {"零星材料直进直出管理"}},
    {86, "Cmb3", {"归还登记"}},
    {87, "CmbBS0", {"材料报损管理"}},
    {88, "CmbTj0", {"材料报损管理"}},
    {90, "Cmb7", {"建材退库登记"}},
    {92, "Cmb7", {"零星材料退库登记"}},
    {94, "Cmb7", {"借用登记"}},
    {95, "CmbBS5", {"材料报损管理"}},
    {96, "CmbPD2", {"库存盘点管理"}},
    {97, "Txt2", {"材料调拨管理"}},
    {98, "Txt6", {"材料调拨管理"}},
    {99, "Txt3", {"材料调拨管理"}},
    {100, "Txt7", {"材料调拨管理"}},
    {101, "Cmb2", {"材料调拨查询"}},
    {102, "Cmb6", {"材料调拨查询"}},
    {103, "Cmb1", {"材料调拨查询"}},
    {104, "Cmb5", {"材料调拨查询"}},
    {106, "Cmbgd", {"施工日志管理"}},
    {107, "CmbRz0", {"施工日志管理"}},
    {108, "Cmb0", {"租赁机械设备管理"}},
    {109, "Cmbgd", {"租赁设备明细报表"}},
    {110, "Cmb0", {"员工工资结算报表"}},
    {111, "Cmb0", {"运力明细报表"}},
    {112, "Cmb0", {"借款还款明细报表"}},
    {113, "Cmbfind0", {"罚款单"}},
    {114, "Cmb0", {"罚款单"}},
    {115, "Cmb0", {"罚款明细报表"}},
    {116, "CmbTj2", {"frmDwWl"}},
    {117, "Cmb0", {"材料预算管理"}},
    {118, "Cmb0", {"材料预算执行情况查询"}},
    {119, "Cmb1", {"供销合同"}},
    {120, "Cmb1", {"工程合同"}},
    {121, "Cmb0", {"导入"}},
    {122, "Cmb0", {"其它支出统计报表"}},
    {123, "Cmb0", {"现金日记账明细报表"}},
    {124, "Cmb0", {"银行日记账明细报表"}},
    {125, "Txt5", {"FrmBzkq"}},
    {126, "Cmbgd", {"FrmShJb"}},
    {127, "Cmbfind0", {"FrmJk"}},
    {128, "Cmbfind0", {"FrmHk"}},
    {129, "TxtYG9", {"员工登记"}},
    {130, "TxtAq1", {"FrmAQ", "FrmAqGd", "FrmZLGd"}},
    {131, "TxtAq1", {"FrmZL"}},
    {132, "TxtAq1", {"FrmAZHY", "FrmAZHyGd"}},
    {133, "Cmb1", {"FrmGz"}},
};

// Codes whose two windows both show the picked site.
constexpr int kWritesBoth[] = {53, 54};

std::vector<CheckListHandBack> buildTable()
{
    std::vector<CheckListHandBack> table;
    CheckListHandBack employees;
    employees.code = 6;
    employees.everyTicked = true;
    employees.control = QStringLiteral("MSH");
    employees.intoGrid = true;
    employees.windows = QStringList{QStringLiteral("员工考勤管理")};
    table.push_back(employees);
    for (const Entry& entry : kFirstTicked) {
        CheckListHandBack handBack;
        handBack.code = entry.code;
        handBack.control = QString::fromUtf8(entry.control);
        for (const char* window : entry.windows)
            handBack.windows << QString::fromUtf8(window);
        handBack.writesAllWindows = std::find(std::begin(kWritesBoth), std::end(kWritesBoth), entry.code) !=
                                    std::end(kWritesBoth);
        table.push_back(handBack);
    }
    return table;
}

} // namespace

CheckListLayout checkListLayout(int code)
{
    if (code == 6)
        return CheckListLayout::Employees;
    if (code == 34 || code == 49 || code == 80 || (code >= 89 && code <= 98) || code == 103 || code == 104)
        return CheckListLayout::Stores;
    return CheckListLayout::Sites;
}

const CheckListHandBack* checkListHandBack(int code)
{
    static const std::vector<CheckListHandBack> table = buildTable();
    for (const CheckListHandBack& handBack : table) {
        if (handBack.code == code)
            return &handBack;
    }
    return nullptr;
}

QStringList attendanceLine(const QString& trade, const QString& name)
{
    return {trade, name, QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
}

} // namespace dialogs
