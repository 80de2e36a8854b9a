#pragma once

// Loans (借款表, JK): money the company lends to an employee (借出: money
// out, his debt rises once effective) or borrows from a party (借入: money
// in). A configuration of the single-row money document store; the register
// and both review levels save, delete and decide through it.

#include "finance/money_document_store.h"

namespace finance {

const MoneyDocumentKind& loanKind();

} // namespace finance
