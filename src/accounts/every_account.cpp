/*
 * Collects the addresses of account objects reached through the materials, contracts and employees
 * accessors, and passes that list on with the caller's answer to an unmarked write.
 */
#include "accounts/every_account.h"

#include "contracts/contract_payment_store.h"
#include "employees/employee_accounts.h"
#include "materials/owed_amounts.h"
#include "materials/purchase_contract_account.h"

namespace accounts {

std::vector<const common::Account*> everyAccount()
{
    // Bare pointers to what the accessors return by reference: those objects must outlive the
    // list.
    return {&materials::supplierPayables(),   &materials::purchaseContractAccount(),
            &contracts::worksContractAccount(), &employees::payAccount(),
            &employees::attendanceAccount(),    &employees::debtAccount()};
}

void declareEveryAccount(platform::OnUnmarkedWrite answer)
{
    common::declareAccounts(everyAccount(), answer);
}

} // namespace accounts
