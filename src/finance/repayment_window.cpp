#include "finance/loan_window.h"

#include "common/names.h"
#include "finance/repayment_store.h"

namespace finance {

// The repayment register is the loan register over the repayment kind.
LoanWindowSpec repaymentWindowSpec()
{
    return {names::window::kRepayments, QStringLiteral("还款"), QStringLiteral("hkd"), &repaymentKind()};
}

} // namespace finance
