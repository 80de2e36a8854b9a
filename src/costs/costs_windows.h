#pragma once

namespace app { class WindowRegistry; }

namespace costs {

// 收支平衡查询, FrmCbDb, FrmGdcbTj and 付款记录报表 (caller code 1 the
// wages, 2 the supplier payments).
void registerCostWindows(app::WindowRegistry& registry);

} // namespace costs
