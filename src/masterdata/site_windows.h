#pragma once

namespace app { class WindowRegistry; }

namespace masterdata {
// gdcs (sites and projects) and FrmShowGd (their completion flags).
void registerSiteWindows(app::WindowRegistry& registry);
} // namespace masterdata
