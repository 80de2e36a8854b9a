#pragma once

namespace app { class WindowRegistry; }

namespace contracts {

// The contract windows: the parties register, the contract register and the
// two contract review levels.
void registerContractWindows(app::WindowRegistry& registry);

} // namespace contracts
