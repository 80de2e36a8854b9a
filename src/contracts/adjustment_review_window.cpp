/*
 * Builds the review window's configuration for a claim, reward or change and wires its buttons to
 * AdjustmentReviewStore. Small per-kind tables supply the wording and the kind's own columns, and
 * adjustmentReviewConfig sets these between the columns and boxes that the kinds share. The pass,
 * reject and undo callbacks take the document key apart and share one store, which does the
 * deciding.
 */
#include "contracts/adjustment_review_window.h"

#include "common/names.h"
#include "contracts/adjustment_review_store.h"
#include "review/review_service.h"

#include <memory>

namespace contracts {

namespace {

using AdjustmentBox = review::ReviewBox;

// The texts are UTF-8 literals, so they go through QString::fromUtf8 before use. The noun is set
// into longer phrases: 索赔 gives the title 合同索赔单.
struct ReviewTexts {
    const char* noun;        // 索赔, 奖励, 变更
    const char* caption;
    const char* pendingNoun;   // what the pending page's note calls the documents settled
};

ReviewTexts textsOf(AdjustmentKind kind)
{
    switch (kind) {
    case AdjustmentKind::Claim: return {"索赔", "合同索赔审核管理", "索赔单据"};
    case AdjustmentKind::Reward: return {"奖励", "合同奖励审核管理", "奖励单"};
    case AdjustmentKind::Change: return {"变更", "合同变更审核管理", "变更单据"};
    }
    return {"索赔", "合同索赔审核管理", "索赔单据"};
}

} // namespace

QString adjustmentReviewName(AdjustmentKind kind)
{
    namespace W = names::window;
    switch (kind) {
    case AdjustmentKind::Claim: return W::kContractClaimReview;
    case AdjustmentKind::Reward: return W::kContractRewardReview;
    case AdjustmentKind::Change: return W::kContractChangeReview;
    }
    return W::kContractClaimReview;
}

namespace {

// The kind's own columns between 序号 and 备注: list headers, stored
// columns and display boxes.
struct KindColumns {
    // headers, columns and twips run in parallel: entry i of each describes the same list column,
    // so a column is added to or dropped from all three together. Header and stored name may
    // differ, as a claim's 索赔数量 is read from 数量.
    QStringList headers;
    QStringList columns;
    QList<int> twips;
    std::vector<AdjustmentBox> boxes;
};

KindColumns kindColumns(AdjustmentKind kind)
{
    switch (kind) {
    case AdjustmentKind::Claim:
        return {{"索赔项目名称", "计量单位", "成本单价", "索赔数量", "索赔金额"},
                {"项目名称", "计量单位", "成本单价", "数量", "金额"},
                {2000, 900, 1500, 1500, 2000},
                {{"TxtSp4", "索赔项目名称", "项目名称"}, {"TxtSp5", "计量单位：", "计量单位"},
                 {"TxtSp6", "成本单价：", "成本单价"}, {"TxtSp7", "索赔数量：", "数量"}, {"TxtSp8", "索赔金额：", "金额"}}};
    case AdjustmentKind::Reward:
        return {{"金额", "奖励原因"}, {"金额", "奖励原因"}, {1500, 2000},
                {{"TxtSp4", "奖励金额：", "金额"}, {"TxtSp5", "奖励原因：", "奖励原因"}}};
    case AdjustmentKind::Change:
        return {{"变更性质", "变更内容", "数量", "单位", "单价", "金额"},
                {"变更性质", "变更内容", "数量", "单位", "单价", "金额"},
                {1000, 2000, 1000, 800, 1200, 1500},
                {{"TxtSp4", "变更性质", "变更性质"}, {"TxtSp5", "变更项目或内容：", "变更内容"},
                 {"TxtSp6", "工作量：", "数量"}, {"TxtSp7", "单位：", "单位"}, {"TxtSp8", "单价：", "单价"},
                 {"TxtSp9", "金额：", "金额"}}};
    }
    return {};
}

} // namespace

review::ReviewWindowConfig adjustmentReviewConfig(AdjustmentKind kind, platform::Db& db, const common::Session& session)
{
    const ReviewTexts texts = textsOf(kind);
    const QString noun = QString::fromUtf8(texts.noun);
    const KindColumns own = kindColumns(kind);
    review::ReviewWindowConfig c;
    c.name = adjustmentReviewName(kind);
    c.caption = QString::fromUtf8(texts.caption);
    // The store made below takes its review kind from the same adjustmentConfig entry, so the
    // window and its decisions cannot drift apart.
    c.kind = review::kindNamed(adjustmentConfig(kind).reviewKind);
    c.documentTitle = QStringLiteral("合同%1单").arg(noun);
    // 工地名称 first, then 合同编号 and its serial: the list carries both keys.
    c.listSiteColumn = 0;
    // A claim also lists the date its contract's settlement took it in.
    const bool claim = kind == AdjustmentKind::Claim;
    const QStringList settled = claim ? QStringList{"结算日期"} : QStringList{};
    // Headers and widths must stay equal in number: a claim has 3 + 5 + 7 + 1 + 1 = 17 of each, a
    // reward 3 + 2 + 7 + 1 = 13. The optional 结算日期 therefore appears in both, just before 级别.
    c.listHeaders = QStringList{"工地名称", "合同编号", "序号"} + own.headers
                    + QStringList{"备注", "经办人", "登记日期", "审核状态", "审核人", "审核日期", "审核意见"} + settled
                    + QStringList{"级别"};
    c.listTwips = QList<int>{2000, 1800, 500} + own.twips + QList<int>{2000, 1800, 1500, 1800, 1500, 1500, 1500}
                  + (claim ? QList<int>{1500} : QList<int>{}) + QList<int>{600};
    // Two entries shorter than the headers, 15 against 17 for a claim, because 工地名称 and 合同编号 are
    // not repeated here. From 序号 (机器编号) onward the order must follow the headers; 经办人 is read from
    // 项目经理.
    c.listExtraColumns = QStringList{"机器编号"} + own.columns
                         + QStringList{"备注", "项目经理", "登记日期", "审核状态", "审核人", "审核日期", "审核意见"}
                         + settled + QStringList{"级别"};
    c.listFilterColumns = {"项目经理", "工地名称", "合同编号"};
    const QString filterLabel = QStringLiteral("工地名称或合同号或经办人模糊查询：");
    c.listFilterLabels = {filterLabel, filterLabel};
    // The first note is for the pending page, the second for the reviewed one. In the second, %1
    // stands twice and the single arg call fills both places.
    c.listNotes = {QStringLiteral("注：待审核显示本用户有权限审核的合同%1单;结算过的合同的%2不允许审核与反审核操作")
                       .arg(noun, QString::fromUtf8(texts.pendingNoun)),
                   QStringLiteral("注：已审核的显示本用户审核过的合同%1单；结算过的合同的%1单据不允许审核与反审核操作").arg(noun)};
    c.boxes = {{"TxtSp0", "工地名称", "工地名称"}, {"TxtSp1", "合同编号：", "合同编号"}, {"TxtSp2", "流水号：", "机器编号"}};
    c.boxes.insert(c.boxes.end(), own.boxes.begin(), own.boxes.end());
    // The shared boxes end at TxtSp2 and the kind's own begin at TxtSp4, so with 3 left out the
    // next free number is the count plus one. A claim has 3 + 5 = 8 boxes ending at TxtSp8, and
    // the remark becomes TxtSp9; for a reward it is TxtSp6.
    const int next = int(c.boxes.size()) + 1;
    c.boxes.push_back({QStringLiteral("TxtSp%1").arg(next), QStringLiteral("备注："), QStringLiteral("备注"),
                       AdjustmentBox::Show::Value, true});
    c.boxes.push_back({QStringLiteral("TxtSp%1").arg(next + 1), QStringLiteral("经办制单人："), QStringLiteral("项目经理")});
    c.boxes.push_back({QStringLiteral("TxtSp%1").arg(next + 2), QStringLiteral("登记日期："), QStringLiteral("登记日期"),
                       AdjustmentBox::Show::Date});
    c.chooseDocument = QStringLiteral("合同编号不能为空，请选择您要审核的合同%1单！").arg(noun);
    c.askUndo = QStringLiteral("您确认要删除该条合同%1审核吗！").arg(noun);
    c.undoWithoutDocument = review::ReviewWindowConfig::UndoWithoutDocument::AskAndReload;
    // Each callback holds a share of the store, so it lives as long as any of them. The store
    // itself keeps only references to db and session, which must outlive the returned
    // configuration.
    auto store = std::make_shared<AdjustmentReviewStore>(db, session, kind);
    const auto serialOf = [](const review::DocumentKey& key) { return key.value(1).toInt(); };
    c.pass = [store, serialOf](const review::DocumentKey& key, const QString& opinion) {
        return store->pass(key.value(0).toString(), serialOf(key), opinion);
    };
    c.reject = [store, serialOf](const review::DocumentKey& key, const QString& opinion) {
        return store->reject(key.value(0).toString(), serialOf(key), opinion);
    };
    // The opinion is dropped here because the store's undo takes none and hands on an empty one.
    c.undo = [store, serialOf](const review::DocumentKey& key, const QString&) {
        return store->undo(key.value(0).toString(), serialOf(key));
    };
    return c;
}

} // namespace contracts
