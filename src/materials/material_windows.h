#pragma once

namespace app {
class WindowRegistry;
}

namespace materials {
// 建材入库登记 (the receipt register), FrmDcRkSh (its review) and the
// receipt reports.
void registerMaterialWindows(app::WindowRegistry& registry);
} // namespace materials
