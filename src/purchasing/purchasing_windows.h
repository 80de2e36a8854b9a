#pragma once

namespace app { class WindowRegistry; }

namespace purchasing {

void registerPurchasingWindows(app::WindowRegistry& registry);

} // namespace purchasing
