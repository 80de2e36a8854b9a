#pragma once

namespace app { class WindowRegistry; }

namespace admin {

// Registers the windows of users, permissions, operation passwords, staff
// trades and notices under their own names.
void registerAdminWindows(app::WindowRegistry& registry);

} // namespace admin
