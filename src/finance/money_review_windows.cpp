/*
 * Turns a document kind and a review step into the settings of one review window: its texts, entry
 * boxes, list columns and three decisions. The kind supplies the wording and the amount, way and
 * remark columns; the step supplies the caption and the set of review columns. The decisions run
 * later, when the window calls pass, reject or undo, and all three go to one shared store.
 */
#include "finance/money_review_windows.h"

#include "common/names.h"

#include <memory>

namespace finance {

review::ReviewWindowConfig moneyDocumentReview(platform::Db& db, const common::Session& session,
                                               const MoneyDocumentKind& kind, int step)
{
    using Box = review::ReviewBox;
    // The table tells the two wordings apart, so a kind over another table than that of other
    // expenses gets the receipt texts. In the same way a step other than 2 gets the first-level
    // name and caption.
    const bool expense = kind.table == otherExpenseKind().table;
    const QString thing = expense ? QStringLiteral("支出") : QStringLiteral("收款");
    review::ReviewWindowConfig c;
    if (expense) {
        c.name = step == 2 ? names::window::kOtherExpenseReview2 : names::window::kOtherExpenseReview1;
        c.caption = step == 2 ? QStringLiteral("其它支出二级审核") : QStringLiteral("其它支出审核管理");
        c.documentTitle = QStringLiteral("其它支出单");
        c.chooseDocument = QStringLiteral("支出机器编号不能为空，请选择您要审核的其它支出单！");
        c.askUndo = QStringLiteral("您确认要删除该条支出审核吗！");
    } else {
        c.name = step == 2 ? names::window::kReceiptReview2 : names::window::kReceiptReview1;
        c.caption = step == 2 ? QStringLiteral("收款二级审核") : QStringLiteral("收款审核与反审核");
        c.documentTitle = QStringLiteral("收款单");
        c.chooseDocument = QStringLiteral("收款机器编号不能为空，请选择您要审核的收款单！");
        c.askUndo = QStringLiteral("您确认要删除该条收款审核吗！");
    }
    c.kind = review::kindNamed(kind.reviewKind);
    c.step = step;
    const auto label = [](const QString& text) { return text + QStringLiteral("："); };
    // Each box pairs a caption with the column it shows. The caption of TxtFK6 writes 账 while its
    // column is 银行帐号, so the two spellings cannot be exchanged.
    c.boxes = {
        {"TxtFK0", "工地名称：", "工地名称"},
        {"TxtFK1", "机器编号", "编号"},
        {"TxtFK2", label(kind.subjectCaption), "项目"},
        {"TxtFK3", label(kind.wayCaption), kind.wayColumn},
        {"TxtFK4", label(kind.amountCaption), kind.amountColumn},
        {"TxtFK5", "银行：", "银行"},
        {"TxtFK6", "银行账号：", "银行帐号"},
        {"TxtFK7", "经办人：", "经办人"},
        {"TxtFK9", "制单人：", "制单人"},
        {"TxtFK10", "登记日期：", "日期", Box::Show::Date},
        {"TxtFK8", "备注：", kind.remarkColumn, Box::Show::Value, true},
    };
    // The second level keeps its results in columns of its own: at step 2 审核状态 becomes 审核状态2, at
    // step 1 nothing is appended. 级别 has no such pair.
    const QString set = step == 2 ? QStringLiteral("2") : QString();
    c.listHeaders = {"序号",   "编号",   "工地名称", kind.subjectCaption, kind.wayCaption, kind.amountCaption,
                     "银行",   "银行帐号", "经办人",   "备注",             "制单人",       "登记日期",
                     "审核状态", "审核人", "审核日期", "审核意见",         "级别"};
    c.listTwips = {500, 1800, 1900, 1500, 1500, 1500, 1800, 2500, 1500, 2500, 1800, 1500, 1900, 1500, 1500, 2000, 1500};
    // Counted from 0, so 2 is 工地名称.
    c.listSiteColumn = 2;
    // These 14 columns follow 序号, 编号 and 工地名称 and fill the 17 headers in order. A column added or
    // moved here needs the same change in listHeaders and listTwips.
    c.listExtraColumns = {"项目", kind.wayColumn, kind.amountColumn, "银行", "银行帐号", "经办人", kind.remarkColumn,
                          "制单人", "日期", "审核状态" + set, "审核人" + set, "审核日期" + set, "审核意见" + set, "级别"};
    c.listFilterColumns = {"经办人", "工地名称", "项目"};
    const QString filterLabel = expense ? QStringLiteral("支出科目或工地名称或经办人模糊查询：")
                                        : QStringLiteral("经办人或收款科目或工地名称模糊查询：");
    c.listFilterLabels = {filterLabel, filterLabel};
    c.listNotes = {expense ? QString() : QStringLiteral("注：待审核显示本用户有权限审核的收款单"), QString()};
    // The passed list and its filter stay within the reviewer's sites, the
    // superuser's too, and the superuser sees every reviewer's passes.
    c.listCentred = true;
    c.undoWithoutDocument = review::ReviewWindowConfig::UndoWithoutDocument::TellChoose;
    auto store = std::make_shared<MoneyDocumentStore>(db, session, kind);
    // Fixes the decision now and leaves number and opinion to the window: at step 2, passing ends
    // in review(number, 2, Pass, opinion). Each callable holds the shared pointer, so the store
    // outlives this function.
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

} // namespace finance
