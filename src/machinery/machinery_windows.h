#pragma once

namespace app { class WindowRegistry; }

namespace machinery {

// 租赁机械设备管理, 运输登记 and their detail reports 租赁设备明细报表 and
// 运力明细报表.
void registerMachineryWindows(app::WindowRegistry& registry);

} // namespace machinery
