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
extern const QString kMainWindow;
extern const QString kCover;
extern const QString kLoading;
extern const QString kLogin;
extern const QString kFirstRun;
extern const QString kConnectionSettings;
extern const QString kFtpSettings;
extern const QString kPasswordChange;
extern const QString kQueryPanel;

// Small shared dialogs.
extern const QString kDate;
extern const QString kSymbols;
extern const QString kPaperChoice;
extern const QString kStaffList;
extern const QString kImport;

// Users, permissions, notices, maintenance.
extern const QString kUserManagement;
extern const QString kOperationPasswords;
extern const QString kOperationPasswordPrompt;
extern const QString kStaffTrades;
extern const QString kNoticePublishing;
extern const QString kUnreadNotices;
extern const QString kMyMessages;
extern const QString kBackupRestore;
extern const QString kFileChooser;

// Sites, catalogue, stock.
extern const QString kSites;
extern const QString kSiteCompletion;
extern const QString kCatalogue;
extern const QString kStockQuery;
extern const QString kStocktake;
extern const QString kMovementLedger;
extern const QString kStoreCopy;

// Shared pick lists, query dialogs, batch pickers, the document finder.
extern const QString kPickList;
extern const QString kCheckList;
extern const QString kQueryConditions;
extern const QString kBatchPicker;
extern const QString kBatchPickerWithTree;
extern const QString kDocumentFinder;
extern const QString kReturnSearch;

// Review levels and the review centre.
extern const QString kReviewLevels;
extern const QString kReviewCentre;

// Material documents, their reviews and reports.
extern const QString kBulkReceipts;
extern const QString kBulkReceiptReview;
extern const QString kBulkReceiptDetailReport;
extern const QString kBulkReceiptStatisticsReport;
extern const QString kBulkIssues;
extern const QString kBulkIssueDetailReport;
extern const QString kBulkIssueStatisticsReport;
extern const QString kBulkReturns;
extern const QString kBulkReturnDetailReport;
extern const QString kBulkReturnStatisticsReport;
extern const QString kSundryReceipts;
extern const QString kSundryReceiptReview;
extern const QString kSundryMovementDetailReport;
extern const QString kSundryMovementStatisticsReport;
extern const QString kSundryIssues;
extern const QString kSundryReturns;
extern const QString kSundryReturnDetailReport;
extern const QString kSundryReturnStatisticsReport;
extern const QString kBulkDirectDeliveries;
extern const QString kBulkDirectDeliveryReview;
extern const QString kBulkDirectDeliveryDetailReport;
extern const QString kBulkDirectDeliveryStatisticsReport;
extern const QString kSundryDirectDeliveries;
extern const QString kSundryDirectDeliveryReview;
extern const QString kSundryDirectDeliveryDetailReport;
extern const QString kSundryDirectDeliveryStatisticsReport;
extern const QString kLosses;
extern const QString kTransfers;
extern const QString kTransferQuery;
extern const QString kSiteMaterialSummary;
extern const QString kUsageChart;
extern const QString kGoodsReturns;

// Suppliers, their payments and settlements.
extern const QString kSuppliers;
extern const QString kSupplierPayments;
extern const QString kSupplierPaymentReview1;
extern const QString kSupplierPaymentReview2;
extern const QString kSupplierSettlements;
extern const QString kSupplierSettlementReview1;
extern const QString kSupplierSettlementReview2;
extern const QString kSettlementQuery;
extern const QString kSupplierSettlementReport;

// Purchase plans and material budgets.
extern const QString kPurchasePlans;
extern const QString kPlanMergeConditions;
extern const QString kPlanExecutionQuery;
extern const QString kPlanQuery;
extern const QString kPlanReview1;
extern const QString kPlanReview2;
extern const QString kBudgets;
extern const QString kBudgetExecutionQuery;
extern const QString kBudgetReview1;
extern const QString kBudgetReview2;

// Purchase contracts.
extern const QString kPurchaseContracts;
extern const QString kPurchaseContractReview1;
extern const QString kPurchaseContractReview2;
extern const QString kPurchaseContractQuery;
extern const QString kPurchaseContractPayments;
extern const QString kPurchaseContractPaymentReview1;
extern const QString kPurchaseContractPaymentReview2;
extern const QString kPurchaseContractSettlements;
extern const QString kPurchaseContractSettlementReview1;
extern const QString kPurchaseContractSettlementReview2;

