/*
 * Defines the QString names that names.h declares extern, and offers two lists that gather them,
 * one of the windows and one of the review kinds. Each list is built inside its all() function on
 * the first call and kept for the rest of the run, while the strings are built earlier, during
 * static initialisation. So all() must not be called by an initialiser that runs before these
 * strings. A new name needs three entries: the declaration in names.h, the definition here and,
 * for a window or review kind, its place in the list.
 */
#include "common/names.h"

namespace names {

namespace window {

// Returns a reference to a single list shared by all callers, valid until the program ends, so a
// caller that wants to sort or filter it must take a copy. Being in the list says only that the
// name exists: names.h also holds names of windows not built yet, so a lookup made from this list
// must cope with a name that has no window behind it.
const QStringList& all()
{
    // A local static is filled once, at the first call, and C++ makes that step safe against two
    // threads arriving together. It copies the strings as they are at that moment: a call made
    // before the constants below were built would store empty names for good. A constant left out
    // of this list still compiles and links, and is simply missing from the result; one listed but
    // never defined fails at link time. The order is that of the list, not of the definitions:
    // kMovementLedger is defined beside the stock windows but comes last here.
    static const QStringList names = {
        kMainWindow, kCover, kLoading, kLogin, kFirstRun, kConnectionSettings, kFtpSettings, kPasswordChange,
        kQueryPanel, kDate, kSymbols, kPaperChoice, kStaffList, kImport, kUserManagement, kOperationPasswords,
        kOperationPasswordPrompt, kStaffTrades, kNoticePublishing, kUnreadNotices, kMyMessages, kBackupRestore,
        kFileChooser, kSites, kSiteCompletion, kCatalogue, kStockQuery, kStocktake, kStoreCopy, kPickList,
        kCheckList, kQueryConditions, kBatchPicker, kBatchPickerWithTree, kDocumentFinder, kReturnSearch, kReviewLevels,
        kReviewCentre, kBulkReceipts, kBulkReceiptReview, kBulkReceiptDetailReport,
        kBulkReceiptStatisticsReport, kBulkIssues, kBulkIssueDetailReport, kBulkIssueStatisticsReport,
        kBulkReturns, kBulkReturnDetailReport, kBulkReturnStatisticsReport, kSundryReceipts,
        kSundryReceiptReview, kSundryMovementDetailReport, kSundryMovementStatisticsReport, kSundryIssues,
        kSundryReturns, kSundryReturnDetailReport, kSundryReturnStatisticsReport, kBulkDirectDeliveries,
        kBulkDirectDeliveryReview, kBulkDirectDeliveryDetailReport, kBulkDirectDeliveryStatisticsReport,
        kSundryDirectDeliveries, kSundryDirectDeliveryReview, kSundryDirectDeliveryDetailReport,
        kSundryDirectDeliveryStatisticsReport, kLosses, kTransfers, kTransferQuery, kSiteMaterialSummary,
        kUsageChart, kGoodsReturns, kSuppliers, kSupplierPayments, kSupplierPaymentReview1,
        kSupplierPaymentReview2, kSupplierSettlements, kSupplierSettlementReview1, kSupplierSettlementReview2,
        kSettlementQuery, kSupplierSettlementReport, kPurchasePlans, kPlanMergeConditions, kPlanExecutionQuery,
        kPlanQuery, kPlanReview1, kPlanReview2, kBudgets, kBudgetExecutionQuery, kBudgetReview1,
        kBudgetReview2, kPurchaseContracts, kPurchaseContractReview1, kPurchaseContractReview2,
        kPurchaseContractQuery, kPurchaseContractPayments, kPurchaseContractPaymentReview1,
        kPurchaseContractPaymentReview2, kPurchaseContractSettlements, kPurchaseContractSettlementReview1,
        kPurchaseContractSettlementReview2, kContractParties, kContracts, kContractReview1, kContractReview2,
        kClaimItems, kContractClaims, kContractClaimReview, kContractRewards, kContractRewardReview,
        kContractChanges, kContractChangeReview, kContractPayments, kContractPaymentReview1,
        kContractPaymentReview2, kContractSettlements, kContractSettlementReview1, kContractSettlementReview2,
        kContractQuery, kCounterpartAccounts, kContractReports, kCash, kBankAccounts, kCashJournalReport,
        kBankJournalReport, kBankDepositReport, kSubjects, kOtherExpenses, kOtherExpenseReview1,
        kOtherExpenseReview2, kOtherExpenseDetailReport, kOtherExpenseStatisticsReport, kReceipts,
        kReceiptReview1, kReceiptReview2, kLoans, kLoanReview1, kLoanReview2, kRepayments, kRepaymentReview1,
        kRepaymentReview2, kLoanRepaymentQuery, kLoanRepaymentReport, kFixedAssets, kFixedAssetReport,
        kCostStatistics, kPaymentRecordReport, kBudgetComparison, kSiteCostStatistics, kEmployees, kFines, kFineReview1, kFineReview2, kFineReport,
        kWageSheets, kBatchWageSheets, kWageSheetReview1, kWageSheetReview2, kWageSettlements,
        kWageSettlementReview1, kWageSettlementReview2, kWageSettlementReport, kAttendance, kTeamAttendance, kAttendanceYear,
        kRentedMaterials, kRentedMaterialDetailReport, kRentedMaterialStatisticsReport,
        kRentedMaterialBalanceReport, kMachineryRental, kMachineryRentalReport, kBorrowing, kBorrowingReturns,
        kBorrowingQuery, kHaulage, kHaulageReport, kSiteLogs, kSiteLogDialog, kSafetyInspections,
        kSafetyArchive, kQualityInspections, kQualityArchive, kMeetingMinutes, kMeetingMinutesArchive,
        kMovementLedger
    };
    // The constants may be used above although their definitions follow further down, because
    // names.h has already declared them extern.
    return names;
}

} // namespace window

namespace review_kind {

// Works as window::all() does, for the document kinds instead of the windows. The two functions
// share a name, as do some constants of the sibling namespaces in names.h, so call them qualified:
// with using-directives for both namespaces, a bare all() would be ambiguous.
const QStringList& all()
{
    // Built on the first call, with the same need for the constants to be ready. Every kind listed
    // has at least one review window among the window names, while issues and returns from site
    // have neither a kind nor a review window.
    static const QStringList names = {
        kPurchasePlan, kBudget, kContract, kContractChange, kContractReward, kContractClaim, kContractPayment,
        kContractSettlement, kPurchaseContract, kPurchaseContractPayment, kPurchaseContractSettlement,
        kSupplierPayment, kSupplierSettlement, kBulkReceipt, kBulkDirectDelivery, kSundryReceipt,
        kSundryDirectDelivery, kLoan, kRepayment, kFine, kOtherExpense, kWageSheet, kWageSettlement, kReceipt
    };
    // The strings are implicitly shared, so the list holds references to the same character data
    // as the constants and not a second set of texts.
    return names;
}

} // namespace review_kind

} // namespace names

