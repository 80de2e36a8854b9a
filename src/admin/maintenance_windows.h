#pragma once

namespace app { class WindowRegistry; }

namespace admin {
// 数据库备份与恢复 (backup with caller code 1, restore with 2).
void registerMaintenanceWindows(app::WindowRegistry& registry);
} // namespace admin
