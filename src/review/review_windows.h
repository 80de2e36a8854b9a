#pragma once

namespace app { class WindowRegistry; }

namespace review {

// The review-level window FrmShJb and the review centre FrmDjShZx.
void registerReviewWindows(app::WindowRegistry& registry);

} // namespace review
