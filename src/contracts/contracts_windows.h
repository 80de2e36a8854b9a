#pragma once

namespace app { class WindowRegistry; }

namespace contracts {

// The contract windows: the parties register, the contract register and the
// two contract review levels.
void registerContractWindows(app::WindowRegistry& registry);
// The read-only contract and counterpart windows: 工程合同综合查询, frmDwWl
// and 合同报表 (contract_overview_windows.cpp).
void registerContractQueryWindows(app::WindowRegistry& registry);

} // namespace contracts
