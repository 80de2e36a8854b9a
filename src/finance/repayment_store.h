#pragma once

// Repayments (还款表, HK): money an employee pays back (收入: money in, his
// debt falls once effective) or the company pays back to a party (付款:
// money out). A configuration of the single-row money document store, as
// loans are.

#include "finance/money_document_store.h"

namespace finance {

const MoneyDocumentKind& repaymentKind();

} // namespace finance
