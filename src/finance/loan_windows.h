#pragma once

#include "finance/loan_window.h"

namespace app {
class WindowRegistry;
struct WindowContext;
} // namespace app

namespace finance {

// Loans and repayments: their registers and review levels.
void registerLoanWindows(app::WindowRegistry& registry);

// The voucher (jkd / hkd) of a stored effective document, on the paper the
// user chooses when asked, else on the dot-matrix paper.
LoanVoucherPrint loanVoucherPrinter(const app::WindowContext& context, const MoneyDocumentKind& kind,
                                    const QString& voucher);

} // namespace finance
