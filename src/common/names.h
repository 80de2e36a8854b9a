#pragma once

#include <QString>
#include <QStringList>

// The names by which windows and tables find each other: the windows' own
// names, the caller codes and modes of the shared pick dialogs, and the
// document kinds of the review service. A window's objectName(), its
// registration, and every table that opens a window or hands a value back
// into one take the name from here, so a name is spelt once.
//
// Values are the system's own names and stay as they are; the identifiers
// say what the window is. Windows not built yet are here too when a table
// already names them.
namespace names {

namespace window {

// Start-up and the main window.
inline const QString kMainWindow = QStringLiteral("Quarrow管理系统");
inline const QString kCover = QStringLiteral("封面");
inline const QString kLoading = QStringLiteral("加载");
inline const QString kLogin = QStringLiteral("登陆");
inline const QString kFirstRun = QStringLiteral("首次运行");
inline const QString kConnectionSettings = QStringLiteral("数据库参数设置");
inline const QString kFtpSettings = QStringLiteral("FrmFTP");
inline const QString kPasswordChange = QStringLiteral("密码修改");
inline const QString kQueryPanel = QStringLiteral("FrmFind");

// Small shared dialogs.
inline const QString kDate = QStringLiteral("日期");
inline const QString kSymbols = QStringLiteral("特殊符号");
inline const QString kPaperChoice = QStringLiteral("打印纸张选择");
inline const QString kStaffList = QStringLiteral("FrmTy");
inline const QString kImport = QStringLiteral("导入");

// Users, permissions, notices, maintenance.
inline const QString kUserManagement = QStringLiteral("用户管理");
inline const QString kOperationPasswords = QStringLiteral("重要功能操作密码设置");
inline const QString kOperationPasswordPrompt = QStringLiteral("FrmCzmm");
inline const QString kStaffTrades = QStringLiteral("职务设置");
inline const QString kNoticePublishing = QStringLiteral("FrmNews");
inline const QString kUnreadNotices = QStringLiteral("FrmNewsShow");
inline const QString kMyMessages = QStringLiteral("FrmNewsShow2");
inline const QString kBackupRestore = QStringLiteral("数据库备份与恢复");
inline const QString kFileChooser = QStringLiteral("数据库恢复");

// Sites, catalogue, stock.
inline const QString kSites = QStringLiteral("gdcs");
inline const QString kSiteCompletion = QStringLiteral("FrmShowGd");
inline const QString kCatalogue = QStringLiteral("原材料参数设置");
inline const QString kStockQuery = QStringLiteral("原材料库存查询");
inline const QString kStocktake = QStringLiteral("库存盘点管理");
inline const QString kMovementLedger = QStringLiteral("原材料库存明细");
inline const QString kStoreCopy = QStringLiteral("复制");

// Shared pick lists, query dialogs, batch pickers, the document finder.
inline const QString kPickList = QStringLiteral("银行帐号查询");
inline const QString kCheckList = QStringLiteral("批量选取Person");
inline const QString kQueryConditions = QStringLiteral("工资表查询");
inline const QString kBatchPicker = QStringLiteral("批量选取");
inline const QString kBatchPickerWithTree = QStringLiteral("批量选取New");
inline const QString kDocumentFinder = QStringLiteral("原材料单据查询");
inline const QString kReturnSearch = QStringLiteral("租赁材料查询");

// Review levels and the review centre.
inline const QString kReviewLevels = QStringLiteral("FrmShJb");
inline const QString kReviewCentre = QStringLiteral("FrmDjShZx");

// Material documents, their reviews and reports.
inline const QString kBulkReceipts = QStringLiteral("建材入库登记");
inline const QString kBulkReceiptReview = QStringLiteral("FrmDcRkSh");
inline const QString kBulkReceiptDetailReport = QStringLiteral("建材入库明细报表");
inline const QString kBulkReceiptStatisticsReport = QStringLiteral("建材入库统计报表");
inline const QString kBulkIssues = QStringLiteral("大材出库登记");
inline const QString kBulkIssueDetailReport = QStringLiteral("建材出库明细报表");
inline const QString kBulkIssueStatisticsReport = QStringLiteral("建材出库统计报表");
inline const QString kBulkReturns = QStringLiteral("建材退库登记");
inline const QString kBulkReturnDetailReport = QStringLiteral("建材退库明细报表");
inline const QString kBulkReturnStatisticsReport = QStringLiteral("建材退库统计报表");
inline const QString kSundryReceipts = QStringLiteral("零星材料入库管理");
inline const QString kSundryReceiptReview = QStringLiteral("FrmLxRkSh");
inline const QString kSundryMovementDetailReport = QStringLiteral("零星材料出入库明细报表");
inline const QString kSundryMovementStatisticsReport = QStringLiteral("零星材料出入库统计报表");
inline const QString kSundryIssues = QStringLiteral("零星材料出库管理");
inline const QString kSundryReturns = QStringLiteral("零星材料退库登记");
inline const QString kSundryReturnDetailReport = QStringLiteral("零星材料退库明细报表");
inline const QString kSundryReturnStatisticsReport = QStringLiteral("零星材料退库统计报表");
inline const QString kBulkDirectDeliveries = QStringLiteral("大材直进直出管理");
inline const QString kBulkDirectDeliveryReview = QStringLiteral("FrmDcZjZcSh");
inline const QString kBulkDirectDeliveryDetailReport = QStringLiteral("大材直进直出明细报表");
inline const QString kBulkDirectDeliveryStatisticsReport = QStringLiteral("大材直进直出统计报表");
inline const QString kSundryDirectDeliveries = QStringLiteral("零星材料直进直出管理");
inline const QString kSundryDirectDeliveryReview = QStringLiteral("FrmLxZjZcSh");
inline const QString kSundryDirectDeliveryDetailReport = QStringLiteral("零星材料直进直出明细报表");
inline const QString kSundryDirectDeliveryStatisticsReport = QStringLiteral("零星材料直进直出统计报表");
inline const QString kLosses = QStringLiteral("材料报损管理");
inline const QString kTransfers = QStringLiteral("材料调拨管理");
inline const QString kTransferQuery = QStringLiteral("材料调拨查询");
inline const QString kSiteMaterialSummary = QStringLiteral("工地材料综合查询");
inline const QString kUsageChart = QStringLiteral("原材料使用直观图");
inline const QString kGoodsReturns = QStringLiteral("FrmTh");

// Suppliers, their payments and settlements.
inline const QString kSuppliers = QStringLiteral("供应商管理");
inline const QString kSupplierPayments = QStringLiteral("FrmGysfk");
inline const QString kSupplierPaymentReview1 = QStringLiteral("FrmGysFkSh1");
inline const QString kSupplierPaymentReview2 = QStringLiteral("FrmGysFkSh2");
inline const QString kSupplierSettlements = QStringLiteral("FrmGysJS");
inline const QString kSupplierSettlementReview1 = QStringLiteral("FrmGysJsSh1");
inline const QString kSupplierSettlementReview2 = QStringLiteral("FrmGysJsSh2");
inline const QString kSettlementQuery = QStringLiteral("结算查询");
inline const QString kSupplierSettlementReport = QStringLiteral("供应商结算明细报表");

// Purchase plans and material budgets.
inline const QString kPurchasePlans = QStringLiteral("采购计划管理");
inline const QString kPlanMergeConditions = QStringLiteral("采购计划合并条件");
inline const QString kPlanExecutionQuery = QStringLiteral("采购计划执行情况查询");
inline const QString kPlanQuery = QStringLiteral("采购计划综合查询");
inline const QString kPlanReview1 = QStringLiteral("采购计划审核管理");
inline const QString kPlanReview2 = QStringLiteral("Frmjhsh2");
inline const QString kBudgets = QStringLiteral("材料预算管理");
inline const QString kBudgetExecutionQuery = QStringLiteral("材料预算执行情况查询");
inline const QString kBudgetReview1 = QStringLiteral("材料预算审核管理");
inline const QString kBudgetReview2 = QStringLiteral("FrmYssh2");

// Purchase contracts.
inline const QString kPurchaseContracts = QStringLiteral("供销合同");
inline const QString kPurchaseContractReview1 = QStringLiteral("供销合同审核管理");
inline const QString kPurchaseContractReview2 = QStringLiteral("FrmGxHtSh2");
inline const QString kPurchaseContractQuery = QStringLiteral("供销合同综合查询");
inline const QString kPurchaseContractPayments = QStringLiteral("供销合同付款管理");
inline const QString kPurchaseContractPaymentReview1 = QStringLiteral("供销合同付款审核管理");
inline const QString kPurchaseContractPaymentReview2 = QStringLiteral("FrmGxHtFkSh2");
inline const QString kPurchaseContractSettlements = QStringLiteral("供销合同结算管理");
inline const QString kPurchaseContractSettlementReview1 = QStringLiteral("供销合同结算审核管理");
inline const QString kPurchaseContractSettlementReview2 = QStringLiteral("FrmGxHtJsSh2");

// Main and sub-contracts.
inline const QString kContractParties = QStringLiteral("工程合同主体登记");
inline const QString kContracts = QStringLiteral("工程合同");
inline const QString kContractReview1 = QStringLiteral("工程合同审核管理");
inline const QString kContractReview2 = QStringLiteral("FrmFbHtSh2");
inline const QString kClaimItems = QStringLiteral("工程合同索赔项目登记");
inline const QString kContractClaims = QStringLiteral("工程合同索赔管理");
inline const QString kContractClaimReview = QStringLiteral("工程合同索赔审核管理");
inline const QString kContractRewards = QStringLiteral("工程合同奖励管理");
inline const QString kContractRewardReview = QStringLiteral("工程合同奖励审核管理");
inline const QString kContractChanges = QStringLiteral("工程合同变更管理");
inline const QString kContractChangeReview = QStringLiteral("工程合同变更审核管理");
inline const QString kContractPayments = QStringLiteral("工程合同付款管理");
inline const QString kContractPaymentReview1 = QStringLiteral("工程合同付款审核管理");
inline const QString kContractPaymentReview2 = QStringLiteral("FrmFbhtFkSh2");
inline const QString kContractSettlements = QStringLiteral("工程合同结算管理");
inline const QString kContractSettlementReview1 = QStringLiteral("工程合同结算审核管理");
inline const QString kContractSettlementReview2 = QStringLiteral("FrmFbHtJsSh2");
inline const QString kContractQuery = QStringLiteral("工程合同综合查询");
inline const QString kCounterpartAccounts = QStringLiteral("frmDwWl");
inline const QString kContractReports = QStringLiteral("合同报表");

// Cash, bank, other expenses, receipts, loans, fixed assets, cost.
inline const QString kCash = QStringLiteral("现金管理");
inline const QString kBankAccounts = QStringLiteral("银行帐管理");
inline const QString kCashJournalReport = QStringLiteral("现金日记账明细报表");
inline const QString kBankJournalReport = QStringLiteral("银行日记账明细报表");
inline const QString kBankDepositReport = QStringLiteral("银行存取款报表");
inline const QString kSubjects = QStringLiteral("支出项目登记");
inline const QString kOtherExpenses = QStringLiteral("其它支出登记");
inline const QString kOtherExpenseReview1 = QStringLiteral("其它支出审核管理");
inline const QString kOtherExpenseReview2 = QStringLiteral("FrmQtZcSh2");
inline const QString kOtherExpenseDetailReport = QStringLiteral("其它支出明细报表");
inline const QString kOtherExpenseStatisticsReport = QStringLiteral("其它支出统计报表");
inline const QString kReceipts = QStringLiteral("入帐登记");
inline const QString kReceiptReview1 = QStringLiteral("收款审核与反审核");
inline const QString kReceiptReview2 = QStringLiteral("FrmSkSh2");
inline const QString kLoans = QStringLiteral("FrmJk");
inline const QString kLoanReview1 = QStringLiteral("FrmJkSh1");
inline const QString kLoanReview2 = QStringLiteral("FrmJkSh2");
inline const QString kRepayments = QStringLiteral("FrmHk");
inline const QString kRepaymentReview1 = QStringLiteral("FrmHkSh1");
inline const QString kRepaymentReview2 = QStringLiteral("FrmHkSh2");
inline const QString kLoanRepaymentQuery = QStringLiteral("借款还款管理");
inline const QString kLoanRepaymentReport = QStringLiteral("借款还款明细报表");
inline const QString kFixedAssets = QStringLiteral("固定资产管理");
inline const QString kFixedAssetReport = QStringLiteral("固定资产报表");
inline const QString kCostStatistics = QStringLiteral("收支平衡查询");
inline const QString kPaymentRecordReport = QStringLiteral("付款记录报表");
inline const QString kBudgetComparison = QStringLiteral("FrmCbDb");      // opened by 收支平衡查询
inline const QString kSiteCostStatistics = QStringLiteral("FrmGdcbTj");   // opened by 收支平衡查询

// Employees, fines, wages, attendance.
inline const QString kEmployees = QStringLiteral("员工登记");
inline const QString kFines = QStringLiteral("罚款单");
inline const QString kFineReview1 = QStringLiteral("FrmFkSh1");
inline const QString kFineReview2 = QStringLiteral("FrmFkSh2");
inline const QString kFineReport = QStringLiteral("罚款明细报表");
inline const QString kWageSheets = QStringLiteral("工资表登记");
inline const QString kBatchWageSheets = QStringLiteral("FrmGz");
inline const QString kWageSheetReview1 = QStringLiteral("FrmGzSh1");
inline const QString kWageSheetReview2 = QStringLiteral("FrmGzSh2");
inline const QString kWageSettlements = QStringLiteral("工资结算");
inline const QString kWageSettlementReview1 = QStringLiteral("FrmGzJsSh1");
inline const QString kWageSettlementReview2 = QStringLiteral("FrmGzJsSh2");
inline const QString kWageSettlementReport = QStringLiteral("员工工资结算报表");
inline const QString kAttendance = QStringLiteral("员工考勤管理");
inline const QString kTeamAttendance = QStringLiteral("FrmBzkq");
inline const QString kAttendanceYear = QStringLiteral("FrmKqZhHz");

// Rented materials, machinery, borrowing, haulage.
inline const QString kRentedMaterials = QStringLiteral("租赁材料管理");
inline const QString kRentedMaterialDetailReport = QStringLiteral("租赁材料明细报表");
inline const QString kRentedMaterialStatisticsReport = QStringLiteral("租赁材料统计报表");
inline const QString kRentedMaterialBalanceReport = QStringLiteral("租赁材料结余清单报表");
inline const QString kMachineryRental = QStringLiteral("租赁机械设备管理");
inline const QString kMachineryRentalReport = QStringLiteral("租赁设备明细报表");
inline const QString kBorrowing = QStringLiteral("借用登记");
inline const QString kBorrowingReturns = QStringLiteral("归还登记");
inline const QString kBorrowingQuery = QStringLiteral("借用查询");
inline const QString kHaulage = QStringLiteral("运输登记");
inline const QString kHaulageReport = QStringLiteral("运力明细报表");

// Site records.
inline const QString kSiteLogs = QStringLiteral("施工日志管理");
inline const QString kSiteLogDialog = QStringLiteral("施工日志对话框");
inline const QString kSafetyInspections = QStringLiteral("FrmAQ");
inline const QString kSafetyArchive = QStringLiteral("FrmAqGd");
inline const QString kQualityInspections = QStringLiteral("FrmZL");
inline const QString kQualityArchive = QStringLiteral("FrmZLGd");
inline const QString kMeetingMinutes = QStringLiteral("FrmAZHY");
inline const QString kMeetingMinutesArchive = QStringLiteral("FrmAZHyGd");

// Every name above, once.
const QStringList& all();

} // namespace window

// The caller codes of the check list 批量选取Person: each says which window
// opens the list and which of its boxes receives the ticked row.
namespace check_list {
inline constexpr int kAttendanceEmployees = 6;     // 员工考勤管理, its grid MSH
inline constexpr int kCatalogueStore = 34;
inline constexpr int kAttendanceSite = 35;
inline constexpr int kAttendanceSummarySite = 36;
inline constexpr int kAttendanceDeletionSite = 37;
inline constexpr int kAttendanceDeletionSecondSite = 38;
inline constexpr int kPurchasePlanSite = 40;
inline constexpr int kPlanMergeSite = 41;
inline constexpr int kDocumentFinderSite = 42;
inline constexpr int kBulkDirectDeliverySite = 43;
inline constexpr int kBulkDirectDeliveryDetailReportSite = 44;
inline constexpr int kBulkDirectDeliveryStatisticsReportSite = 45;
inline constexpr int kPaymentRecordReportSite = 46;
inline constexpr int kSiteMaterialSummarySite = 47;
inline constexpr int kQueryConditionsSite = 48;
inline constexpr int kQueryConditionsStore = 49;
inline constexpr int kFixedAssetPurchaseSite = 50;
inline constexpr int kFixedAssetDepreciationSite = 51;
inline constexpr int kFixedAssetStatisticsSite = 52;
inline constexpr int kSupplierPaymentSite = 53;      // FrmGysfk and 供应商管理 both
inline constexpr int kSupplierSettlementSite = 54;   // 供应商管理 and FrmGysJS both
inline constexpr int kWageSheetSite = 55;
inline constexpr int kWageSettlementSite = 56;
inline constexpr int kBulkReceiptDetailReportSite = 57;
inline constexpr int kBulkReceiptStatisticsReportSite = 58;
inline constexpr int kBulkReturnSite = 60;
inline constexpr int kSettlementQuerySite = 61;
inline constexpr int kLoanSite = 62;
inline constexpr int kRepaymentSite = 63;
inline constexpr int kLoanRepaymentQuerySite = 64;
inline constexpr int kBorrowingQuerySite = 65;
inline constexpr int kBorrowingSite = 66;
inline constexpr int kSundryMovementDetailReportSite = 67;
inline constexpr int kSundryMovementStatisticsReportSite = 68;
inline constexpr int kSundryReturnSite = 69;
inline constexpr int kSundryDirectDeliveryDetailReportSite = 70;
inline constexpr int kSundryDirectDeliveryStatisticsReportSite = 71;
inline constexpr int kOtherExpenseSite = 73;
inline constexpr int kOtherExpenseDetailReportSite = 74;
inline constexpr int kReceiptSite = 75;
inline constexpr int kSiteLogDialogSite = 76;
inline constexpr int kCashOpeningBalanceSite = 77;
inline constexpr int kCashJournalSite = 78;
inline constexpr int kBankAccountSite = 79;
inline constexpr int kStockQueryStore = 80;
inline constexpr int kHaulageSite = 81;
inline constexpr int kRentedMaterialSite = 82;
inline constexpr int kBulkReceiptSite = 83;
inline constexpr int kSundryReceiptSite = 84;        // 零星材料入库管理 or FrmTh, whichever opened it
inline constexpr int kSundryDirectDeliverySite = 85;
inline constexpr int kBorrowingReturnSite = 86;
inline constexpr int kLossSite = 87;
inline constexpr int kLossQuerySite = 88;
inline constexpr int kBulkReturnStore = 90;
inline constexpr int kSundryReturnStore = 92;
inline constexpr int kBorrowingStore = 94;
inline constexpr int kLossStore = 95;
inline constexpr int kStocktakeStore = 96;
inline constexpr int kTransferSourceStore = 97;
inline constexpr int kTransferTargetStore = 98;
inline constexpr int kTransferSourceSite = 99;
inline constexpr int kTransferTargetSite = 100;
inline constexpr int kTransferQuerySourceSite = 101;
inline constexpr int kTransferQueryTargetSite = 102;
inline constexpr int kTransferQuerySourceStore = 103;
inline constexpr int kTransferQueryTargetStore = 104;
inline constexpr int kSiteLogPeriodSite = 106;
inline constexpr int kSiteLogListSite = 107;
inline constexpr int kMachineryRentalSite = 108;
inline constexpr int kMachineryRentalReportSite = 109;
inline constexpr int kWageSettlementReportSite = 110;
inline constexpr int kHaulageReportSite = 111;
inline constexpr int kLoanRepaymentReportSite = 112;
inline constexpr int kFineSearchSite = 113;
inline constexpr int kFineSite = 114;
inline constexpr int kFineReportSite = 115;
inline constexpr int kCounterpartAccountSite = 116;
inline constexpr int kBudgetSite = 117;
inline constexpr int kBudgetExecutionQuerySite = 118;
inline constexpr int kPurchaseContractSite = 119;
inline constexpr int kContractSite = 120;
inline constexpr int kImportSite = 121;
inline constexpr int kOtherExpenseStatisticsReportSite = 122;
inline constexpr int kCashJournalReportSite = 123;
inline constexpr int kBankJournalReportSite = 124;
inline constexpr int kTeamAttendanceSite = 125;
inline constexpr int kReviewLevelsSite = 126;
inline constexpr int kLoanSearchSite = 127;
inline constexpr int kRepaymentSearchSite = 128;
inline constexpr int kEmployeeSite = 129;
inline constexpr int kInspectionSite = 130;          // FrmAQ, FrmAqGd or FrmZLGd, whichever opened it
inline constexpr int kQualityInspectionSite = 131;
inline constexpr int kMeetingMinutesSite = 132;      // FrmAZHY or FrmAZHyGd, whichever opened it
inline constexpr int kBatchWageSheetSite = 133;
inline constexpr int kLoanRepaymentLoanSite = 134;         // 借款还款管理 loan panel
inline constexpr int kLoanRepaymentRepaymentSite = 135;    // 借款还款管理 repayment panel
} // namespace check_list

// The modes of the general pick list 银行帐号查询. Several modes show the
// same list for different callers.
namespace pick_list {
inline constexpr int kBankAccounts = 0;
inline constexpr int kBulkSuppliers = 1;
inline constexpr int kSundrySuppliers = 2;
inline constexpr int kAllSuppliers = 3;
inline constexpr int kSites = 4;
inline constexpr int kBulkDirectDeliveryDetailSuppliers = 5;
inline constexpr int kBulkDirectDeliveryStatisticsSuppliers = 6;
inline constexpr int kBulkReceiptDetailSuppliers = 7;
inline constexpr int kBulkReceiptStatisticsSuppliers = 8;
inline constexpr int kSundryMovementDetailSuppliers = 9;
inline constexpr int kSundryMovementStatisticsSuppliers = 10;
inline constexpr int kSundryDirectDeliveryDetailSuppliers = 11;
inline constexpr int kSundryDirectDeliveryStatisticsSuppliers = 12;
inline constexpr int kRentalSuppliers = 13;
inline constexpr int kProjects = 14;
inline constexpr int kContractParties = 15;
inline constexpr int kHauliers = 16;
inline constexpr int kRequisitionUnits = 17;
inline constexpr int kApprovedBudgets = 18;
// Modes that write the chosen row into the opening window's boxes.
inline constexpr int kPurchaseContractSupplier = 19;   // 供销合同, 乙方 block
inline constexpr int kPurchaseContractParty = 20;      // 供销合同, 甲方 block
inline constexpr int kContractEmployer = 21;           // 工程合同, 甲方(发包方) block
inline constexpr int kContractContractor = 22;         // 工程合同, 乙方(承包方) block
inline constexpr int kSettlementReviewContract = 23;        // contract-settlement review, Txtfind0
inline constexpr int kSettlementReviewSecondContract = 24;  // contract-settlement review, Txtfind3
inline constexpr int kFinderPlan = 25;                 // 原材料单据查询, Cmb6
inline constexpr int kFinderPurchaseContract = 26;     // 原材料单据查询, Cmb7
inline constexpr int kModeCount = 27;
} // namespace pick_list

// The caller codes of the document finder 原材料单据查询: each names the
// window whose find command opens it, its conditions and its result list.
namespace finder {
inline constexpr int kBulkReceipts = 2;               // 建材入库登记
inline constexpr int kSundryReceipts = 3;             // 零星材料入库管理 (and FrmTh)
inline constexpr int kPurchasePlans = 10;             // 采购计划管理
inline constexpr int kPlanExecutionQuery = 11;        // 采购计划执行情况查询
inline constexpr int kPlanQuery = 12;                 // 采购计划综合查询
inline constexpr int kStocktakes = 13;                // 库存盘点管理
inline constexpr int kBulkDirectDeliveries = 14;      // 大材直进直出管理
inline constexpr int kSundryDirectDeliveries = 15;    // 零星材料直进直出管理
inline constexpr int kBulkIssues = 16;                // 大材出库登记
inline constexpr int kSundryIssues = 17;              // 零星材料出库管理
inline constexpr int kRentedMaterials = 18;           // 租赁材料管理
inline constexpr int kMachineryRental = 19;           // 租赁机械设备管理
inline constexpr int kBudgets = 20;                   // 材料预算管理
inline constexpr int kPurchaseContracts = 21;         // 供销合同
} // namespace finder

// The caller codes of the query-conditions dialog 工资表查询, one per
// calling window.
namespace query_conditions {
inline constexpr int kWageSheets = 1;
inline constexpr int kReceipts = 3;
inline constexpr int kOtherExpenses = 4;
inline constexpr int kHaulage = 5;
inline constexpr int kContractParties = 6;
inline constexpr int kClaimItems = 7;
inline constexpr int kStockItems = 8;
inline constexpr int kWageSettlements = 9;
inline constexpr int kTeamAttendance = 10;
inline constexpr int kBatchWageSheets = 11;
} // namespace query_conditions

// The caller codes of the return and loan search 租赁材料查询, one per
// calling window.
namespace return_search {
inline constexpr int kBulkReturns = 6;
inline constexpr int kSundryReturns = 7;
inline constexpr int kBorrowing = 8;
inline constexpr int kBorrowingReturns = 9;
} // namespace return_search

// The caller codes of the material batch pickers 批量选取 and 批量选取New.
namespace batch_picker {
inline constexpr int kPurchasePlanLines = 1;
inline constexpr int kBulkReceiptLines = 2;
inline constexpr int kSundryReceiptLines = 3;
inline constexpr int kBulkDirectDeliveryLines = 4;
inline constexpr int kSundryDirectDeliveryLines = 5;
inline constexpr int kLossEntry = 7;
inline constexpr int kLossQuery = 8;
inline constexpr int kSupplierPrices = 9;
inline constexpr int kBorrowingEntry = 10;
inline constexpr int kBulkIssueDetailReport = 13;
inline constexpr int kBulkIssueStatisticsReport = 14;
inline constexpr int kBulkReceiptDetailReport = 15;
inline constexpr int kBulkReceiptStatisticsReport = 16;
inline constexpr int kBulkReturnEntry = 17;
inline constexpr int kBulkReturnDetailReport = 18;
inline constexpr int kBulkReturnStatisticsReport = 19;
inline constexpr int kSundryMovementDetailReport = 21;
inline constexpr int kSundryMovementStatisticsReport = 22;
inline constexpr int kSundryReturnEntry = 23;
inline constexpr int kSundryReturnDetailReport = 24;
inline constexpr int kSundryReturnStatisticsReport = 25;
inline constexpr int kSundryDirectDeliveryDetailReport = 26;
inline constexpr int kSundryDirectDeliveryStatisticsReport = 27;
inline constexpr int kBulkDirectDeliveryDetailReport = 28;
inline constexpr int kBulkDirectDeliveryStatisticsReport = 29;
inline constexpr int kStockQuery = 30;
inline constexpr int kCatalogueStockItem = 31;
inline constexpr int kMaterialNameCondition = 33;   // 工地材料综合查询 and 材料预算执行情况查询
inline constexpr int kTransferEntry = 34;
inline constexpr int kBulkIssueLines = 36;
inline constexpr int kSundryIssueLines = 37;
inline constexpr int kTransferQuery = 38;
inline constexpr int kRentedMaterialLines = 39;
inline constexpr int kBudgetLines = 40;
inline constexpr int kPurchaseContractLines = 41;
inline constexpr int kStocktakeLines = 42;
} // namespace batch_picker

// The document kinds of the review service: 功能名称 in 功能审核级别表.
namespace review_kind {
inline const QString kPurchasePlan = QStringLiteral("采购计划");
inline const QString kBudget = QStringLiteral("材料预算");
inline const QString kContract = QStringLiteral("总(分)包合同");
inline const QString kContractChange = QStringLiteral("总(分)包合同变更");
inline const QString kContractReward = QStringLiteral("总(分)包合同奖励");
inline const QString kContractClaim = QStringLiteral("总(分)包合同索赔");
inline const QString kContractPayment = QStringLiteral("总(分)包合同付款");
inline const QString kContractSettlement = QStringLiteral("总(分)包合同结算");
inline const QString kPurchaseContract = QStringLiteral("供销(采购)合同");
inline const QString kPurchaseContractPayment = QStringLiteral("供销(采购)合同付款");
inline const QString kPurchaseContractSettlement = QStringLiteral("供销(采购)合同结算");
inline const QString kSupplierPayment = QStringLiteral("供应商付款");
inline const QString kSupplierSettlement = QStringLiteral("供应商结算");
inline const QString kBulkReceipt = QStringLiteral("大材入库");
inline const QString kBulkDirectDelivery = QStringLiteral("大材直进直出");
inline const QString kSundryReceipt = QStringLiteral("零星材料入库");
inline const QString kSundryDirectDelivery = QStringLiteral("零星材料直进直出");
inline const QString kLoan = QStringLiteral("借款");
inline const QString kRepayment = QStringLiteral("还款");
inline const QString kFine = QStringLiteral("罚款");
inline const QString kOtherExpense = QStringLiteral("其它支出");
inline const QString kWageSheet = QStringLiteral("员工工资");
inline const QString kWageSettlement = QStringLiteral("员工工资结算");
inline const QString kReceipt = QStringLiteral("收款");

// Every kind above, once.
const QStringList& all();
} // namespace review_kind

// What a pick in 结算查询 does: the window that opened it.
namespace settle_query_mode {
inline constexpr int kShow = 0;                 // the plain query: the detail panel
inline constexpr int kSupplierPayment = 1;      // FrmGysfk and the older payment page
inline constexpr int kContractPayment = 2;      // 供销合同付款管理
inline constexpr int kContractSettlement = 3;   // 供销合同结算管理
inline constexpr int kSupplierPage = 4;         // 供应商管理, settlement page
inline constexpr int kSettlementWindow = 5;     // FrmGysJS
inline constexpr int kReviewCentre = 6;         // the review centre's rejected settlements
inline constexpr int kContractReviewCentre = 7; // the same for purchase-contract settlements
} // namespace settle_query_mode

// The material categories (类别) every material table carries.
namespace material_class {
inline const QString kBulk = QStringLiteral("大材");
inline const QString kSundry = QStringLiteral("零星材料");
} // namespace material_class

} // namespace names
