#pragma once

namespace app { class WindowRegistry; }

namespace rentals {

// 租赁材料管理 and the three rent reports of rented materials.
void registerRentalWindows(app::WindowRegistry& registry);

} // namespace rentals
