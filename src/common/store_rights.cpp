/*
 * Holds the table of which permission function grants each store's writes, and answers whether a
 * session may make one. rightRefusal settles the grants that need no function, then the page
 * grants, and leaves the rest to functionRefusal by way of functionOf. The ensure functions throw
 * what those two return, for use inside a transaction. The two queries made here serve only a
 * refusal's wording and the first-run test. Most entries are positional, so they depend on the
 * field order of StoreRights: a field inserted there would shift the numbers here.
 */
#include "common/store_rights.h"

#include "common/messages.h"
#include "common/session.h"
#include "platform/db/db.h"

#include <stdexcept>

namespace common {

namespace rights {
// store, register, delete, review 1, review 2
const StoreRights kBulkReceipt{"materials/bulk_receipt_store", 32, 0, 143};
const StoreRights kSundryReceipt{"materials/sundry_receipt_store", 35, 0, 145};
// With no review function declared, functionOf gives 0 for either level, and only the superuser
// passes functionRefusal with 0.
const StoreRights kBulkIssue{"materials/bulk_issue_store", 33};
const StoreRights kSundryIssue{"materials/sundry_issue_store", 36};
const StoreRights kBulkReturn{"materials/bulk_return_store", 34};
const StoreRights kSundryReturn{"materials/sundry_return_store", 37};
const StoreRights kBulkDirectDelivery{"materials/direct_delivery_store#大材直进直出表", 38, 0, 144};
const StoreRights kSundryDirectDelivery{"materials/direct_delivery_store#零星材料直进直出表", 39, 0, 146};
const StoreRights kLoss{"materials/loss_store", 45};
const StoreRights kTransfer{"materials/transfer_store", 47};
const StoreRights kStocktake{"masterdata/stocktake_store", 48};
const StoreRights kBorrow{"materials/borrow_store", 42};
const StoreRights kBorrowReturn{"materials/borrow_return_store", 43};
const StoreRights kRentalNote{"rentals/rental_note_store", 40};

// Worked through functionOf: Register asks 27, Delete is 0 here and so asks 27 as well, Review1
// asks 120 and Review2 asks 121.
const StoreRights kPurchasePlan{"purchasing/purchase_plan_store", 27, 0, 120, 121};
const StoreRights kBudget{"purchasing/budget_store", 30, 0, 122, 123};
const StoreRights kPurchaseContract{"purchasing/purchase_contract_store", 25, 0, 133, 134};

const StoreRights kSupplierPayment{"suppliers/supplier_payment_store", 59, 0, 139, 140};
const StoreRights kContractPayment{"suppliers/supplier_payment_store#供销合同", 61, 0, 135, 136};
const StoreRights kSupplierSettlement{"suppliers/supplier_settlement_store", 60, 0, 141, 142};
const StoreRights kContractSettlement{"purchasing/purchase_contract_settlement_store", 62, 0, 137, 138};

const StoreRights kOtherExpense{"finance/money_document_store#其它支出表", 71, 0, 147, 148};
const StoreRights kReceipt{"finance/money_document_store#入帐表", 56, 0, 159, 160};
const StoreRights kOtherExpenseSubject{"finance/subject_store#其它支出", 70};
const StoreRights kReceiptSubject{"finance/subject_store#入帐", 55};
const StoreRights kLoan{"finance/loan_store", 66, 0, 153, 154};
const StoreRights kRepayment{"finance/repayment_store", 67, 0, 155, 156};
// The combined loan and repayment window's entry tabs.
const StoreRights kLoanEntry{"finance/loan_repayment_entry#借款表", 0, 0, 0, 0, 21, "借款管理"};
// No function number is declared: saving and deleting depend on page 22 being among the session's
// granted pages, and the superuser is refused without it.
const StoreRights kRepaymentEntry{"finance/loan_repayment_entry#还款表", 0, 0, 0, 0, 22, "还款管理"};

const StoreRights kFine{"employees/fine_store", 69, 0, 157, 158};
const StoreRights kWageSlip{"employees/wage_store", 57, 0, 149, 150};
// The same four numbers as kWageSlip, so whoever may write or review one may do so with the other;
// changing one entry alone would part them.
const StoreRights kWageSheet{"employees/wage_sheet_store", 57, 0, 149, 150};
const StoreRights kWageSettlement{"employees/wage_settlement_store", 58, 0, 151, 152};

const StoreRights kWorksContract{"contracts/contract_store", 17, 0, 124, 125};
// One level only: functionOf answers 126 for Review2 too, since the second number is left at 0.
const StoreRights kContractChange{"contracts/adjustment_store#合同变更表", 18, 0, 126};
const StoreRights kContractReward{"contracts/adjustment_store#合同奖励表", 20, 0, 127};
const StoreRights kContractClaim{"contracts/adjustment_store#合同索赔表", 19, 0, 128};
const StoreRights kWorksPayment{"contracts/contract_payment_store", 63, 0, 129, 130};
const StoreRights kWorksSettlement{"contracts/works_settlement_store", 64, 0, 131, 132};

const StoreRights kAssetPurchase{"assets/fixed_asset_store#固定资产管理表", 51};
const StoreRights kAssetStay{"assets/fixed_asset_store#固定资产折旧表", 52};
const StoreRights kMachineryRental{"machinery/machinery_rental_store", 41};
const StoreRights kHaulage{"machinery/haulage_store", 54};
const StoreRights kSiteLog{"siterecords/site_log_store", 117};

const StoreRights kClaimItem{"contracts/claim_item_store", 16};
const StoreRights kContractParty{"contracts/party_store", 15};
const StoreRights kEmployee{"employees/employee_store", 10};
// The day sheet and its import register; the month's deletion is its own function.
const StoreRights kAttendance{"employees/attendance_store", 11, 13};
const StoreRights kTeamAttendance{"employees/team_attendance_store", 14};
const StoreRights kBankAccount{"finance/bank_store#银行帐户", 74};
const StoreRights kBankMovement{"finance/bank_store#银行存款表", 75};
const StoreRights kOpeningBalance{"finance/opening_balance_store", 72};
// A site record's one decision is its filing: archiving and undoing it
// take the archive function, as the first level of a review would.
const StoreRights kSafetyInspection{"siterecords/site_record_store#安全检查记录表", 161, 0, 162};
const StoreRights kQualityInspection{"siterecords/site_record_store#质量检查记录表", 163, 0, 164};
const StoreRights kMeetingMinutes{"siterecords/site_record_store#会议纪要", 165, 0, 166};

// Administration and settings: each window's menu function.
const StoreRights kNotices{"admin/notice_store", 6};
const StoreRights kOperationPasswords{"admin/operation_password_settings_store", 5};
const StoreRights kStaffTrades{"admin/staff_trades_store", 9};
const StoreRights kUserManagement{"admin/user_management_store", 3};
// The function numbers all stay 0, which does not matter: the grant answers before any of them is
// looked at.
const StoreRights kFirstSuperuser{.store = "admin/user_records", .grant = StoreGrant::FirstRun};
// The FTP row holds the password every workstation uses: the superuser's
// alone, though the menu shows the entry to everyone.
const StoreRights kFtpSettings{.store = "app/ftp_settings_store"};
// rightRefusal lets this declaration through for everyone, so a store using it must ask
// accountRefusal, the one check that compares accounts.
const StoreRights kPasswordChange{.store = "app/password_change_store", .grant = StoreGrant::OwnAccount};
// Registers. The store copy dialog opens from the catalogue window's stock
// page, and the site lists and site deletion live in the sites window.
const StoreRights kCatalogue{"masterdata/catalogue_store", 2};
const StoreRights kStoreCopy{"masterdata/store_copy_store", 2};
const StoreRights kSites{"masterdata/sites_store", 1};
// Only deletion has a function here. A Register through this declaration finds 0 and is left to
// the superuser.
const StoreRights kSiteDeletion{.store = "admin/site_cascade", .deleteFunction = 1};
const StoreRights kSiteUnits{"masterdata/site_units_store", 1};
const StoreRights kSiteCompletion{.store = "masterdata/site_completion_store", .grant = StoreGrant::LoggedIn};
const StoreRights kReviewLevels{"review/review_levels_store", 4};
const StoreRights kSuppliers{"suppliers/supplier_records_store#原材料供应商", 22};
const StoreRights kSupplierTools{"suppliers/supplier_records_store#运输工具表", 23};
const StoreRights kSupplierPrices{"suppliers/supplier_records_store#材料价格表", 24};
} // namespace rights

// Two actions have a fallback for a number left at 0. Delete falls back to the register function:
// kAttendance gives 13, kBulkIssue gives 33. Review2 falls back to the first level's function.
// Register and Review1 have none, so their 0 goes on to functionRefusal.
int functionOf(const StoreRights& r, StoreAction action)
{
    switch (action) {
    case StoreAction::Register: return r.registerFunction;
    case StoreAction::Delete: return r.deleteFunction != 0 ? r.deleteFunction : r.registerFunction;
    case StoreAction::Review1: return r.reviewFunction1;
    case StoreAction::Review2: return r.reviewFunction2 != 0 ? r.reviewFunction2 : r.reviewFunction1;
    }
    // Reached only by a value outside the enumeration; 0 then grants it to the superuser alone.
    return 0;
}

QString rightRefusalText(platform::Db& db, int function)
{
    const QString name = platform::trimmedText(
        db.scalar(QStringLiteral("SELECT FunctionName FROM 系统功能表 WHERE FunctionID = ?"), {function}).toString());
    // A name that is empty after trimming would leave a gap in the sentence, so the plain refusal
    // is given instead.
    return name.isEmpty() ? kNotPermitted : QStringLiteral("您没有%1的权限！").arg(name);
}

std::optional<Refusal> functionRefusal(platform::Db& db, const Session& session, int function)
{
    // The test for a positive number comes before hasFunction, so 0 is never looked up in the
    // session: it means "granted to nobody", not a function the user might hold.
    if (session.isSuperuser() || (function > 0 && session.hasFunction(function)))
        return std::nullopt;
    // The function's name is read only once the refusal is certain; an allowed write does not pay
    // for that query.
    return Refusal(function > 0 ? rightRefusalText(db, function) : kNotPermitted);
}

namespace {

// Read from the table at each call and not remembered, so the first-run grant closes as soon as a
// stored user is visible to this connection.
bool databaseHasUsers(platform::Db& db)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM 用户表")).toInt() > 0;
}

} // namespace

