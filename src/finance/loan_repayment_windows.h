#pragma once

namespace app {
class WindowRegistry;
}

namespace finance {

// The loan and repayment detail report.
void registerLoanRepaymentWindows(app::WindowRegistry& registry);

} // namespace finance
