#pragma once

namespace app { class WindowRegistry; }

namespace suppliers {

// 供应商管理 in the registry.
void registerSupplierWindows(app::WindowRegistry& registry);

} // namespace suppliers
