#pragma once

#include "finance/loan_repayment_window.h"

namespace app {
class WindowRegistry;
struct WindowContext;
} // namespace app

namespace finance {

// The combined loan and repayment window and the detail report.
void registerLoanRepaymentWindows(app::WindowRegistry& registry);

// The pickers and vouchers of the combined window.
LoanRepaymentLinks loanRepaymentLinks(const app::WindowContext& context, const app::WindowRegistry& registry);

} // namespace finance
