#pragma once

namespace app { class WindowRegistry; }

namespace purchasing {

// The purchasing windows: the purchase contract register.
void registerPurchasingWindows(app::WindowRegistry& registry);

} // namespace purchasing