// Three of the four grants are the whole answer by themselves, whatever the action and whatever
// numbers the declaration carries. Only StoreGrant::Functions leaves the switch and goes on to
// pages and functions.
std::optional<Refusal> rightRefusal(platform::Db& db, const Session& session, const StoreRights& rights,
                                    StoreAction action)
{
    switch (rights.grant) {
    case StoreGrant::LoggedIn:
        // Being logged in means having a person id in the session; neither functions nor the
        // superuser's standing are asked.
        return session.personId.isEmpty() ? std::optional<Refusal>(Refusal(kNotPermitted)) : std::nullopt;
    case StoreGrant::OwnAccount:
        // The account written is the store's to name: accountRefusal.
        return std::nullopt;
    case StoreGrant::FirstRun:
        // The session is not consulted: while the table is empty there is no user who could have
        // logged in.
        return databaseHasUsers(db) ? std::optional<Refusal>(Refusal(kUsersExist)) : std::nullopt;
    case StoreGrant::Functions:
        break;
    }
    // A page covers saving and deleting, never a review. For kLoanEntry a Register looks for page
    // 21, while a Review1 goes to functionRefusal with 0 and so passes only the superuser.
    const bool byPage = rights.grantedPage > 0 && (action == StoreAction::Register || action == StoreAction::Delete);
    if (!byPage)
        return functionRefusal(db, session, functionOf(rights, action));
    // A page grant is the login's, the superuser's too.
    if (session.grantedPages.contains(rights.grantedPage))
        return std::nullopt;
    // The caption is the only name a page has here, so a declaration that sets grantedPage must
    // set pageCaption too, or the message names nothing.
    return Refusal(QStringLiteral("您没有%1的权限！").arg(QString::fromUtf8(rights.pageCaption)));
}