// The names live here, once: an inline QString in the header would be
// initialised again by every file that includes it, and the program would
// run all of those copies before its first window shows. They come first
// among the initialisers, as any other file's static tables may read them.
#define QUARROW_NAME_INIT __attribute__((init_priority(1000)))

namespace names::window {
// The attribute stands between the name and the equals sign, and every constant here needs it.
// Lower priorities run first and an initialiser without one runs after all numbered ones, so a
// plain static table in another file finds these strings filled. One with priority 1000 or lower
// has no such promise. Within this file, equal priorities run from top to bottom. The constants
// have external linkage, although const at namespace scope would make them local to the file, only
// because names.h declares them extern first.
const QString kMainWindow QUARROW_NAME_INIT = QStringLiteral("Quarrow管理系统");
const QString kCover QUARROW_NAME_INIT = QStringLiteral("封面");
const QString kLoading QUARROW_NAME_INIT = QStringLiteral("加载");
// The text is a key, so a single different character makes it another name: 登录 would not match 登陆.
const QString kLogin QUARROW_NAME_INIT = QStringLiteral("登陆");
const QString kFirstRun QUARROW_NAME_INIT = QStringLiteral("首次运行");
const QString kConnectionSettings QUARROW_NAME_INIT = QStringLiteral("数据库参数设置");
// Keys come in two styles, Chinese titles and codes such as this one. Neither can be worked out
// from the identifier, so use the constant and never build the text.
const QString kFtpSettings QUARROW_NAME_INIT = QStringLiteral("FrmFTP");
const QString kPasswordChange QUARROW_NAME_INIT = QStringLiteral("密码修改");
// This is a different window from kQueryConditions, the dialog that takes the query_conditions
// caller codes.
const QString kQueryPanel QUARROW_NAME_INIT = QStringLiteral("FrmFind");
const QString kDate QUARROW_NAME_INIT = QStringLiteral("日期");
const QString kSymbols QUARROW_NAME_INIT = QStringLiteral("特殊符号");
const QString kPaperChoice QUARROW_NAME_INIT = QStringLiteral("打印纸张选择");
const QString kStaffList QUARROW_NAME_INIT = QStringLiteral("FrmTy");
const QString kImport QUARROW_NAME_INIT = QStringLiteral("导入");
const QString kUserManagement QUARROW_NAME_INIT = QStringLiteral("用户管理");
const QString kOperationPasswords QUARROW_NAME_INIT = QStringLiteral("重要功能操作密码设置");
const QString kOperationPasswordPrompt QUARROW_NAME_INIT = QStringLiteral("FrmCzmm");
const QString kStaffTrades QUARROW_NAME_INIT = QStringLiteral("职务设置");
const QString kNoticePublishing QUARROW_NAME_INIT = QStringLiteral("FrmNews");
// This name is the whole beginning of the next one, FrmNewsShow2. Compare complete strings: a
// startsWith or contains test for this window would also accept the other.
const QString kUnreadNotices QUARROW_NAME_INIT = QStringLiteral("FrmNewsShow");
const QString kMyMessages QUARROW_NAME_INIT = QStringLiteral("FrmNewsShow2");
const QString kBackupRestore QUARROW_NAME_INIT = QStringLiteral("数据库备份与恢复");
// Close to kBackupRestore in wording, 数据库恢复 against 数据库备份与恢复, but a separate window with its own
// key.
const QString kFileChooser QUARROW_NAME_INIT = QStringLiteral("数据库恢复");
const QString kSites QUARROW_NAME_INIT = QStringLiteral("gdcs");
const QString kSiteCompletion QUARROW_NAME_INIT = QStringLiteral("FrmShowGd");
const QString kCatalogue QUARROW_NAME_INIT = QStringLiteral("原材料参数设置");
const QString kStockQuery QUARROW_NAME_INIT = QStringLiteral("原材料库存查询");
const QString kStocktake QUARROW_NAME_INIT = QStringLiteral("库存盘点管理");
const QString kMovementLedger QUARROW_NAME_INIT = QStringLiteral("原材料库存明细");
const QString kStoreCopy QUARROW_NAME_INIT = QStringLiteral("复制");
// The text speaks of bank accounts, but bank accounts are only mode 0 of this shared list. The
// pick_list modes also show suppliers, sites, projects, hauliers and contracts, so a caller must
// give the mode along with the name.
const QString kPickList QUARROW_NAME_INIT = QStringLiteral("银行帐号查询");
// Three pickers share the stem 批量选取: this one, kBatchPicker with nothing added and
// kBatchPickerWithTree with New. This one takes the check_list codes, the other two the
// batch_picker codes. The same number means different things in each set: 34 is kCatalogueStore in
// check_list and kTransferEntry in batch_picker.
const QString kCheckList QUARROW_NAME_INIT = QStringLiteral("批量选取Person");
// Named after the wage sheet query, yet wage sheets are only code 1 of query_conditions; receipts,
// haulage, stock items and others open the same window with their own codes.
const QString kQueryConditions QUARROW_NAME_INIT = QStringLiteral("工资表查询");
const QString kBatchPicker QUARROW_NAME_INIT = QStringLiteral("批量选取");
const QString kBatchPickerWithTree QUARROW_NAME_INIT = QStringLiteral("批量选取New");
// The finder codes reach beyond material documents: plans, budgets, machinery rental and purchase
// contracts are searched through this window too.
const QString kDocumentFinder QUARROW_NAME_INIT = QStringLiteral("原材料单据查询");
// The text names rented materials, but the return_search codes belong to returns to store and to
// borrowing. The search for rented materials goes through kDocumentFinder with
// finder::kRentedMaterials.
const QString kReturnSearch QUARROW_NAME_INIT = QStringLiteral("租赁材料查询");
const QString kReviewLevels QUARROW_NAME_INIT = QStringLiteral("FrmShJb");
const QString kReviewCentre QUARROW_NAME_INIT = QStringLiteral("FrmDjShZx");
// Bulk material appears under two words in these keys, 建材 here and 大材 in kBulkIssues, while the
// category itself is 大材. A window name therefore can't be put together from material_class::kBulk
// and a suffix.
const QString kBulkReceipts QUARROW_NAME_INIT = QStringLiteral("建材入库登记");
const QString kBulkReceiptReview QUARROW_NAME_INIT = QStringLiteral("FrmDcRkSh");
const QString kBulkReceiptDetailReport QUARROW_NAME_INIT = QStringLiteral("建材入库明细报表");
const QString kBulkReceiptStatisticsReport QUARROW_NAME_INIT = QStringLiteral("建材入库统计报表");
const QString kBulkIssues QUARROW_NAME_INIT = QStringLiteral("大材出库登记");
const QString kBulkIssueDetailReport QUARROW_NAME_INIT = QStringLiteral("建材出库明细报表");
const QString kBulkIssueStatisticsReport QUARROW_NAME_INIT = QStringLiteral("建材出库统计报表");
const QString kBulkReturns QUARROW_NAME_INIT = QStringLiteral("建材退库登记");
const QString kBulkReturnDetailReport QUARROW_NAME_INIT = QStringLiteral("建材退库明细报表");
const QString kBulkReturnStatisticsReport QUARROW_NAME_INIT = QStringLiteral("建材退库统计报表");
const QString kSundryReceipts QUARROW_NAME_INIT = QStringLiteral("零星材料入库管理");
const QString kSundryReceiptReview QUARROW_NAME_INIT = QStringLiteral("FrmLxRkSh");
const QString kSundryMovementDetailReport QUARROW_NAME_INIT = QStringLiteral("零星材料出入库明细报表");
const QString kSundryMovementStatisticsReport QUARROW_NAME_INIT = QStringLiteral("零星材料出入库统计报表");
const QString kSundryIssues QUARROW_NAME_INIT = QStringLiteral("零星材料出库管理");
const QString kSundryReturns QUARROW_NAME_INIT = QStringLiteral("零星材料退库登记");
const QString kSundryReturnDetailReport QUARROW_NAME_INIT = QStringLiteral("零星材料退库明细报表");
const QString kSundryReturnStatisticsReport QUARROW_NAME_INIT = QStringLiteral("零星材料退库统计报表");
const QString kBulkDirectDeliveries QUARROW_NAME_INIT = QStringLiteral("大材直进直出管理");
const QString kBulkDirectDeliveryReview QUARROW_NAME_INIT = QStringLiteral("FrmDcZjZcSh");
const QString kBulkDirectDeliveryDetailReport QUARROW_NAME_INIT = QStringLiteral("大材直进直出明细报表");
const QString kBulkDirectDeliveryStatisticsReport QUARROW_NAME_INIT = QStringLiteral("大材直进直出统计报表");
const QString kSundryDirectDeliveries QUARROW_NAME_INIT = QStringLiteral("零星材料直进直出管理");
const QString kSundryDirectDeliveryReview QUARROW_NAME_INIT = QStringLiteral("FrmLxZjZcSh");
const QString kSundryDirectDeliveryDetailReport QUARROW_NAME_INIT = QStringLiteral("零星材料直进直出明细报表");
const QString kSundryDirectDeliveryStatisticsReport QUARROW_NAME_INIT = QStringLiteral("零星材料直进直出统计报表");
const QString kLosses QUARROW_NAME_INIT = QStringLiteral("材料报损管理");
const QString kTransfers QUARROW_NAME_INIT = QStringLiteral("材料调拨管理");
const QString kTransferQuery QUARROW_NAME_INIT = QStringLiteral("材料调拨查询");
const QString kSiteMaterialSummary QUARROW_NAME_INIT = QStringLiteral("工地材料综合查询");
const QString kUsageChart QUARROW_NAME_INIT = QStringLiteral("原材料使用直观图");
const QString kGoodsReturns QUARROW_NAME_INIT = QStringLiteral("FrmTh");
const QString kSuppliers QUARROW_NAME_INIT = QStringLiteral("供应商管理");
// Letter case counts, as QString compares case-sensitively by default. This window ends in fk,
// while its reviews contain Fk; in the same way FrmGysJS has the reviews FrmGysJsSh1 and
// FrmGysJsSh2. Adding Sh1 to a window's name does not give the name of its review.
const QString kSupplierPayments QUARROW_NAME_INIT = QStringLiteral("FrmGysfk");
const QString kSupplierPaymentReview1 QUARROW_NAME_INIT = QStringLiteral("FrmGysFkSh1");
const QString kSupplierPaymentReview2 QUARROW_NAME_INIT = QStringLiteral("FrmGysFkSh2");
const QString kSupplierSettlements QUARROW_NAME_INIT = QStringLiteral("FrmGysJS");
const QString kSupplierSettlementReview1 QUARROW_NAME_INIT = QStringLiteral("FrmGysJsSh1");
const QString kSupplierSettlementReview2 QUARROW_NAME_INIT = QStringLiteral("FrmGysJsSh2");
// One window serves supplier and purchase-contract settlements alike; settle_query_mode tells it
// what to do with the picked row.
const QString kSettlementQuery QUARROW_NAME_INIT = QStringLiteral("结算查询");
const QString kSupplierSettlementReport QUARROW_NAME_INIT = QStringLiteral("供应商结算明细报表");
const QString kPurchasePlans QUARROW_NAME_INIT = QStringLiteral("采购计划管理");
const QString kPlanMergeConditions QUARROW_NAME_INIT = QStringLiteral("采购计划合并条件");
const QString kPlanExecutionQuery QUARROW_NAME_INIT = QStringLiteral("采购计划执行情况查询");
const QString kPlanQuery QUARROW_NAME_INIT = QStringLiteral("采购计划综合查询");
const QString kPlanReview1 QUARROW_NAME_INIT = QStringLiteral("采购计划审核管理");
// Where a document has two review windows, they are two names with the endings 1 and 2 in the
// identifier. The texts need not resemble each other: the first review of plans is 采购计划审核管理.
const QString kPlanReview2 QUARROW_NAME_INIT = QStringLiteral("Frmjhsh2");
const QString kBudgets QUARROW_NAME_INIT = QStringLiteral("材料预算管理");
const QString kBudgetExecutionQuery QUARROW_NAME_INIT = QStringLiteral("材料预算执行情况查询");
const QString kBudgetReview1 QUARROW_NAME_INIT = QStringLiteral("材料预算审核管理");
const QString kBudgetReview2 QUARROW_NAME_INIT = QStringLiteral("FrmYssh2");
const QString kPurchaseContracts QUARROW_NAME_INIT = QStringLiteral("供销合同");
const QString kPurchaseContractReview1 QUARROW_NAME_INIT = QStringLiteral("供销合同审核管理");
const QString kPurchaseContractReview2 QUARROW_NAME_INIT = QStringLiteral("FrmGxHtSh2");
const QString kPurchaseContractQuery QUARROW_NAME_INIT = QStringLiteral("供销合同综合查询");
const QString kPurchaseContractPayments QUARROW_NAME_INIT = QStringLiteral("供销合同付款管理");
const QString kPurchaseContractPaymentReview1 QUARROW_NAME_INIT = QStringLiteral("供销合同付款审核管理");
const QString kPurchaseContractPaymentReview2 QUARROW_NAME_INIT = QStringLiteral("FrmGxHtFkSh2");
const QString kPurchaseContractSettlements QUARROW_NAME_INIT = QStringLiteral("供销合同结算管理");
const QString kPurchaseContractSettlementReview1 QUARROW_NAME_INIT = QStringLiteral("供销合同结算审核管理");
const QString kPurchaseContractSettlementReview2 QUARROW_NAME_INIT = QStringLiteral("FrmGxHtJsSh2");
const QString kContractParties QUARROW_NAME_INIT = QStringLiteral("工程合同主体登记");
const QString kContracts QUARROW_NAME_INIT = QStringLiteral("工程合同");
const QString kContractReview1 QUARROW_NAME_INIT = QStringLiteral("工程合同审核管理");
const QString kContractReview2 QUARROW_NAME_INIT = QStringLiteral("FrmFbHtSh2");
const QString kClaimItems QUARROW_NAME_INIT = QStringLiteral("工程合同索赔项目登记");
const QString kContractClaims QUARROW_NAME_INIT = QStringLiteral("工程合同索赔管理");
// Claims, rewards and changes have a single review window, so there is no constant ending in 1 or
// 2 for them, unlike contract payments and settlements.
const QString kContractClaimReview QUARROW_NAME_INIT = QStringLiteral("工程合同索赔审核管理");
const QString kContractRewards QUARROW_NAME_INIT = QStringLiteral("工程合同奖励管理");
const QString kContractRewardReview QUARROW_NAME_INIT = QStringLiteral("工程合同奖励审核管理");
const QString kContractChanges QUARROW_NAME_INIT = QStringLiteral("工程合同变更管理");
const QString kContractChangeReview QUARROW_NAME_INIT = QStringLiteral("工程合同变更审核管理");
const QString kContractPayments QUARROW_NAME_INIT = QStringLiteral("工程合同付款管理");
const QString kContractPaymentReview1 QUARROW_NAME_INIT = QStringLiteral("工程合同付款审核管理");
const QString kContractPaymentReview2 QUARROW_NAME_INIT = QStringLiteral("FrmFbhtFkSh2");
const QString kContractSettlements QUARROW_NAME_INIT = QStringLiteral("工程合同结算管理");
const QString kContractSettlementReview1 QUARROW_NAME_INIT = QStringLiteral("工程合同结算审核管理");
const QString kContractSettlementReview2 QUARROW_NAME_INIT = QStringLiteral("FrmFbHtJsSh2");
const QString kContractQuery QUARROW_NAME_INIT = QStringLiteral("工程合同综合查询");
const QString kCounterpartAccounts QUARROW_NAME_INIT = QStringLiteral("frmDwWl");
const QString kContractReports QUARROW_NAME_INIT = QStringLiteral("合同报表");
const QString kCash QUARROW_NAME_INIT = QStringLiteral("现金管理");
// The keys use both 帐 and 账: 银行帐管理 and 入帐登记 with the first, the journal reports with the second. A
// search of the code for one character misses the others.
const QString kBankAccounts QUARROW_NAME_INIT = QStringLiteral("银行帐管理");
const QString kCashJournalReport QUARROW_NAME_INIT = QStringLiteral("现金日记账明细报表");
const QString kBankJournalReport QUARROW_NAME_INIT = QStringLiteral("银行日记账明细报表");
const QString kBankDepositReport QUARROW_NAME_INIT = QStringLiteral("银行存取款报表");
const QString kSubjects QUARROW_NAME_INIT = QStringLiteral("支出项目登记");
const QString kOtherExpenses QUARROW_NAME_INIT = QStringLiteral("其它支出登记");
const QString kOtherExpenseReview1 QUARROW_NAME_INIT = QStringLiteral("其它支出审核管理");
const QString kOtherExpenseReview2 QUARROW_NAME_INIT = QStringLiteral("FrmQtZcSh2");
const QString kOtherExpenseDetailReport QUARROW_NAME_INIT = QStringLiteral("其它支出明细报表");
const QString kOtherExpenseStatisticsReport QUARROW_NAME_INIT = QStringLiteral("其它支出统计报表");
const QString kReceipts QUARROW_NAME_INIT = QStringLiteral("入帐登记");
const QString kReceiptReview1 QUARROW_NAME_INIT = QStringLiteral("收款审核与反审核");
const QString kReceiptReview2 QUARROW_NAME_INIT = QStringLiteral("FrmSkSh2");
const QString kLoans QUARROW_NAME_INIT = QStringLiteral("FrmJk");
const QString kLoanReview1 QUARROW_NAME_INIT = QStringLiteral("FrmJkSh1");
const QString kLoanReview2 QUARROW_NAME_INIT = QStringLiteral("FrmJkSh2");
const QString kRepayments QUARROW_NAME_INIT = QStringLiteral("FrmHk");
const QString kRepaymentReview1 QUARROW_NAME_INIT = QStringLiteral("FrmHkSh1");
const QString kRepaymentReview2 QUARROW_NAME_INIT = QStringLiteral("FrmHkSh2");
const QString kLoanRepaymentQuery QUARROW_NAME_INIT = QStringLiteral("借款还款管理");
const QString kLoanRepaymentReport QUARROW_NAME_INIT = QStringLiteral("借款还款明细报表");
const QString kFixedAssets QUARROW_NAME_INIT = QStringLiteral("固定资产管理");
const QString kFixedAssetReport QUARROW_NAME_INIT = QStringLiteral("固定资产报表");
const QString kCostStatistics QUARROW_NAME_INIT = QStringLiteral("收支平衡查询");
const QString kPaymentRecordReport QUARROW_NAME_INIT = QStringLiteral("付款记录报表");
const QString kBudgetComparison QUARROW_NAME_INIT = QStringLiteral("FrmCbDb");
const QString kSiteCostStatistics QUARROW_NAME_INIT = QStringLiteral("FrmGdcbTj");
const QString kEmployees QUARROW_NAME_INIT = QStringLiteral("员工登记");
const QString kFines QUARROW_NAME_INIT = QStringLiteral("罚款单");
const QString kFineReview1 QUARROW_NAME_INIT = QStringLiteral("FrmFkSh1");
const QString kFineReview2 QUARROW_NAME_INIT = QStringLiteral("FrmFkSh2");
const QString kFineReport QUARROW_NAME_INIT = QStringLiteral("罚款明细报表");
const QString kWageSheets QUARROW_NAME_INIT = QStringLiteral("工资表登记");
const QString kBatchWageSheets QUARROW_NAME_INIT = QStringLiteral("FrmGz");
const QString kWageSheetReview1 QUARROW_NAME_INIT = QStringLiteral("FrmGzSh1");
const QString kWageSheetReview2 QUARROW_NAME_INIT = QStringLiteral("FrmGzSh2");
const QString kWageSettlements QUARROW_NAME_INIT = QStringLiteral("工资结算");
const QString kWageSettlementReview1 QUARROW_NAME_INIT = QStringLiteral("FrmGzJsSh1");
const QString kWageSettlementReview2 QUARROW_NAME_INIT = QStringLiteral("FrmGzJsSh2");
const QString kWageSettlementReport QUARROW_NAME_INIT = QStringLiteral("员工工资结算报表");
const QString kAttendance QUARROW_NAME_INIT = QStringLiteral("员工考勤管理");
const QString kTeamAttendance QUARROW_NAME_INIT = QStringLiteral("FrmBzkq");
const QString kAttendanceYear QUARROW_NAME_INIT = QStringLiteral("FrmKqZhHz");
const QString kRentedMaterials QUARROW_NAME_INIT = QStringLiteral("租赁材料管理");
const QString kRentedMaterialDetailReport QUARROW_NAME_INIT = QStringLiteral("租赁材料明细报表");
const QString kRentedMaterialStatisticsReport QUARROW_NAME_INIT = QStringLiteral("租赁材料统计报表");
const QString kRentedMaterialBalanceReport QUARROW_NAME_INIT = QStringLiteral("租赁材料结余清单报表");
const QString kMachineryRental QUARROW_NAME_INIT = QStringLiteral("租赁机械设备管理");
const QString kMachineryRentalReport QUARROW_NAME_INIT = QStringLiteral("租赁设备明细报表");
const QString kBorrowing QUARROW_NAME_INIT = QStringLiteral("借用登记");
const QString kBorrowingReturns QUARROW_NAME_INIT = QStringLiteral("归还登记");
const QString kBorrowingQuery QUARROW_NAME_INIT = QStringLiteral("借用查询");
const QString kHaulage QUARROW_NAME_INIT = QStringLiteral("运输登记");
const QString kHaulageReport QUARROW_NAME_INIT = QStringLiteral("运力明细报表");
const QString kSiteLogs QUARROW_NAME_INIT = QStringLiteral("施工日志管理");
const QString kSiteLogDialog QUARROW_NAME_INIT = QStringLiteral("施工日志对话框");
// The inspection windows and their archives differ in case as well as in ending: FrmAQ and
// FrmAqGd, FrmAZHY and FrmAZHyGd.
const QString kSafetyInspections QUARROW_NAME_INIT = QStringLiteral("FrmAQ");
const QString kSafetyArchive QUARROW_NAME_INIT = QStringLiteral("FrmAqGd");
const QString kQualityInspections QUARROW_NAME_INIT = QStringLiteral("FrmZL");
const QString kQualityArchive QUARROW_NAME_INIT = QStringLiteral("FrmZLGd");
const QString kMeetingMinutes QUARROW_NAME_INIT = QStringLiteral("FrmAZHY");
const QString kMeetingMinutesArchive QUARROW_NAME_INIT = QStringLiteral("FrmAZHyGd");

} // namespace names::window

