#pragma once

namespace app { class WindowRegistry; }

namespace assets {

// 固定资产管理 and 固定资产报表.
void registerAssetWindows(app::WindowRegistry& registry);

} // namespace assets
