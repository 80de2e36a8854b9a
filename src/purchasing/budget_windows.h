#pragma once

namespace app { class WindowRegistry; }

namespace purchasing {

// 材料预算管理 and 材料预算执行情况查询.
void registerBudgetWindows(app::WindowRegistry& registry);

} // namespace purchasing
