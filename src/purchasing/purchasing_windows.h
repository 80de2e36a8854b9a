#pragma once

namespace app { class WindowRegistry; }

namespace purchasing {

// The purchasing windows: purchase contracts, plans, budgets and their reviews.
void registerPurchasingWindows(app::WindowRegistry& registry);

} // namespace purchasing
