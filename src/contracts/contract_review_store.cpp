/*
 * Reads a contract for the review windows and records a first- or second-level decision on it. The
 * calls pass, reject and undo meet in decide, which checks the user's right for the step and then
 * hands the number to the review service inside one transaction. The step given at construction
 * picks both that right and the level decided. Reading needs no step: reviewedContractRows joins
 * header, parties and work items into rows that repeat the header.
 */
#include "contracts/contract_review_store.h"

#include "common/store_rights.h"
#include "common/messages.h"
#include "common/names.h"
#include "common/session.h"
#include "common/store_transaction.h"
#include "contracts/contract_seam.h"
#include "contracts/contract_store.h"
#include "platform/db/db.h"
#include "review/review_service.h"
#include "common/text_checks.h"

namespace contracts {

using common::Refused;
using common::WriteOutcome;

namespace {

// The alias picks the joined party and the side prefixes the result names: "a" with "甲方" gives
// a.分包商名称 AS 甲方名称. The review window's boxes ask for the columns by these names.
QString partyColumns(const char* alias, const char* side)
{
    return QStringLiteral("%1.分包商名称 AS %2名称, %1.地址 AS %2地址, %1.邮政编号 AS %2邮编, %1.电话 AS %2电话, "
                          "%1.法人代表 AS %2法人, %1.法人职务 AS %2法人职务")
        .arg(QString::fromUtf8(alias), QString::fromUtf8(side));
}

} // namespace

std::vector<QVariantList> reviewedContractRows(platform::Db& db, const QString& number, const QStringList& columns)
{
    QStringList checked;
    // Column names become part of the SQL text, where no parameter can stand, so each goes through
    // the identifier check; the number is bound instead.
    for (const QString& column : columns)
        checked << platform::Db::checkedIdentifier(column);
    const QString joined =
        QStringLiteral("SELECT h.编号, h.合同名称, h.工程名称, h.工程概述, h.施工地址, h.质保金, h.付款限额, h.开始时间, "
                       "h.结束时间, h.签订日期, h.制单人, h.备注, h.结算标志, h.级别, %1, %2, m.序号, m.项目名称, "
                       "m.工作量, m.单价, m.单位, m.金额, m.bz1, m.行ID AS 明细行ID FROM 合同表 h "
                       "LEFT JOIN 分包商 a ON a.编号 = h.甲方编号 LEFT JOIN 分包商 b ON b.编号 = h.乙方编号 "
                       "LEFT JOIN 合同明细表 m ON m.合同编号 = h.编号")
            .arg(partyColumns("a", "甲方"), partyColumns("b", "乙方"));
    // The join is wrapped as d so that the outer SELECT and its ORDER BY can use the aliases. A
    // contract with three items gives three rows.
    const platform::Rows rows = db.query(
        QStringLiteral("SELECT %1 FROM (%2) d WHERE 编号 = ? ORDER BY 明细行ID").arg(checked.join(u','), joined),
        {platform::trimmedText(number)});
    std::vector<QVariantList> result;
    for (int r = 0; r < rows.size(); ++r)
        result.push_back(rows.row(r));
    return result;
}

ContractReviewStore::ContractReviewStore(platform::Db& db, const common::Session& session, int step)
    : db_(db), session_(session), step_(step)
{
}

const review::ReviewKind& ContractReviewStore::kind() const
{
    return review::kindNamed(names::review_kind::kContract);
}

std::optional<common::Refusal> ContractReviewStore::permitted() const
{
    return common::functionRefusal(db_, session_, step_ == 2 ? kSecondLevelFunction : kFirstLevelFunction);
}

WriteOutcome ContractReviewStore::pass(const QString& number, const QString& opinion)
{
    return decide(number, review::ReviewDecision::Pass, opinion);
}

WriteOutcome ContractReviewStore::reject(const QString& number, const QString& opinion)
{
    return decide(number, review::ReviewDecision::Reject, opinion);
}

WriteOutcome ContractReviewStore::undo(const QString& number)
{
    // A blank number is refused before the rights are looked up and before a transaction is
    // opened.
    if (common::isBlank(number))
        return WriteOutcome::refused(common::Refusal(kChooseContract));
    return decide(number, review::ReviewDecision::Undo, QString());
}

WriteOutcome ContractReviewStore::decide(const QString& number, review::ReviewDecision decision, const QString& opinion)
{
    if (auto refusal = permitted())
        return WriteOutcome::refused(*refusal);
    return common::writeInTransaction(db_, [&]() -> WriteOutcome {
        review::DecisionRules rules;
        rules.effects = contractEffects();
        rules.secondLevelPassed = kSecondLevelPassed;
        // Read under the contract's lock, which the service has taken.
        rules.refuseUndo = [&] {
            if (!contractOpen(db_, platform::trimmedText(number)))
                throw Refused(kSettled);
        };
        // refuseUndo returns nothing, so a settled contract ends the call by the Refused it
        // throws, and done() is not reached.
        review::ReviewService(db_, session_)
            .decide(kind(), {platform::trimmedText(number)}, step_, decision, opinion, rules);
        return WriteOutcome::done();
    });
}

} // namespace contracts
