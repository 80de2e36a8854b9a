#pragma once

namespace app { class WindowRegistry; }

namespace finance {

// Loans and repayments: their registers and review levels.
void registerLoanWindows(app::WindowRegistry& registry);

} // namespace finance