namespace names::review_kind {
// These texts are matched with the 功能名称 column of 功能审核级别表, so a changed text no longer finds the
// rows stored under the old one. They are not window names: the kind is 采购计划, the window 采购计划管理.
const QString kPurchasePlan QUARROW_NAME_INIT = QStringLiteral("采购计划");
const QString kBudget QUARROW_NAME_INIT = QStringLiteral("材料预算");
// The brackets are plain ASCII ones, here and in the purchase-contract kinds; full-width brackets
// would make a different key. The windows for these documents say 工程合同 instead.
const QString kContract QUARROW_NAME_INIT = QStringLiteral("总(分)包合同");
const QString kContractChange QUARROW_NAME_INIT = QStringLiteral("总(分)包合同变更");
const QString kContractReward QUARROW_NAME_INIT = QStringLiteral("总(分)包合同奖励");
const QString kContractClaim QUARROW_NAME_INIT = QStringLiteral("总(分)包合同索赔");
const QString kContractPayment QUARROW_NAME_INIT = QStringLiteral("总(分)包合同付款");
const QString kContractSettlement QUARROW_NAME_INIT = QStringLiteral("总(分)包合同结算");
// Each payment and settlement kind below begins with this whole text, so only a full comparison
// tells the contract from its payments.
const QString kPurchaseContract QUARROW_NAME_INIT = QStringLiteral("供销(采购)合同");
const QString kPurchaseContractPayment QUARROW_NAME_INIT = QStringLiteral("供销(采购)合同付款");
const QString kPurchaseContractSettlement QUARROW_NAME_INIT = QStringLiteral("供销(采购)合同结算");
const QString kSupplierPayment QUARROW_NAME_INIT = QStringLiteral("供应商付款");
const QString kSupplierSettlement QUARROW_NAME_INIT = QStringLiteral("供应商结算");
const QString kBulkReceipt QUARROW_NAME_INIT = QStringLiteral("大材入库");
const QString kBulkDirectDelivery QUARROW_NAME_INIT = QStringLiteral("大材直进直出");
const QString kSundryReceipt QUARROW_NAME_INIT = QStringLiteral("零星材料入库");
const QString kSundryDirectDelivery QUARROW_NAME_INIT = QStringLiteral("零星材料直进直出");
const QString kLoan QUARROW_NAME_INIT = QStringLiteral("借款");
const QString kRepayment QUARROW_NAME_INIT = QStringLiteral("还款");
const QString kFine QUARROW_NAME_INIT = QStringLiteral("罚款");
const QString kOtherExpense QUARROW_NAME_INIT = QStringLiteral("其它支出");
const QString kWageSheet QUARROW_NAME_INIT = QStringLiteral("员工工资");
// Begins with the whole of kWageSheet, 员工工资, and differs from the window 工资结算, which has no 员工.
const QString kWageSettlement QUARROW_NAME_INIT = QStringLiteral("员工工资结算");
const QString kReceipt QUARROW_NAME_INIT = QStringLiteral("收款");

} // namespace names::review_kind

namespace names::material_class {
// These are values of the 类别 column in the material tables, so rows already stored depend on the
// exact text. The same words also open some review kinds, such as 大材入库, which are separate keys.
const QString kBulk QUARROW_NAME_INIT = QStringLiteral("大材");
const QString kSundry QUARROW_NAME_INIT = QStringLiteral("零星材料");
} // namespace names::material_class
