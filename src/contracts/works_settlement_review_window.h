#pragma once

// 工程合同结算审核管理 (step 1) and FrmFbHtJsSh2 (step 2): the settlement's
// two review levels as configurations of the one review window. The
// settlement shows with its contract's kind and lines; the five
// 打印查看明细 buttons print the rows behind its figures.

#include "review/review_window.h"

#include <functional>
#include <optional>

namespace contracts {

// The pick lists behind the search rows' buttons: the settled contracts
// (that list writes the chosen number into the page's contract box
// itself), the user's sites and the contract parties.
struct WorksSettlementReviewPicks {
    std::function<std::optional<QString>(QWidget& window, int page)> contract;
    std::function<std::optional<QString>(QWidget& window)> site;
    std::function<std::optional<QString>(QWidget& window)> party;
};

review::ReviewWindowConfig worksSettlementReviewConfig(int step, platform::Db& db, const common::Session& session,
                                                       const WorksSettlementReviewPicks& picks = {});

} // namespace contracts
