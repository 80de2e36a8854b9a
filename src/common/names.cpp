#include "common/names.h"

namespace names {

namespace window {

const QStringList& all()
{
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
    return names;
}

} // namespace window

namespace review_kind {

const QStringList& all()
{
    static const QStringList names = {
        kPurchasePlan, kBudget, kContract, kContractChange, kContractReward, kContractClaim, kContractPayment,
        kContractSettlement, kPurchaseContract, kPurchaseContractPayment, kPurchaseContractSettlement,
        kSupplierPayment, kSupplierSettlement, kBulkReceipt, kBulkDirectDelivery, kSundryReceipt,
        kSundryDirectDelivery, kLoan, kRepayment, kFine, kOtherExpense, kWageSheet, kWageSettlement, kReceipt
    };
    return names;
}

} // namespace review_kind

} // namespace names
