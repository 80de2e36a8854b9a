#pragma once

namespace app { class WindowRegistry; }

namespace finance {

// 现金管理, 银行帐管理 and the three cash and bank reports in the registry.
void registerFinanceWindows(app::WindowRegistry& registry);

} // namespace finance
