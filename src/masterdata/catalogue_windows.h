#pragma once

namespace app {
class WindowRegistry;
}

namespace masterdata {
// 原材料参数设置 (the catalogue), 原材料库存查询 (the stock query),
// 库存盘点管理 (stocktaking) and 复制 (store copy and clear).
void registerCatalogueWindows(app::WindowRegistry& registry);
} // namespace masterdata
