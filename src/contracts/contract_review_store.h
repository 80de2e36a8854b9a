#pragma once

// The two review levels of main contracts and sub-contracts: who may decide
// (functions 124 and 125), and the refusals of an undo, in front of the
// review service, which checks the user's sites, decides only from the
// state it read and makes the reviewer the logged-in user. An undo or a
// rejection leaves no effective payment on the contract (contractEffects).

#include "common/outcome.h"
#include "review/review_kinds.h"
#include "review/review_service.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>
#include <vector>

namespace common { class Session; }
namespace platform { class Db; }

namespace contracts {

// One contract as the review windows show it: its header with both
// parties' particulars (甲方名称, 甲方地址, 甲方邮编, 甲方电话, 甲方法人,
// 甲方法人职务, the same for 乙方) on every work item (序号, 项目名称,
// 工作量, 单价, 单位, 金额, bz1), the items in the order they were entered;
// one row without items when it has none. Empty when it is gone.
std::vector<QVariantList> reviewedContractRows(platform::Db& db, const QString& number, const QStringList& columns);

class ContractReviewStore {
public:
    ContractReviewStore(platform::Db& db, const common::Session& session, int step);

    const review::ReviewKind& kind() const;
    int step() const { return step_; }

    common::WriteOutcome pass(const QString& number, const QString& opinion);
    common::WriteOutcome reject(const QString& number, const QString& opinion);
    common::WriteOutcome undo(const QString& number);

    static constexpr int kFirstLevelFunction = 124;
    static constexpr int kSecondLevelFunction = 125;
    static inline const QString kChooseContract = QStringLiteral("合同编号不能为空，请选择您要审核的合同！");
    static inline const QString kAskUndo = QStringLiteral("您确认要删除该条合同审核吗！");
    static inline const QString kSecondLevelPassed = QStringLiteral("该合同二级审核已经通过，该级别无法反审核！");
    static inline const QString kSettled = QStringLiteral("该合同已经结算无法反审核！");

private:
    std::optional<common::Refusal> permitted() const;
    common::WriteOutcome decide(const QString& number, review::ReviewDecision decision, const QString& opinion);

    platform::Db& db_;
    const common::Session& session_;
    int step_;
};

} // namespace contracts