std::optional<Refusal> accountRefusal(platform::Db& db, const Session& session, const StoreRights& rights,
                                      const QString& personId)
{
    // Asked first so that every other kind of grant keeps its own refusal. For an own-account
    // declaration it returns nothing, and the comparison below decides.
    if (auto refusal = rightRefusal(db, session, rights, StoreAction::Register))
        return refusal;
    // An empty person id is the state before login, where there is no account to compare. Once
    // logged in, the superuser has no exception: through an own-account declaration he too writes
    // only his own account.
    if (rights.grant != StoreGrant::OwnAccount || session.personId.isEmpty() || session.personId == personId)
        return std::nullopt;
    return Refusal(kNotPermitted);
}

// Throws the very refusal rightRefusal would return, so a check made before the transaction and
// one made inside it read the same to the user.
void ensureRight(platform::Db& db, const Session& session, const StoreRights& rights, StoreAction action)
{
    if (auto refusal = rightRefusal(db, session, rights, action))
        throw Refused(*refusal);
}

// For a write that knows its function number but has no declaration at hand.
void ensureFunction(platform::Db& db, const Session& session, int function)
{
    if (auto refusal = functionRefusal(db, session, function))
        throw Refused(*refusal);
}

void ensureDeclaredRight(platform::Db& db, const Session& session, const StoreRights* rights, const QString& table,
                         StoreAction action)
{
    // Must come before the dereference below. A logic_error is neither Refused nor DbError, so
    // throughSeam in store_transaction.cpp does not turn it into an outcome: it travels on to the
    // caller instead of reaching the user as an ordinary refusal.
    if (!rights)
        throw std::logic_error("no rights declared for " + table.toStdString());
    ensureRight(db, session, *rights, action);
}

