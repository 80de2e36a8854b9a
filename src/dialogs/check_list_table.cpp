/*
 * Decides, for each caller code of the check list, which list is shown and which control receives
 * the ticked rows. A fixed set of entries is expanded into hand-back records on the first request
 * and kept for the rest of the run; a lookup by code scans those records and returns a pointer
 * into them. The choice of list is made apart from the table, by comparing the code with constants
 * and one numeric range, so a new store code outside that range needs a change in both places. A
 * small helper builds the grid line for a ticked employee.
 */
#include "dialogs/check_list_table.h"

#include "common/names.h"

#include <algorithm>

namespace dialogs {

namespace {

namespace C = names::check_list;
namespace W = names::window;

// Short form of a hand-back that puts one ticked row into one box. It has no field for
// everyTicked, intoGrid or writesAllWindows: the first two keep their default of false, and
// buildTable works out the third. Entries are filled by position, so the field order here is also
// the order inside every line of the table.
struct Entry {
    int code;
    // Object name of the receiving box. Many windows use the same name, "Cmb0" for example, so it
    // identifies a box only together with the window.
    const char* control;
    // Several names here do not mean that several windows are written; that depends on writesBoth
    // in buildTable.
    QStringList windows;
};

// Produces the employee record first and then one record per entry, in the order written. The
// ascending order promised in the header therefore rests on where a new line is inserted.
std::vector<CheckListHandBack> buildTable()
{
    // The topmost ticked site or store goes into one box of the opening
    // window. Codes 84, 130 and 132 are opened by several windows that have
    // the same box; the box of the window that opened the list receives it.
    const Entry firstTicked[] = {
        {C::kCatalogueStore, "CmbSL2", {W::kCatalogue}},
        {C::kAttendanceSite, "CmbKq0", {W::kAttendance}},
        {C::kAttendanceSummarySite, "CmbHz0", {W::kAttendance}},
        {C::kAttendanceDeletionSite, "CmbDel0", {W::kAttendance}},
        {C::kAttendanceDeletionSecondSite, "CmbDel4", {W::kAttendance}},
        {C::kPurchasePlanSite, "Cmb0", {W::kPurchasePlans}},
        {C::kPlanMergeSite, "Cmb0", {W::kPlanMergeConditions}},
        {C::kDocumentFinderSite, "Cmb2", {W::kDocumentFinder}},
        {C::kBulkDirectDeliverySite, "Cmb0", {W::kBulkDirectDeliveries}},
        {C::kBulkDirectDeliveryDetailReportSite, "Cmbgd", {W::kBulkDirectDeliveryDetailReport}},
        {C::kBulkDirectDeliveryStatisticsReportSite, "Cmbgd", {W::kBulkDirectDeliveryStatisticsReport}},
        {C::kPaymentRecordReportSite, "Combo2", {W::kPaymentRecordReport}},
        {C::kSiteMaterialSummarySite, "Cmb0", {W::kSiteMaterialSummary}},
        {C::kQueryConditionsSite, "Cmb9", {W::kQueryConditions}},
        {C::kQueryConditionsStore, "Cmb8", {W::kQueryConditions}},
        {C::kFixedAssetPurchaseSite, "CmbZC5", {W::kFixedAssets}},
        {C::kFixedAssetDepreciationSite, "CmbZJ0", {W::kFixedAssets}},
        {C::kFixedAssetStatisticsSite, "CmbTj0", {W::kFixedAssets}},
        {C::kSupplierPaymentSite, "CmbFK4", {W::kSupplierPayments, W::kSuppliers}},
        {C::kSupplierSettlementSite, "CmbJS3", {W::kSuppliers, W::kSupplierSettlements}},
        {C::kWageSheetSite, "Cmb3", {W::kWageSheets}},
        {C::kWageSettlementSite, "Cmb0", {W::kWageSettlements}},
        {C::kBulkReceiptDetailReportSite, "Cmbgd", {W::kBulkReceiptDetailReport}},
        {C::kBulkReceiptStatisticsReportSite, "Cmbgd", {W::kBulkReceiptStatisticsReport}},
        {C::kBulkReturnSite, "Cmb0", {W::kBulkReturns}},
        {C::kSettlementQuerySite, "Cmb0", {W::kSettlementQuery}},
        {C::kLoanSite, "CmbJK4", {W::kLoans}},
        {C::kRepaymentSite, "CmbJK4", {W::kRepayments}},
        {C::kLoanRepaymentQuerySite, "CmbTj4", {W::kLoanRepaymentQuery}},
        {C::kLoanRepaymentLoanSite, "CmbJK4", {W::kLoanRepaymentQuery}},
        {C::kLoanRepaymentRepaymentSite, "CmbHK4", {W::kLoanRepaymentQuery}},
        {C::kBorrowingQuerySite, "Cmb0", {W::kBorrowingQuery}},
        {C::kBorrowingSite, "Cmb3", {W::kBorrowing}},
        {C::kSundryMovementDetailReportSite, "Combo12", {W::kSundryMovementDetailReport}},
        {C::kSundryMovementStatisticsReportSite, "Combo12", {W::kSundryMovementStatisticsReport}},
        {C::kSundryReturnSite, "Cmb3", {W::kSundryReturns}},
        {C::kSundryDirectDeliveryDetailReportSite, "Combo12", {W::kSundryDirectDeliveryDetailReport}},
        {C::kSundryDirectDeliveryStatisticsReportSite, "Combo12", {W::kSundryDirectDeliveryStatisticsReport}},
        {C::kOtherExpenseSite, "Cmb", {W::kOtherExpenses}},
        {C::kOtherExpenseDetailReportSite, "Cmb0", {W::kOtherExpenseDetailReport}},
        {C::kReceiptSite, "Cmb", {W::kReceipts}},
        {C::kSiteLogDialogSite, "Cmbgd", {W::kSiteLogDialog}},
        {C::kCashOpeningBalanceSite, "CmbGdName", {W::kCash}},
        {C::kCashJournalSite, "Cmbgd", {W::kCash}},
        {C::kBankAccountSite, "CmbCQK2", {W::kBankAccounts}},
        {C::kStockQueryStore, "Cmb4", {W::kStockQuery}},
        {C::kHaulageSite, "Cmb2", {W::kHaulage}},
        {C::kRentedMaterialSite, "Cmb0", {W::kRentedMaterials}},
        {C::kBulkReceiptSite, "Cmb0", {W::kBulkReceipts}},
        {C::kSundryReceiptSite, "Cmb0", {W::kSundryReceipts, W::kGoodsReturns}},
        {C::kSundryDirectDeliverySite, "Cmb0", {W::kSundryDirectDeliveries}},
        {C::kBorrowingReturnSite, "Cmb3", {W::kBorrowingReturns}},
        {C::kLossSite, "CmbBS0", {W::kLosses}},
        {C::kLossQuerySite, "CmbTj0", {W::kLosses}},
        {C::kBulkReturnStore, "Cmb7", {W::kBulkReturns}},
        {C::kSundryReturnStore, "Cmb7", {W::kSundryReturns}},
        {C::kBorrowingStore, "Cmb7", {W::kBorrowing}},
        {C::kLossStore, "CmbBS5", {W::kLosses}},
        {C::kStocktakeStore, "CmbPD2", {W::kStocktake}},
        {C::kTransferSourceStore, "Txt2", {W::kTransfers}},
        {C::kTransferTargetStore, "Txt6", {W::kTransfers}},
        {C::kTransferSourceSite, "Txt3", {W::kTransfers}},
        {C::kTransferTargetSite, "Txt7", {W::kTransfers}},
        {C::kTransferQuerySourceSite, "Cmb2", {W::kTransferQuery}},
        {C::kTransferQueryTargetSite, "Cmb6", {W::kTransferQuery}},
        {C::kTransferQuerySourceStore, "Cmb1", {W::kTransferQuery}},
        {C::kTransferQueryTargetStore, "Cmb5", {W::kTransferQuery}},
        {C::kSiteLogPeriodSite, "Cmbgd", {W::kSiteLogs}},
        {C::kSiteLogListSite, "CmbRz0", {W::kSiteLogs}},
        {C::kMachineryRentalSite, "Cmb0", {W::kMachineryRental}},
        {C::kMachineryRentalReportSite, "Cmbgd", {W::kMachineryRentalReport}},
        {C::kWageSettlementReportSite, "Cmb0", {W::kWageSettlementReport}},
        {C::kHaulageReportSite, "Cmb0", {W::kHaulageReport}},
        {C::kLoanRepaymentReportSite, "Cmb0", {W::kLoanRepaymentReport}},
        {C::kFineSearchSite, "Cmbfind0", {W::kFines}},
        {C::kFineSite, "Cmb0", {W::kFines}},
        {C::kFineReportSite, "Cmb0", {W::kFineReport}},
        {C::kCounterpartAccountSite, "CmbTj2", {W::kCounterpartAccounts}},
        {C::kBudgetSite, "Cmb0", {W::kBudgets}},
        {C::kBudgetExecutionQuerySite, "Cmb0", {W::kBudgetExecutionQuery}},
        {C::kPurchaseContractSite, "Cmb1", {W::kPurchaseContracts}},
        {C::kContractSite, "Cmb1", {W::kContracts}},
        {C::kImportSite, "Cmb0", {W::kImport}},
        {C::kOtherExpenseStatisticsReportSite, "Cmb0", {W::kOtherExpenseStatisticsReport}},
        {C::kCashJournalReportSite, "Cmb0", {W::kCashJournalReport}},
        {C::kBankJournalReportSite, "Cmb0", {W::kBankJournalReport}},
        {C::kTeamAttendanceSite, "Txt5", {W::kTeamAttendance}},
        {C::kReviewLevelsSite, "Cmbgd", {W::kReviewLevels}},
        {C::kLoanSearchSite, "Cmbfind0", {W::kLoans}},
        {C::kRepaymentSearchSite, "Cmbfind0", {W::kRepayments}},
        {C::kEmployeeSite, "TxtYG9", {W::kEmployees}},
        {C::kInspectionSite, "TxtAq1", {W::kSafetyInspections, W::kSafetyArchive, W::kQualityArchive}},
        {C::kQualityInspectionSite, "TxtAq1", {W::kQualityInspections}},
        {C::kMeetingMinutesSite, "TxtAq1", {W::kMeetingMinutes, W::kMeetingMinutesArchive}},
        {C::kBatchWageSheetSite, "Cmb1", {W::kBatchWageSheets}},
    };

    // Codes whose two windows both show the picked site.
    const int writesBoth[] = {C::kSupplierPaymentSite, C::kSupplierSettlementSite};

    std::vector<CheckListHandBack> table;
    // This code cannot be expressed as an Entry, because it hands back all ticked rows and sends
    // them to a grid instead of a box.
    CheckListHandBack employees;
    employees.code = C::kAttendanceEmployees;
    employees.everyTicked = true;
    employees.control = QStringLiteral("MSH");
    employees.intoGrid = true;
    employees.windows = QStringList{W::kAttendance};
    table.push_back(employees);
    for (const Entry& entry : firstTicked) {
        CheckListHandBack handBack;
        handBack.code = entry.code;
        handBack.control = QString::fromUtf8(entry.control);
        handBack.windows = entry.windows;
        // Worked out from the code and not from the number of windows. kSupplierPaymentSite is
        // found in writesBoth and gets true; kInspectionSite names three windows but is not in it,
        // so it gets false and just the window that opened the list is written.
        handBack.writesAllWindows =
            std::find(std::begin(writesBoth), std::end(writesBoth), entry.code) != std::end(writesBoth);
        table.push_back(handBack);
    }
    return table;
}

} // namespace

// The tests run from the most specific to the general, and a code that matches none of them gets
// the site list. An unknown code is therefore not reported as an error here.
CheckListLayout checkListLayout(int code)
{
    // The employee code has a layout of its own and must be caught before the fall-through at the
    // end, which would show it the sites.
    if (code == C::kAttendanceEmployees)
        return CheckListLayout::Employees;
    // Codes 89 to 98 list stores, whether a window opens the list with them or not.
    if (code == C::kCatalogueStore || code == C::kQueryConditionsStore || code == C::kStockQueryStore ||
        (code >= 89 && code <= 98) || code == C::kTransferQuerySourceStore || code == C::kTransferQueryTargetStore)
        return CheckListLayout::Stores;
    // For example, 95 lies within 89 to 98 and has already returned Stores, while 99 is outside
    // the range and arrives here unless one of the named constants equals it.
    return CheckListLayout::Sites;
}

const std::vector<CheckListHandBack>& checkListHandBacks()
{
    // Built once, on the first call, and not during the start-up of this file's globals. The
    // vector is constant afterwards, so pointers to its elements stay valid until the program
    // ends.
    static const std::vector<CheckListHandBack> table = buildTable();
    return table;
}

const CheckListHandBack* checkListHandBack(int code)
{
    // A linear scan in which the first match wins. Each code may stand in the table once; a second
    // record with the same code would not be reached.
    for (const CheckListHandBack& handBack : checkListHandBacks()) {
        if (handBack.code == code)
            return &handBack;
    }
    // Callers have to test for null before they read the destination, since a code can have a
    // layout without having a hand-back.
    return nullptr;
}

// Both parameters are strings, so swapping trade and name compiles without complaint and puts each
// into the other's column.
QStringList attendanceLine(const QString& trade, const QString& name)
{
    // The cells are matched to the grid by position and are all text, the numbers included. One
    // trade and one name give six cells: trade, name, 1, 0, 0, 0.
    return {trade, name, QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
}

} // namespace dialogs
