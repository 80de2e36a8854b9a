#include "app/main_window_commands.h"

#include "common/names.h"
#include "platform/paths.h"
#include "platform/db/text_ends.h"

#include <QSettings>
#include <map>

namespace app {

namespace {

namespace W = names::window;

MainCommand open(const char* name, const char* caption, const QString& window, QList<int> functions)
{
    MainCommand c;
    c.name = QString::fromUtf8(name);
    c.caption = QString::fromUtf8(caption);
    c.window = window;
    c.functions = std::move(functions);
    return c;
}

MainCommand keepTicks(MainCommand c)
{
    c.resetsNoticeTicks = false;
    return c;
}

MainCommand resetFirst(MainCommand c)
{
    c.resetQueryPanel = true;
    return c;
}

// A window that serves several commands: its caption, caller code and the
// controls this command hides.
MainCommand configured(MainCommand c, const char* caption, int callerCode, QStringList hidden = {})
{
    c.profile.caption = QString::fromUtf8(caption);
    c.profile.callerCode = callerCode;
    c.profile.hiddenButtons = std::move(hidden);
    return c;
}

// A multi-page window: its pages come back from GrantedPages entries
// first..last, and the command selects one of them.
MainCommand pages(MainCommand c, int firstEntry, int lastEntry, int selected, WindowState state = WindowState::Keep)
{
    c.firstPageEntry = firstEntry;
    c.lastPageEntry = lastEntry;
    c.selection = PageSelection::Fixed;
    c.selectedPage = selected;
    c.state = state;
    return c;
}

MainCommand special(const char* name, const char* caption, CommandAction action, QList<int> functions = {})
{
    MainCommand c;
    c.name = QString::fromUtf8(name);
    c.caption = QString::fromUtf8(caption);
    c.action = action;
    c.functions = std::move(functions);
    return c;
}

MainCommand link(const char* name, const char* caption, const char* key)
{
    MainCommand c = special(name, caption, CommandAction::Link);
    c.link = QString::fromLatin1(key);
    return c;
}

struct EntryRow {
    const char* key;
    const char* caption;
    const QString& window;
    int function;
    const char* tag;
};

// Drop-down entries of the document buttons 9 to 12.
const EntryRow kDocumentEntries[] = {
    {"dcrk", "大材入库单", W::kBulkReceipts, 32, "1"},
    {"lxrk", "零星材料入库单", W::kSundryReceipts, 35, "2"},
    {"dczj", "大材直进直出单", W::kBulkDirectDeliveries, 38, "1"},
    {"lxzj", "零星材料直进直出单", W::kSundryDirectDeliveries, 39, "2"},
    {"dcck", "大材出库单", W::kBulkIssues, 33, "1"},
    {"lxck", "零星材料出库单", W::kSundryIssues, 36, "2"},
    {"dctk", "大材退库单", W::kBulkReturns, 34, "1"},
    {"lxtk", "零星材料退库单", W::kSundryReturns, 37, ""},
};

// Entries of button 17, site records.
const EntryRow kSiteRecordEntries[] = {
    {"AqGl", "安全检查管理", W::kSafetyInspections, 161, ""},
    {"AqGd", "安全检查归档管理", W::kSafetyArchive, 162, ""},
    {"ZlGl", "质量检查管理", W::kQualityInspections, 163, ""},
    {"ZlGd", "质量检查归档管理", W::kQualityArchive, 164, ""},
    {"AZHy", "会议纪要管理", W::kMeetingMinutes, 165, ""},
    {"AZGd", "会议纪要归档管理", W::kMeetingMinutesArchive, 166, ""},
};

// Entries of button 18, the review windows of the document kinds.
const EntryRow kReviewEntries[] = {
    {"jh1", "采购计划一级审核", W::kPlanReview1, 120, ""},
    {"jh2", "采购计划二级审核", W::kPlanReview2, 121, ""},
    {"ys1", "预算一级审核", W::kBudgetReview1, 122, ""},
    {"ys2", "预算二级审核", W::kBudgetReview2, 123, ""},
    {"fbhtsh1", "总(分)包合同一级审核", W::kContractReview1, 124, ""},
    {"fbhtsh2", "总(分)包合同二级审核", W::kContractReview2, 125, ""},
    {"fbhtbgsh", "总(分)包合同变更审核管理", W::kContractChangeReview, 126, ""},
    {"fbhtjlsh", "总(分)包合同奖励审核管理", W::kContractRewardReview, 127, ""},
    {"fbhtspsh", "总(分)包合同索赔审核", W::kContractClaimReview, 128, ""},
    {"fbhtfksh1", "总(分)包合同付款一级审核", W::kContractPaymentReview1, 129, ""},
    {"fbhtfksh2", "总(分)包合同付款二级审核", W::kContractPaymentReview2, 130, ""},
    {"fbhtjssh1", "总(分)包合同结算一级审核", W::kContractSettlementReview1, 131, ""},
    {"fbhtjssh2", "总(分)包合同结算二级审核", W::kContractSettlementReview2, 132, ""},
    {"gxhtsh1", "供销(采购)合同一级审核", W::kPurchaseContractReview1, 133, ""},
    {"gxhtsh2", "供销(采购)合同二级审核", W::kPurchaseContractReview2, 134, ""},
    {"gxhtfksh1", "供销(采购)合同付款一级审核", W::kPurchaseContractPaymentReview1, 135, ""},
    {"gxhtfksh2", "供销(采购)合同付款二级审核", W::kPurchaseContractPaymentReview2, 136, ""},
    {"gxhtjssh1", "供销(采购)合同结算一级审核", W::kPurchaseContractSettlementReview1, 137, ""},
    {"gxhtjssh2", "供销(采购)合同结算二级审核", W::kPurchaseContractSettlementReview2, 138, ""},
    {"gysfksh1", "供应商付款一级审核", W::kSupplierPaymentReview1, 139, ""},
    {"gysfksh2", "供应商付款二级审核", W::kSupplierPaymentReview2, 140, ""},
    {"gysjssh1", "供应商结算一级审核", W::kSupplierSettlementReview1, 141, ""},
    {"gysjssh2", "供应商结算二级审核", W::kSupplierSettlementReview2, 142, ""},
    {"dcrksh", "大材入库审核管理", W::kBulkReceiptReview, 143, ""},
    {"dczjsh", "大材直进直出审核管理", W::kBulkDirectDeliveryReview, 144, ""},
    {"lxrksh", "零星材料入库审核管理", W::kSundryReceiptReview, 145, ""},
    {"lxzjsh", "零星材料直进直出审核管理", W::kSundryDirectDeliveryReview, 146, ""},
    {"qtzcsh1", "其他支出一级审核", W::kOtherExpenseReview1, 147, ""},
    {"qtzcsh2", "其他支出二级审核", W::kOtherExpenseReview2, 148, ""},
    {"gzsh1", "员工工资一级审核", W::kWageSheetReview1, 149, ""},
    {"gzsh2", "员工工资二级审核", W::kWageSheetReview2, 150, ""},
    {"gzjssh1", "员工工资结算一级审核", W::kWageSettlementReview1, 151, ""},
    {"gzjssh2", "员工工资结算二级审核", W::kWageSettlementReview2, 152, ""},
    {"jksh1", "借款一级审核", W::kLoanReview1, 153, ""},
    {"jksh2", "借款二级审核", W::kLoanReview2, 154, ""},
    {"hksh1", "还款一级审核", W::kRepaymentReview1, 155, ""},
    {"hksh2", "还款二级审核", W::kRepaymentReview2, 156, ""},
    {"fksh1", "罚款一级审核", W::kFineReview1, 157, ""},
    {"fksh2", "罚款二级审核", W::kFineReview2, 158, ""},
    {"sksh1", "收款一级审核", W::kReceiptReview1, 159, ""},
    {"sksh2", "收款二级审核", W::kReceiptReview2, 160, ""},
};

template <size_t N>
void addEntryCommands(std::vector<MainCommand>& out, const EntryRow (&rows)[N])
{
    for (const EntryRow& row : rows) {
        MainCommand c = open(row.key, row.caption, row.window, {row.function});
        // The bulk return clears the query panel before its window opens.
        if (c.name == QLatin1String("dctk"))
            c.resetQueryPanel = true;
        out.push_back(std::move(c));
    }
}

template <size_t N>
QList<DropDownEntry> dropDownEntries(const EntryRow (&rows)[N], size_t first = 0, size_t count = N)
{
    QList<DropDownEntry> out;
    for (size_t i = first; i < first + count && i < N; ++i)
        out.push_back({QString::fromLatin1(rows[i].key), QString::fromUtf8(rows[i].caption),
                       QString::fromLatin1(rows[i].tag)});
    return out;
}

std::vector<MainCommand> menuCommands()
{
    const QString backupQuestion =
        QStringLiteral("数据库备份和恢复一定要在服务器电脑上做,您确认现在是在服务器电脑上吗？");
    MainCommand backup = keepTicks(configured(open("fileCopy", "数据库备份", W::kBackupRestore, {7}), "",
                                              caller::kBackup, {QStringLiteral("CmdResume")}));
    backup.question = backupQuestion;
    MainCommand restore = keepTicks(configured(open("fileReCopy", "数据库恢复", W::kBackupRestore, {8}), "",
                                               caller::kRestore, {QStringLiteral("CmdBackUp")}));
    restore.profile.modeless = true;

    return {
        // 参数设置
        keepTicks(open("mnuGdCsh", "工地参数设置", W::kSites, {1})),
        resetFirst(open("clsz", "原材料参数设置", W::kCatalogue, {2})),
        open("fileSZ", "用户及权限设置", W::kUserManagement, {3}),
        keepTicks(open("ftpsz", "Ftp主机参数设置", W::kFtpSettings, {})),
        keepTicks(open("mnu_shjb", "系统功能审核级别设置", W::kReviewLevels, {4})),
        open("mnu_CzMm", "重要功能操作密码设置", W::kOperationPasswords, {5}),
        open("mnuinit", "项目完结设置", W::kSiteCompletion, {}),
        open("mnu_News", "信息发布管理", W::kNoticePublishing, {6}),
        backup,
        restore,
        // The report layer reads through the program's own connection, so the
        // data source is the connection settings. Shown to every user; saving
        // there takes the superuser or the operation password.
        keepTicks(open("fileDataSouce", "报表数据源配置", W::kConnectionSettings, {})),
        special("tuichu", "退出", CommandAction::Exit),
        // 员工管理
        resetFirst(open("GZSHZH", "部门设置", W::kStaffTrades, {9})),
        open("ygxx", "员工信息管理", W::kEmployees, {10}),
        pages(open("mnu_YGKqDj", "员工考勤管理", W::kAttendance, {11}), 29, 31, 0, WindowState::Normal),
        pages(open("mnu_YGKqYHz", "员工月考勤汇总", W::kAttendance, {12}), 29, 31, 1, WindowState::Normal),
        pages(open("mnu_YgkqDel", "员工考勤删除管理", W::kAttendance, {13}), 29, 31, 2, WindowState::Normal),
        open("ygkh", "班组考核管理", W::kTeamAttendance, {14}),
        // 总分包合同管理
        open("mnu_HtZt", "总(分)包合同主体登记", W::kContractParties, {15}),
        open("mnu_GcHtSpxm", "总(分)包合同索赔项目管理", W::kClaimItems, {16}),
        open("mnu_GcHt", "总(分)包合同登记管理", W::kContracts, {17}),
        open("mnu_GcHtBgGL", "总(分)包合同变更管理", W::kContractChanges, {18}),
        open("mnu_GcHtSpGL", "总(分)包合同索赔管理", W::kContractClaims, {19}),
        open("mnu_GcHtJlGL", "总(分)包合同奖励管理", W::kContractRewards, {20}),
        open("mnu_GcHtZhCx", "总(分)包合同综合查询", W::kContractQuery, {21}),
        // 供应商管理
        pages(open("GYSDJ", "供应商信息管理", W::kSuppliers, {22}), 9, 13, 0, WindowState::Normal),
        resetFirst(pages(open("GYSGJ", "供应商运输工具设置", W::kSuppliers, {23}), 9, 13, 1, WindowState::Normal)),
        resetFirst(pages(open("GYSJG", "供应商原材料价格设置", W::kSuppliers, {24}), 9, 13, 2, WindowState::Normal)),
        open("mnu_GxhtADD", "供销(采购)合同管理", W::kPurchaseContracts, {25}),
        open("mnu_GxHtFind", "供销(采购)合同综合查询", W::kPurchaseContractQuery, {26}),
        // 预算管理
        open("mnu_ysdj", "预算管理", W::kBudgets, {30}),
        open("mnu_ysFind", "预算执行情况查询", W::kBudgetExecutionQuery, {31}),
        // 计划管理
        open("mnu_JHdj", "采购计划管理", W::kPurchasePlans, {27}),
        open("mnu_JhZx", "采购计划执行情况查询", W::kPlanExecutionQuery, {28}),
        open("mnu_JHHb", "采购计划综合查询", W::kPlanQuery, {29}),
        // 原材料管理
        open("munfileJCnew", "大材入库管理", W::kBulkReceipts, {32}),
        open("mnuDcOut", "大材出库管理", W::kBulkIssues, {33}),
        open("mnuDcBack", "大材退库管理", W::kBulkReturns, {34}),
        resetFirst(open("lxDj", "零星材料入库管理", W::kSundryReceipts, {35})),
        // The returns book sundry receipts of the same table under the same right.
        open("mnuTh", "退货管理", W::kGoodsReturns, {35}),
        resetFirst(open("lxOut", "零星材料出库管理", W::kSundryIssues, {36})),
        open("mnuLxclTk", "零星材料退库管理", W::kSundryReturns, {37}),
        open("mnu_Dczjzc", "大材直进直出管理", W::kBulkDirectDeliveries, {38}),
        open("mnu_Lxzjzc", "零星材料直进直出管理", W::kSundryDirectDeliveries, {39}),
        open("munfileZLnew", "租赁材料出入库管理", W::kRentedMaterials, {40}),
        open("mnu_sbzl", "租赁设备管理", W::kMachineryRental, {41}),
        open("mnu_jydj", "借(领)用管理", W::kBorrowing, {42}),
        open("mnu_ghdj", "归还管理", W::kBorrowingReturns, {43}),
        open("mnu_jyfind", "借用查询", W::kBorrowingQuery, {44}),
        pages(open("mnu_clbs", "原材料报损管理", W::kLosses, {45}), 14, 15, 0, WindowState::Normal),
        pages(open("mnu_clbsFind", "原材料报损查询", W::kLosses, {46}), 14, 15, 1, WindowState::Normal),
        open("mnu_YclDb", "原材料调拨管理", W::kTransfers, {47}),
        open("mnu_Pd", "原材料库存盘点管理", W::kStocktake, {48}),
        open("mnuDc", "原材料库存查询", W::kStockQuery, {49}),
        open("mnu_zhcx", "工地原材料综合查询", W::kSiteMaterialSummary, {50}),
        // 固定资产管理
        pages(open("mnu_gdzcGz", "固定资产购置管理", W::kFixedAssets, {51}), 16, 18, 0),
        pages(open("mnu_gdzcZj", "固定资产折旧管理", W::kFixedAssets, {52}), 16, 18, 1),
        pages(open("mnu_gdzctj", "固定资产使用统计", W::kFixedAssets, {53}), 16, 18, 2),
        // 运力管理
        open("fileYL", "运输管理", W::kHaulage, {54}),
        // 财务管理
        configured(open("mnu_RzXm", "收款科目设置", W::kSubjects, {55}), "收款类别登记", caller::kReceipts),
        open("fileru_cz", "收款管理", W::kReceipts, {56}),
        open("mnu_Gz", "员工工资管理", W::kWageSheets, {57}),
        keepTicks(open("mnu_Gzjs", "员工工资结算管理", W::kWageSettlements, {58})),
        open("mnu_gysfk", "供应商(无合同)付款管理", W::kSupplierPayments, {59}),
        open("GYSJS", "供应商(无合同)结算管理", W::kSupplierSettlements, {60}),
        open("mnu_GxHtFKADD", "供销(采购)合同付款管理", W::kPurchaseContractPayments, {61}),
        open("mnu_GxHtJs", "供销(采购)合同结算管理", W::kPurchaseContractSettlements, {62}),
        open("mnu_fbsfk", "总(分)包合同收(付)款管理", W::kContractPayments, {63}),
        open("mnu_GcHtJsGL", "总(分)包合同结算管理", W::kContractSettlements, {64}),
        open("mnu_dwwl", "单位往来帐综合查询", W::kCounterpartAccounts, {65}),
        open("mnu_jk", "借款管理", W::kLoans, {66}),
        open("mnu_hk", "还款管理", W::kRepayments, {67}),
        pages(open("mnu_JkHkFind", "借款还款查询", W::kLoanRepaymentQuery, {68}), 21, 23, 2),
        open("mnu_Fkd", "罚款管理", W::kFines, {69}),
        configured(open("mnu_qtxm", "其它支出科目设置", W::kSubjects, {70}), "其它支出科目登记",
                   caller::kOtherExpenses),
        open("qita", "其它支出管理", W::kOtherExpenses, {71}),
        pages(open("mnu_xjye", "期初现金余额设置", W::kCash, {72}), 24, 25, 0),
        pages(open("mnu_xjRj", "现金日记帐", W::kCash, {73}), 24, 25, 1),
        pages(open("mnu_Zhxx", "银行帐户信息管理", W::kBankAccounts, {74}), 26, 28, 0),
        resetFirst(pages(open("mnu_bankC", "银行存款取款管理", W::kBankAccounts, {75}), 26, 28, 1)),
        resetFirst(pages(open("mnu_bankCK", "银行日记帐", W::kBankAccounts, {76}), 26, 28, 2)),
        // 报表
        resetFirst(open("filejc", "大材入库明细报表", W::kBulkReceiptDetailReport, {77})),
        open("fileTj", "大材入库统计报表", W::kBulkReceiptStatisticsReport, {78}),
        open("mnuDcOutMx", "大材出库明细报表", W::kBulkIssueDetailReport, {79}),
        open("mnuDcOutTj", "大材出库统计报表", W::kBulkIssueStatisticsReport, {80}),
        open("mnuDcInMx", "大材退库明细报表", W::kBulkReturnDetailReport, {81}),
        open("mnuDcInTj", "大材退库统计报表", W::kBulkReturnStatisticsReport, {82}),
        open("fileyclbb", "零星材料出入库明细报表", W::kSundryMovementDetailReport, {83}),
        resetFirst(open("lxtj101", "零星材料出入库统计报表", W::kSundryMovementStatisticsReport, {84})),
        open("mnuLxInMx", "零星材料退库明细报表", W::kSundryReturnDetailReport, {85}),
        open("mnuLxInTj", "零星材料退库统计报表", W::kSundryReturnStatisticsReport, {86}),
        open("mnu_DczjzcMx", "大材直进直出明细报表", W::kBulkDirectDeliveryDetailReport, {87}),
        open("mnu_DczjzcTj", "大材直进直出统计报表", W::kBulkDirectDeliveryStatisticsReport, {88}),
        open("mnu_LxclzjzcMx", "零星材料直进直出明细报表", W::kSundryDirectDeliveryDetailReport, {89}),
        open("mnu_LxclzjzcTj", "零星材料直进直出统计报表", W::kSundryDirectDeliveryStatisticsReport, {90}),
        open("mnuzlMX", "租赁材料租金结算明细报表", W::kRentedMaterialDetailReport, {91}),
        open("mnu_zlTj", "租赁材料租金结算统计报表", W::kRentedMaterialStatisticsReport, {92}),
        open("mnu_zlclJyQd", "租赁材料结余清单报表", W::kRentedMaterialBalanceReport, {93}),
        open("mnu_zlsbmx", "租赁设备明细报表", W::kMachineryRentalReport, {94}),
        open("mnu_gdzlmx", "固定资产明细报表", W::kFixedAssetReport, {95}),
        keepTicks(configured(open("mnu_cldbMx", "材料调拨明细报表", W::kTransferQuery, {96}), "调拨明细报表",
                             caller::kTransferDetail)),
        configured(open("signTable", "员工工资明细报表", W::kPaymentRecordReport, {97}), "员工工资明细报表",
                   caller::kWagePayments),
        open("mnu_yggzjsmx", "员工工资结算明细报表", W::kWageSettlementReport, {98}),
        configured(open("mnu_gysfkmx", "供应商付款明细报表", W::kPaymentRecordReport, {99}), "供应商付款明细报表",
                   caller::kSupplierPayments),
        open("mnu_gysjsmx", "供应商结算明细报表", W::kSupplierSettlementReport, {100}),
        open("mnu_ylmx", "运力明细报表", W::kHaulageReport, {101}),
        open("mnu_jkhkmx", "借款还款明细报表", W::kLoanRepaymentReport, {102}),
        open("mnu_FakMx", "罚款明细报表", W::kFineReport, {103}),
        open("mnu_Bankbb", "银行存取款报表", W::kBankDepositReport, {104}),
        configured(open("mnu_QtZcMx", "其它支出明细报表", W::kOtherExpenseDetailReport, {105}), "其它支出明细报表",
                   caller::kOtherExpenses),
        configured(open("mnu_QtZcTj", "其它支出统计报表", W::kOtherExpenseStatisticsReport, {106}), "其它支出统计报表",
                   caller::kOtherExpenses),
        configured(open("mnu_RzMx", "收款明细报表", W::kOtherExpenseDetailReport, {107}), "收款明细报表", caller::kReceipts),
        open("mnu_XjrjzMx", "现金日记账明细报表", W::kCashJournalReport, {108}),
        open("mnu_YhrjzMx", "银行日记帐明细报表", W::kBankJournalReport, {109}),
        configured(open("mnu_rptHtBgMx", "总(分)包合同变更明细报表", W::kContractReports, {110}), "合同变更明细报表", 1),
        configured(open("mnu_rptHtFkMx", "总(分)包合同付款明细报表", W::kContractReports, {111}), "合同付款明细报表", 2),
        configured(open("mnu_rptHtSpMx", "总(分)包合同索赔明细报表", W::kContractReports, {112}), "合同索赔明细报表", 3),
        configured(open("mnu_rptHtJlMx", "总(分)包合同奖励明细报表", W::kContractReports, {113}), "合同奖励明细报表", 4),
        configured(open("mnu_rptHtJsMx", "总(分)包合同结算明细报表", W::kContractReports, {114}), "合同结算明细报表", 5),
        resetFirst(open("hgfhf", "工程利润统计报表", W::kCostStatistics, {115})),
        // 审核中心
        open("mnu_DJSH", "审核中心", W::kReviewCentre, {}),
        // 帮助
        special("mnu_Help", "联机帮助", CommandAction::Help),
        link("zxjl01", "在线技术支持一", "support1"),
        link("zxjl02", "在线技术支持二", "support2"),
        link("mnu_MainNet", "官方网站", "website"),
    };
}

std::vector<MainCommand> toolbarCommands()
{
    MainCommand attendance = open("Toolbar1_6", "考勤", W::kAttendance, {11, 12, 13});
    attendance.firstPageEntry = 29;
    attendance.lastPageEntry = 31;
    MainCommand suppliers = open("Toolbar1_13", "供应商", W::kSuppliers, {22, 23, 24});
    suppliers.firstPageEntry = 9;
    suppliers.lastPageEntry = 13;
    suppliers.selection = PageSelection::LastOffered;
    suppliers.state = WindowState::Maximised;
    return {
        special("Toolbar1_1", "锁定", CommandAction::Lock),
        special("Toolbar1_2", "解锁", CommandAction::Unlock),
        special("Toolbar1_3", "退出", CommandAction::Exit),
        special("Toolbar1_4", "查询", CommandAction::ShowQueryArea),
        keepTicks(open("Toolbar1_5", "直观图", W::kUsageChart, {116})),
        attendance,
        special("Toolbar1_7", "合同", CommandAction::Nothing),
        open("Toolbar1_8", "计划", W::kPurchasePlans, {27}),
        suppliers,
        open("Toolbar1_14", "工地成本", W::kCostStatistics, {115}),
        open("Toolbar1_15", "施工日志", W::kSiteLogs, {117}),
        special("Toolbar1_16", "工程签证", CommandAction::VisaTemplate, {118}),
    };
}

std::vector<MainCommand> buildCommands()
{
    std::vector<MainCommand> all = menuCommands();
    for (MainCommand& c : toolbarCommands())
        all.push_back(std::move(c));
    addEntryCommands(all, kDocumentEntries);
    addEntryCommands(all, kSiteRecordEntries);
    addEntryCommands(all, kReviewEntries);
    return all;
}

struct LayoutRow {
    MenuEntryKind kind;
    const char* name;
    const char* caption;   // groups, sub-groups and the item without command
    const char* parent;
    bool hiddenByDesign = false;
};

using K = MenuEntryKind;

const LayoutRow kMenuLayout[] = {
    {K::Group, "file", "参数设置", ""},
    {K::Item, "mnuGdCsh", "", "file"},
    {K::Separator, "line_gdcs", "", "file"},
    {K::Item, "clsz", "", "file"},
    {K::Separator, "line_yclsz", "", "file"},
    {K::Item, "fileSZ", "", "file"},
    {K::Item, "ftpsz", "", "file"},
    {K::Item, "mnu_shjb", "", "file"},
    {K::Item, "mnu_CzMm", "", "file"},
    {K::Item, "mnuinit", "", "file"},
    {K::Item, "mnu_News", "", "file"},
    {K::Separator, "line_yhsz", "", "file"},
    {K::Item, "fileCopy", "", "file"},
    {K::Item, "fileReCopy", "", "file"},
    {K::Item, "fileDataSouce", "", "file"},
    {K::Separator, "line_sjk", "", "file"},
    {K::Item, "tuichu", "", "file"},

    {K::Group, "yugong", "员工管理", ""},
    {K::Item, "GZSHZH", "", "yugong"},
    {K::Item, "ygxx", "", "yugong"},
    {K::Separator, "line_ygxx", "", "yugong"},
    {K::Item, "mnu_YGKqDj", "", "yugong"},
    {K::Item, "mnu_YGKqYHz", "", "yugong"},
    {K::Item, "mnu_YgkqDel", "", "yugong"},
    {K::Item, "ygkh", "", "yugong"},

    {K::Group, "mnu_HTmanage", "总分包合同管理", ""},
    {K::Item, "mnu_HtZt", "", "mnu_HTmanage"},
    {K::Item, "mnu_GcHtSpxm", "", "mnu_HTmanage"},
    {K::Item, "mnu_GcHt", "", "mnu_HTmanage"},
    {K::Item, "mnu_GcHtBgGL", "", "mnu_HTmanage"},
    {K::Item, "mnu_GcHtSpGL", "", "mnu_HTmanage"},
    {K::Item, "mnu_GcHtJlGL", "", "mnu_HTmanage"},
    {K::Item, "mnu_GcHtZhCx", "", "mnu_HTmanage"},
    {K::Separator, "line_ht", "", "mnu_HTmanage"},

    {K::Group, "gysh", "供应商管理", ""},
    {K::Item, "GYSDJ", "", "gysh"},
    {K::Separator, "Gxht01", "", "gysh"},
    {K::Item, "GYSGJ", "", "gysh"},
    {K::Item, "GYSJG", "", "gysh"},
    {K::Separator, "Gxht02", "", "gysh"},
    {K::Item, "mnu_GxhtADD", "", "gysh"},
    {K::Item, "mnu_GxHtFind", "", "gysh"},
    {K::Separator, "gys", "", "gysh"},

    {K::Group, "mnu_ysgl", "预算管理", ""},
    {K::Item, "mnu_ysdj", "", "mnu_ysgl"},
    {K::Item, "mnu_ysFind", "", "mnu_ysgl"},
    {K::Separator, "a118", "", "mnu_ysgl"},

    {K::Group, "mnu_jh", "计划管理", ""},
    {K::Item, "mnu_JHdj", "", "mnu_jh"},
    {K::Item, "mnu_JhZx", "", "mnu_jh"},
    {K::Item, "mnu_JHHb", "", "mnu_jh"},
    {K::Separator, "jh", "", "mnu_jh"},

    {K::Group, "ycl", "原材料管理", ""},
    {K::Item, "munfileJCnew", "", "ycl"},
    {K::Item, "mnuDcOut", "", "ycl"},
    {K::Item, "mnuDcBack", "", "ycl"},
    {K::Separator, "line_dcrk", "", "ycl"},
    {K::Item, "lxDj", "", "ycl"},
    {K::Item, "mnuTh", "", "ycl"},
    {K::Item, "lxOut", "", "ycl"},
    {K::Item, "mnuLxclTk", "", "ycl"},
    {K::Separator, "line_lxrk", "", "ycl"},
    {K::Item, "mnu_Dczjzc", "", "ycl"},
    {K::Item, "mnu_Lxzjzc", "", "ycl"},
    {K::Separator, "line_zjzc", "", "ycl"},
    {K::Item, "munfileZLnew", "", "ycl"},
    {K::Item, "mnu_sbzl", "", "ycl"},
    {K::Separator, "line_zlcl", "", "ycl"},
    {K::SubGroup, "mnu_jjgl", "借(领)用管理", "ycl"},
    {K::Item, "mnu_jydj", "", "mnu_jjgl"},
    {K::Item, "mnu_ghdj", "", "mnu_jjgl"},
    {K::Item, "mnu_jyfind", "", "mnu_jjgl"},
    {K::Separator, "jy", "", "mnu_jjgl"},
    {K::Separator, "line_jygl", "", "ycl"},
    {K::SubGroup, "mnu_YclBs", "原材料报损管理", "ycl"},
    {K::Item, "mnu_clbs", "", "mnu_YclBs"},
    {K::Item, "mnu_clbsFind", "", "mnu_YclBs"},
    {K::Separator, "bs", "", "mnu_YclBs"},
    {K::Item, "mnu_YclDb", "", "ycl"},
    {K::Item, "mnu_Pd", "", "ycl"},
    {K::Item, "mnuDc", "", "ycl"},
    {K::Item, "mnu_zhcx", "", "ycl"},

    {K::Group, "mnu_gdzc", "固定资产管理", ""},
    {K::Item, "mnu_gdzcGz", "", "mnu_gdzc"},
    {K::Item, "mnu_gdzcZj", "", "mnu_gdzc"},
    {K::Item, "mnu_gdzctj", "", "mnu_gdzc"},
    {K::Separator, "gdzc", "", "mnu_gdzc"},

    {K::Group, "fileYL1", "运力管理", ""},
    {K::Item, "fileYL", "", "fileYL1"},
    {K::Separator, "ys", "", "fileYL1"},

    {K::Group, "fileru", "财务管理", ""},
    {K::Item, "mnu_RzXm", "", "fileru"},
    {K::Item, "fileru_cz", "", "fileru"},
    {K::Separator, "line_skgl", "", "fileru"},
    {K::Item, "mnu_Gz", "", "fileru"},
    {K::Item, "mnu_Gzjs", "", "fileru"},
    {K::Item, "mnu_gysfk", "", "fileru"},
    {K::Item, "GYSJS", "", "fileru"},
    {K::Item, "mnu_GxHtFKADD", "", "fileru"},
    {K::Item, "mnu_GxHtJs", "", "fileru"},
    {K::Item, "mnu_fbsfk", "", "fileru"},
    {K::Item, "mnu_GcHtJsGL", "", "fileru"},
    {K::Item, "mnu_dwwl", "", "fileru"},
    {K::Separator, "line_fkgl", "", "fileru"},
    {K::Item, "mnu_jk", "", "fileru"},
    {K::Item, "mnu_hk", "", "fileru"},
    {K::Item, "mnu_JkHkFind", "", "fileru"},
    {K::Item, "mnu_Fkd", "", "fileru"},
    {K::Separator, "line_jkgl", "", "fileru"},
    {K::Item, "mnu_qtxm", "", "fileru"},
    {K::Item, "qita", "", "fileru"},
    {K::Separator, "line_qtzc", "", "fileru"},
    {K::Item, "mnu_xjye", "", "fileru"},
    {K::Item, "mnu_xjRj", "", "fileru"},
    {K::Separator, "line_xjgl", "", "fileru"},
    {K::Item, "mnu_Zhxx", "", "fileru"},
    {K::Item, "mnu_bankC", "", "fileru"},
    {K::Item, "mnu_bankQ", "银行取款", "fileru", true},
    {K::Item, "mnu_bankCK", "", "fileru"},

    {K::Group, "bb", "报表", ""},
    {K::SubGroup, "mnu_clbb", "材料报表", "bb"},
    {K::Item, "filejc", "", "mnu_clbb"},
    {K::Item, "fileTj", "", "mnu_clbb"},
    {K::Item, "mnuDcOutMx", "", "mnu_clbb"},
    {K::Item, "mnuDcOutTj", "", "mnu_clbb"},
    {K::Item, "mnuDcInMx", "", "mnu_clbb"},
    {K::Item, "mnuDcInTj", "", "mnu_clbb"},
    {K::Separator, "line_dcbb", "", "mnu_clbb"},
    {K::Item, "fileyclbb", "", "mnu_clbb"},
    {K::Item, "lxtj101", "", "mnu_clbb"},
    {K::Item, "mnuLxInMx", "", "mnu_clbb"},
    {K::Item, "mnuLxInTj", "", "mnu_clbb"},
    {K::Separator, "line_lxbb", "", "mnu_clbb"},
    {K::Item, "mnu_DczjzcMx", "", "mnu_clbb"},
    {K::Item, "mnu_DczjzcTj", "", "mnu_clbb"},
    {K::Item, "mnu_LxclzjzcMx", "", "mnu_clbb"},
    {K::Item, "mnu_LxclzjzcTj", "", "mnu_clbb"},
    {K::Separator, "line_zjzcbb", "", "bb"},
    {K::SubGroup, "mnu_zlclbb", "租赁材料和设备报表", "bb"},
    {K::Item, "mnuzlMX", "", "mnu_zlclbb"},
    {K::Item, "mnu_zlTj", "", "mnu_zlclbb"},
    {K::Item, "mnu_zlclJyQd", "", "mnu_zlclbb"},
    {K::Item, "mnu_zlsbmx", "", "mnu_zlclbb"},
    {K::Separator, "mnu_linezl", "", "mnu_zlclbb"},
    {K::Item, "mnu_gdzlmx", "", "bb"},
    {K::Item, "mnu_cldbMx", "", "bb"},
    {K::Separator, "line_zlbb", "", "bb"},
    {K::Item, "signTable", "", "bb"},
    {K::Item, "mnu_yggzjsmx", "", "bb"},
    {K::Item, "mnu_gysfkmx", "", "bb"},
    {K::Item, "mnu_gysjsmx", "", "bb"},
    {K::Separator, "line_fkbb", "", "bb"},
    {K::Item, "mnu_ylmx", "", "bb"},
    {K::Item, "mnu_jkhkmx", "", "bb"},
    {K::Item, "mnu_FakMx", "", "bb"},
    {K::Item, "mnu_Bankbb", "", "bb"},
    {K::Item, "mnu_QtZcMx", "", "bb"},
    {K::Item, "mnu_QtZcTj", "", "bb"},
    {K::Item, "mnu_RzMx", "", "bb"},
    {K::Item, "mnu_XjrjzMx", "", "bb"},
    {K::Item, "mnu_YhrjzMx", "", "bb"},
    {K::Separator, "line_skbb", "", "bb"},
    {K::SubGroup, "mnu_htbb", "总(分)包合同报表", "bb"},
    {K::Item, "mnu_rptHtBgMx", "", "mnu_htbb"},
    {K::Item, "mnu_rptHtFkMx", "", "mnu_htbb"},
    {K::Item, "mnu_rptHtSpMx", "", "mnu_htbb"},
    {K::Item, "mnu_rptHtJlMx", "", "mnu_htbb"},
    {K::Item, "mnu_rptHtJsMx", "", "mnu_htbb"},
    {K::Separator, "line_htbb", "", "mnu_htbb"},
    {K::Item, "hgfhf", "", "bb"},

    {K::Item, "mnu_DJSH", "", ""},

    {K::Group, "mnuHelp", "帮助", ""},
    {K::Item, "mnu_Help", "", "mnuHelp"},
    {K::Item, "zxjl01", "", "mnuHelp"},
    {K::Item, "zxjl02", "", "mnuHelp"},
    {K::Item, "mnu_MainNet", "", "mnuHelp"},
};

} // namespace

const std::vector<MainCommand>& mainCommands()
{
    static const std::vector<MainCommand> commands = buildCommands();
    return commands;
}

const MainCommand* findCommand(const QString& name)
{
    static const std::map<QString, const MainCommand*> index = [] {
        std::map<QString, const MainCommand*> out;
        for (const MainCommand& c : mainCommands())
            out[c.name] = &c;
        return out;
    }();
    const auto found = index.find(name);
    return found == index.end() ? nullptr : found->second;
}

const std::vector<MenuEntry>& menuLayout()
{
    static const std::vector<MenuEntry> layout = [] {
        std::vector<MenuEntry> out;
        for (const LayoutRow& row : kMenuLayout) {
            MenuEntry entry{row.kind, QString::fromLatin1(row.name), QString::fromUtf8(row.caption),
                            QString::fromLatin1(row.parent), row.hiddenByDesign};
            if (row.kind == MenuEntryKind::Separator)
                entry.caption = QStringLiteral("-");
            else if (const MainCommand* c = findCommand(entry.name); c && entry.caption.isEmpty())
                entry.caption = c->caption;
            out.push_back(std::move(entry));
        }
        return out;
    }();
    return layout;
}

QStringList lockableMenuEntries()
{
    return {QStringLiteral("file"),     QStringLiteral("yugong"),       QStringLiteral("ycl"),
            QStringLiteral("fileru"),   QStringLiteral("bb"),           QStringLiteral("mnu_HTmanage"),
            QStringLiteral("fileYL1"),  QStringLiteral("mnu_jh"),       QStringLiteral("mnu_gdzc"),
            QStringLiteral("gysh"),     QStringLiteral("mnu_ysgl"),     QStringLiteral("mnu_DJSH")};
}

const std::vector<ToolbarButton>& toolbarLayout()
{
    static const std::vector<ToolbarButton> layout = {
        {1, QStringLiteral("锁定"), QStringLiteral("琐定")},
        {2, QStringLiteral("解锁"), QStringLiteral("解琐")},
        {3, QStringLiteral("退出"), QStringLiteral("退出")},
        {4, QStringLiteral("查询"), QStringLiteral("查询")},
        {5, QStringLiteral("直观图"), QStringLiteral("直观图")},
        {6, QStringLiteral("考勤")},
        {7, QStringLiteral("合同"), {}, {}, true},
        {8, QStringLiteral("计划")},
        {9, QStringLiteral("入库单"), {}, dropDownEntries(kDocumentEntries, 0, 2)},
        {10, QStringLiteral("直进单"), {}, dropDownEntries(kDocumentEntries, 2, 2)},
        {11, QStringLiteral("出库单"), {}, dropDownEntries(kDocumentEntries, 4, 2)},
        {12, QStringLiteral("退库单"), {}, dropDownEntries(kDocumentEntries, 6, 2)},
        {13, QStringLiteral("供应商")},
        {14, QStringLiteral("工地成本")},
        {15, QStringLiteral("施工日志")},
        {16, QStringLiteral("工程签证")},
        {17, QStringLiteral("安全质量"), {}, dropDownEntries(kSiteRecordEntries)},
        {18, QStringLiteral("单据审核"), {}, dropDownEntries(kReviewEntries)},
    };
    return layout;
}

QStringList workflowDiagrams()
{
    return {QStringLiteral("LcPic/拓扑图.jpg"),     QStringLiteral("LcPic/如何开始.jpg"),
            QStringLiteral("LcPic/计划预算.jpg"),   QStringLiteral("LcPic/采购流程.jpg"),
            QStringLiteral("LcPic/材料流程.jpg"),   QStringLiteral("LcPic/总分包合同流程.jpg"),
            QStringLiteral("LcPic/其它资金流程.jpg"), QStringLiteral("LcPic/固定资产流程.jpg")};
}

QString helpFile()
{
    return platform::AppPaths::shareFile(QStringLiteral("help/Velkanhelp.html"));
}

QString linkAddress(const QString& key)
{
    QSettings settings(platform::AppPaths::dataFile(QStringLiteral("settings.ini")), QSettings::IniFormat);
    return platform::trimmedText(settings.value(QStringLiteral("links/") + key).toString());
}

} // namespace app
