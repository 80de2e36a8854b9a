#pragma once

namespace app { class WindowRegistry; }

namespace finance {

// Other expenses and receipts: their subjects, registers, review levels and
// reports.
void registerMoneyDocumentWindows(app::WindowRegistry& registry);

} // namespace finance
