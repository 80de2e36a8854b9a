#pragma once

#include "review/review_window.h"

#include <functional>
#include <optional>

namespace common { class Session; }
namespace platform { class Db; }

namespace contracts {

// The pick lists behind the search rows' buttons of both pages: projects,
// sites and contract parties; each gives the chosen name, or nothing when
// closed without a choice (the box is then emptied).
struct ContractReviewPicks {
    std::function<std::optional<QString>(QWidget& window)> project;
    std::function<std::optional<QString>(QWidget& window)> site;
    std::function<std::optional<QString>(QWidget& window)> party;
};

// 工程合同审核管理 (step 1) and FrmFbHtSh2 (step 2): the one review window
// configured for main contracts and sub-contracts.
review::ReviewWindowConfig contractReviewConfig(int step, platform::Db& db, const common::Session& session,
                                                const ContractReviewPicks& picks = {});

} // namespace contracts
