#pragma once

namespace app {
class WindowRegistry;
}

namespace purchasing {

// 采购计划管理, 采购计划执行情况查询 and 采购计划综合查询.
void registerPurchasingWindows(app::WindowRegistry& registry);

} // namespace purchasing