const std::vector<const StoreRights*>& storeRightsCatalogue()
{
    using namespace rights;
    // Filled by hand: a new declaration needs its definition above, its extern line in the header
    // and its address here, and nothing in this code notices when the last is forgotten. The list
    // is built at the first call and holds pointers to constants that live as long as the program.
    static const std::vector<const StoreRights*> all{
        &kBulkReceipt,      &kSundryReceipt,   &kBulkIssue,        &kSundryIssue,        &kBulkReturn,
        &kSundryReturn,     &kBulkDirectDelivery, &kSundryDirectDelivery, &kLoss,       &kTransfer,
        &kStocktake,        &kBorrow,          &kBorrowReturn,     &kRentalNote,         &kPurchasePlan,
        &kBudget,           &kPurchaseContract, &kSupplierPayment, &kContractPayment,    &kSupplierSettlement,
        &kContractSettlement, &kOtherExpense,  &kReceipt,          &kOtherExpenseSubject, &kReceiptSubject,
        &kLoan,             &kRepayment,       &kLoanEntry,        &kRepaymentEntry,     &kFine,
        &kWageSlip,         &kWageSheet,       &kWageSettlement,   &kWorksContract,      &kContractChange,
        &kContractReward,   &kContractClaim,   &kWorksPayment,     &kWorksSettlement,    &kAssetPurchase,
        &kAssetStay,        &kMachineryRental, &kHaulage,          &kSiteLog,
        // Registers of people, contract parties, money and site records.
        &kClaimItem, &kContractParty, &kEmployee, &kAttendance, &kTeamAttendance, &kBankAccount, &kBankMovement,
        &kOpeningBalance, &kSafetyInspection, &kQualityInspection, &kMeetingMinutes,
        // Administration, settings and master-data registers.
        &kNotices,          &kOperationPasswords, &kStaffTrades,   &kUserManagement,     &kFirstSuperuser,
        &kFtpSettings,      &kPasswordChange,  &kCatalogue,        &kStoreCopy,          &kSites,
        &kSiteDeletion,     &kSiteUnits,       &kSiteCompletion,   &kReviewLevels,       &kSuppliers,
        &kSupplierTools,    &kSupplierPrices};
    return all;
}

} // namespace common
