#pragma once

// The two review levels of a contract settlement, in front of the review
// service (which keeps the reviewer to his sites, decides only from the
// state it read and makes him the reviewer). A decision or an undo writes
// the review columns and 状态 of the settlement row and nothing else: the
// contract stays settled and the payment state stays as it is.
//
// Each decision locks the contract first, as the settlement and the
// payments do, so that a decision, a settlement payment and a delete of
// the settlement take turns. An undo of the first level is refused while
// the second has passed the settlement; an undo or a rejection that would
// leave a 结算付款 or 退质保金 paying on a settlement that no longer counts
// is refused.

#include "common/outcome.h"
#include "review/review_service.h"

#include <QString>
#include <vector>

namespace common { class Session; }
namespace platform { class Db; }

namespace contracts {

class WorksSettlementReviewStore {
public:
    // step 1: 工程合同结算审核管理, step 2: FrmFbHtJsSh2.
    WorksSettlementReviewStore(platform::Db& db, const common::Session& session, int step);

    static constexpr int kFunction1 = 131;
    static constexpr int kFunction2 = 132;
    static int functionOf(int step) { return step == 2 ? kFunction2 : kFunction1; }

    static inline const QString kSecondLevelPassed = QStringLiteral("该合同结算二级审核已经通过，无法反审核！");
    static inline const QString kPaidAgainstNoUndo = QStringLiteral("该合同结算已有结算付款或退质保金，无法反审核！");

    int step() const { return step_; }
    static const review::ReviewKind& kind();

    common::WriteOutcome decide(const QString& contract, review::ReviewDecision decision, const QString& opinion);

private:
    platform::Db& db_;
    const common::Session& session_;
    int step_;
};

// The settlement of `contract` with its contract's kind (合同性质) and its
// lines, one row per line (one row with empty line columns for a contract
// without lines), each with the asked columns in the asked order, the
// lines in their entry order. The line columns are 序号, 项目名称, 工作量,
// 单价, 单位, 明细金额 (the line's agreed 金额), 实际工作量, 实际单价,
// 实际金额 and bz1.
std::vector<QVariantList> reviewedWorksSettlementRows(platform::Db& db, const QString& contract,
                                                      const QStringList& columns);

} // namespace contracts
