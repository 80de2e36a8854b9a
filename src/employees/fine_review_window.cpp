/*
 * Builds the configuration with which the shared review window handles fines, for either of two
 * review levels. The step picks the window's name, caption and notes and the set of review columns
 * its lists show. Passing, rejecting and undoing go through callbacks to FineStore::review, with
 * the step already filled in.
 */
#include "employees/fine_review_window.h"

#include "common/names.h"
#include "employees/fine_store.h"

#include <memory>

namespace employees {

// Step 2 gives the second level; any other value gives the first.
review::ReviewWindowConfig fineReview(platform::Db& db, const common::Session& session, int step)
{
    using Box = review::ReviewBox;
    review::ReviewWindowConfig c;
    c.name = step == 2 ? names::window::kFineReview2 : names::window::kFineReview1;
    c.caption = step == 2 ? QStringLiteral("罚款二级审核") : QStringLiteral("罚款一级审核");
    c.kind = fineKind();
    c.documentTitle = QStringLiteral("罚款单");
    c.boxes = {
        {"TxtFK0", "编号：", "编号"},           {"TxtFK1", "工地名称：", "工地名称"}, {"TxtFK2", "部门:", "部门"},
        {"TxtFK3", "被罚款人：", "姓名"},       {"TxtFK5", "罚款金额：", "金额"},     {"TxtFK6", "大写：", "大写"},
        {"TxtFK7", "罚款支付方式：", "付款方式"}, {"TxtFK8", "经办制单人：", "经办人"}, {"TxtFK9", "罚款日期：", "日期", Box::Show::Date},
        {"TxtFK4", "罚款事由：", "备注", Box::Show::Value, true},
    };
    // Both lists show the review set of the window's own level.
    const QString set = step == 2 ? QStringLiteral("2") : QString();
    // 备注 holds the fine's reason, and the list calls it so.
    c.listHeaders = {"序号", "编号", "工地名称", "部门", "姓名", "罚款事由", "金额", "大写",
                     "付款方式", "经办人", "日期", "审核状态", "审核人", "审核日期", "审核意见", "级别"};
    // One width per header, sixteen of each, so a column added to the headers needs a width here
    // too.
    c.listTwips = {500, 1800, 1900, 1500, 1500, 1500, 2000, 2500, 2000, 2000, 1100, 1900, 1500, 1500, 1500, 2000};
    // Counted from zero: 序号 is 0, 编号 is 1 and 工地名称 is 2.
    c.listSiteColumn = 2;
    // These thirteen columns fill the headers from 部门 onwards, after 序号, 编号 and 工地名称, so both
    // lists must keep one order. Step 2 reads 审核状态2, step 1 reads 审核状态.
    c.listExtraColumns = {"部门", "姓名", "备注", "金额", "大写", "付款方式", "经办人", "日期",
                          "审核状态" + set, "审核人" + set, "审核日期" + set, "审核意见" + set, "级别"};
    c.listFilterColumns = {"姓名", "编号"};
    c.listFilterLabels = {QStringLiteral("被罚款人或罚款单号或工地名称模糊查询："),
                          QStringLiteral("被罚款人或罚款单号或工地名称模糊查询：")};
    c.listNotes = step == 2 ? QStringList{QStringLiteral("注：待审核显示本用户有权限审核的罚款单"),
                                          QStringLiteral("注：已审核的显示本用户审核过的罚款单")}
                            : QStringList{QStringLiteral("注：待审核显示本用户有权限审核的罚款单;已经结算过的合同罚款单不显示在此列表中"),
                                          QStringLiteral("注：已审核的显示本用户审核过的罚款单;已经结算过的罚款单不显示在此列表中")};
    c.listCentred = true;
    c.chooseDocument = kChooseFineToReview;
    c.askUndo = kAskUndoFineReview;
    c.undoWithoutDocument = review::ReviewWindowConfig::UndoWithoutDocument::AskAndReload;
    c.step = step;
    // The callbacks outlive this function, so they share ownership of one store.
    auto store = std::make_shared<FineStore>(db, session);
    // Makes one callback per decision; number and opinion arrive when it is called.
    const auto decision = [store, step](review::ReviewDecision d) {
        return [store, step, d](const QString& number, const QString& opinion) {
            return store->review(number, step, d, opinion);
        };
    };
    c.pass = decision(review::ReviewDecision::Pass);
    c.reject = decision(review::ReviewDecision::Reject);
    c.undo = decision(review::ReviewDecision::Undo);
    return c;
}

} // namespace employees