// Main and sub-contracts.
extern const QString kContractParties;
extern const QString kContracts;
extern const QString kContractReview1;
extern const QString kContractReview2;
extern const QString kClaimItems;
extern const QString kContractClaims;
extern const QString kContractClaimReview;
extern const QString kContractRewards;
extern const QString kContractRewardReview;
extern const QString kContractChanges;
extern const QString kContractChangeReview;
extern const QString kContractPayments;
extern const QString kContractPaymentReview1;
extern const QString kContractPaymentReview2;
extern const QString kContractSettlements;
extern const QString kContractSettlementReview1;
extern const QString kContractSettlementReview2;
extern const QString kContractQuery;
extern const QString kCounterpartAccounts;
extern const QString kContractReports;

// Cash, bank, other expenses, receipts, loans, fixed assets, cost.
extern const QString kCash;
extern const QString kBankAccounts;
extern const QString kCashJournalReport;
extern const QString kBankJournalReport;
extern const QString kBankDepositReport;
extern const QString kSubjects;
extern const QString kOtherExpenses;
extern const QString kOtherExpenseReview1;
extern const QString kOtherExpenseReview2;
extern const QString kOtherExpenseDetailReport;
extern const QString kOtherExpenseStatisticsReport;
extern const QString kReceipts;
extern const QString kReceiptReview1;
extern const QString kReceiptReview2;
extern const QString kLoans;
extern const QString kLoanReview1;
extern const QString kLoanReview2;
extern const QString kRepayments;
extern const QString kRepaymentReview1;
extern const QString kRepaymentReview2;
extern const QString kLoanRepaymentQuery;
extern const QString kLoanRepaymentReport;
extern const QString kFixedAssets;
extern const QString kFixedAssetReport;
extern const QString kCostStatistics;
extern const QString kPaymentRecordReport;
extern const QString kBudgetComparison;      // opened by 收支平衡查询
extern const QString kSiteCostStatistics;   // opened by 收支平衡查询

// Employees, fines, wages, attendance.
extern const QString kEmployees;
extern const QString kFines;
extern const QString kFineReview1;
extern const QString kFineReview2;
extern const QString kFineReport;
extern const QString kWageSheets;
extern const QString kBatchWageSheets;
extern const QString kWageSheetReview1;
extern const QString kWageSheetReview2;
extern const QString kWageSettlements;
extern const QString kWageSettlementReview1;
extern const QString kWageSettlementReview2;
extern const QString kWageSettlementReport;
extern const QString kAttendance;
extern const QString kTeamAttendance;
extern const QString kAttendanceYear;

// Rented materials, machinery, borrowing, haulage.
extern const QString kRentedMaterials;
extern const QString kRentedMaterialDetailReport;
extern const QString kRentedMaterialStatisticsReport;
extern const QString kRentedMaterialBalanceReport;
extern const QString kMachineryRental;
extern const QString kMachineryRentalReport;
extern const QString kBorrowing;
extern const QString kBorrowingReturns;
extern const QString kBorrowingQuery;
extern const QString kHaulage;
extern const QString kHaulageReport;

// Site records.
extern const QString kSiteLogs;
extern const QString kSiteLogDialog;
extern const QString kSafetyInspections;
extern const QString kSafetyArchive;
extern const QString kQualityInspections;
extern const QString kQualityArchive;
extern const QString kMeetingMinutes;
extern const QString kMeetingMinutesArchive;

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
// Modes that write the chosen row into the opening window's boxes (19 to
// 22, 25, 26).
inline constexpr int kPurchaseContractSupplier = 19;   // 供销合同, 乙方 block
inline constexpr int kPurchaseContractParty = 20;      // 供销合同, 甲方 block
inline constexpr int kContractEmployer = 21;           // 工程合同, 甲方(发包方) block
inline constexpr int kContractContractor = 22;         // 工程合同, 乙方(承包方) block
inline constexpr int kSettlementReviewContract = 23;        // contract-settlement review, first page
inline constexpr int kSettlementReviewSecondContract = 24;  // contract-settlement review, second page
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
extern const QString kPurchasePlan;
extern const QString kBudget;
extern const QString kContract;
extern const QString kContractChange;
extern const QString kContractReward;
extern const QString kContractClaim;
extern const QString kContractPayment;
extern const QString kContractSettlement;
extern const QString kPurchaseContract;
extern const QString kPurchaseContractPayment;
extern const QString kPurchaseContractSettlement;
extern const QString kSupplierPayment;
extern const QString kSupplierSettlement;
extern const QString kBulkReceipt;
extern const QString kBulkDirectDelivery;
extern const QString kSundryReceipt;
extern const QString kSundryDirectDelivery;
extern const QString kLoan;
extern const QString kRepayment;
extern const QString kFine;
extern const QString kOtherExpense;
extern const QString kWageSheet;
extern const QString kWageSettlement;
extern const QString kReceipt;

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
extern const QString kBulk;
extern const QString kSundry;
} // namespace material_class

} // namespace names
