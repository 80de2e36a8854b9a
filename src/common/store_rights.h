#pragma once

// Who may write through a store: every store that saves, deletes or
// decides declares here, once, the functions of the permission table
// (common/permissions.cpp) that grant each of its writes, and the shared
// write paths check them against the logged-in user before anything is
// written:
//   - FlatDocuments::open and SingleRowDocuments::open (the table names its
//     rights): the register function for a save, the delete function for a
//     delete;
//   - ReviewService's decisions: the kind's review function of the level
//     decided (review_kinds.cpp takes it from the declaration here);
//   - a store of its own shape calls ensureRight / rightRefusal at the top
//     of each write.
// The superuser holds every function (a page grant is the login's alone, his
// too). A refusal names the function the user lacks by its name in
// 系统功能表 (the plain "您没有使用该功能的权限！" where that table holds none).
// A few writes are granted by no function (StoreGrant): any logged-in user,
// the user's own login account, or the first run of an empty database.
//
// The catalogue lists every declaration: a store that writes and is not in
// it is a store whose rights nobody checks.

#include "common/outcome.h"

#include <QString>
#include <optional>
#include <vector>

namespace platform { class Db; }

namespace common {

class Session;

// What grants a declaration's writes.
enum class StoreGrant {
    Functions,    // the functions (or the page) declared: none declared, the superuser alone
    LoggedIn,     // any logged-in user: the window's menu entry is gated by no function
    OwnAccount,   // the user's own login account only, proved by its password
                  // (before login) or by being the logged-in user's (accountRefusal)
    FirstRun,     // only while the database holds no user: the first superuser's creation
};

struct StoreRights {
    // The store's source under src/ without its extension, then, for a store
    // configured per kind, '#' and the kind ("finance/money_document_store#入帐表").
    const char* store;
    int registerFunction = 0;   // save a new or changed document; 0: the store saves nothing
    int deleteFunction = 0;     // delete; 0: the register function
    int reviewFunction1 = 0;    // decide the first level; 0: not reviewed
    int reviewFunction2 = 0;    // decide the second level; 0: one level only
    // A right granted by a page grant of the permission string (an entry of
    // app::GrantedPages) instead of a function; its caption names it.
    int grantedPage = 0;
    const char* pageCaption = nullptr;
    StoreGrant grant = StoreGrant::Functions;
};

enum class StoreAction { Register, Delete, Review1, Review2 };

// The function behind one action of a declaration; 0 when it declares none.
int functionOf(const StoreRights& rights, StoreAction action);

// "您没有<功能名称>的权限！" for the function the user lacks: the refusal every
// shared write path gives.
QString rightRefusalText(platform::Db& db, int function);

// Why the user may not do `action` through a store of these rights; nothing
// when he may. An action the declaration grants to no function is refused
// to everyone but the superuser.
std::optional<Refusal> rightRefusal(platform::Db& db, const Session& session, const StoreRights& rights,
                                    StoreAction action);
// The same for one function of the permission table.
std::optional<Refusal> functionRefusal(platform::Db& db, const Session& session, int function);
// The same inside a write's transaction: throws Refused, so it rolls back.
void ensureRight(platform::Db& db, const Session& session, const StoreRights& rights, StoreAction action);
void ensureFunction(platform::Db& db, const Session& session, int function);
// Why the user may not write the login account `personId` through a store
// of these rights: rightRefusal's answer, and for an own-account
// declaration nothing before login (the account's password is the proof)
// or for his own account.
std::optional<Refusal> accountRefusal(platform::Db& db, const Session& session, const StoreRights& rights,
                                      const QString& personId);
// The refusal of a first-run write on a database that has its users.
inline const QString kUsersExist = QStringLiteral("系统中已经有用户，不能再创建首个管理员");

// For a shared write path: a store that handed it no rights is a
// programming error (std::logic_error naming `table`), never a free write.
void ensureDeclaredRight(platform::Db& db, const Session& session, const StoreRights* rights, const QString& table,
                         StoreAction action);

// Every store's declaration.
const std::vector<const StoreRights*>& storeRightsCatalogue();

namespace rights {
// Materials and stock.
extern const StoreRights kBulkReceipt;
extern const StoreRights kSundryReceipt;
extern const StoreRights kBulkIssue;
extern const StoreRights kSundryIssue;
extern const StoreRights kBulkReturn;
extern const StoreRights kSundryReturn;
extern const StoreRights kBulkDirectDelivery;
extern const StoreRights kSundryDirectDelivery;
extern const StoreRights kLoss;
extern const StoreRights kTransfer;
extern const StoreRights kStocktake;
extern const StoreRights kBorrow;
extern const StoreRights kBorrowReturn;
extern const StoreRights kRentalNote;
// Purchasing.
extern const StoreRights kPurchasePlan;
extern const StoreRights kBudget;
extern const StoreRights kPurchaseContract;
// Suppliers.
extern const StoreRights kSupplierPayment;
extern const StoreRights kContractPayment;
extern const StoreRights kSupplierSettlement;
extern const StoreRights kContractSettlement;
// Money.
extern const StoreRights kOtherExpense;
extern const StoreRights kReceipt;
extern const StoreRights kOtherExpenseSubject;
extern const StoreRights kReceiptSubject;
extern const StoreRights kLoan;
extern const StoreRights kRepayment;
extern const StoreRights kLoanEntry;
extern const StoreRights kRepaymentEntry;
// People.
extern const StoreRights kFine;
extern const StoreRights kWageSlip;
extern const StoreRights kWageSheet;
extern const StoreRights kWageSettlement;
// Contracts.
extern const StoreRights kWorksContract;
extern const StoreRights kContractChange;
extern const StoreRights kContractReward;
extern const StoreRights kContractClaim;
extern const StoreRights kWorksPayment;
extern const StoreRights kWorksSettlement;
// Assets, machinery, site records.
extern const StoreRights kAssetPurchase;
extern const StoreRights kAssetStay;
extern const StoreRights kMachineryRental;
extern const StoreRights kHaulage;
extern const StoreRights kSiteLog;
// Registers of people, contract parties, money and site records.
extern const StoreRights kClaimItem;
extern const StoreRights kContractParty;
extern const StoreRights kEmployee;
extern const StoreRights kAttendance;
extern const StoreRights kTeamAttendance;
extern const StoreRights kBankAccount;
extern const StoreRights kBankMovement;
extern const StoreRights kOpeningBalance;
extern const StoreRights kSafetyInspection;
extern const StoreRights kQualityInspection;
extern const StoreRights kMeetingMinutes;
// Administration, settings and registers.
extern const StoreRights kNotices;
extern const StoreRights kOperationPasswords;
extern const StoreRights kStaffTrades;
extern const StoreRights kUserManagement;
extern const StoreRights kFirstSuperuser;
extern const StoreRights kFtpSettings;
extern const StoreRights kPasswordChange;
extern const StoreRights kCatalogue;
extern const StoreRights kStoreCopy;
extern const StoreRights kSites;
extern const StoreRights kSiteDeletion;
extern const StoreRights kSiteUnits;
extern const StoreRights kSiteCompletion;
extern const StoreRights kReviewLevels;
extern const StoreRights kSuppliers;
extern const StoreRights kSupplierTools;
extern const StoreRights kSupplierPrices;
} // namespace rights

} // namespace common
