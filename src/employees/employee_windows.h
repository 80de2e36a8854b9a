#pragma once

namespace app { class WindowRegistry; }

namespace employees {

// 员工登记, 罚款单, FrmFkSh1, FrmFkSh2, 罚款明细报表, 员工考勤管理, FrmKqZhHz
// and FrmBzkq in the registry.
void registerEmployeeWindows(app::WindowRegistry& registry);

} // namespace employees
