/*
 * Builds the configuration from which a review window for loans or repayments, at first or second
 * level, is made. The kind supplies the wording and the column names, and the step selects the
 * window name, the caption and the set of review columns. The pass, reject and undo actions all
 * end in one shared document store, which is called with the number and opinion they are given.
 */
#include "finance/loan_review_window.h"

#include "common/names.h"
#include "finance/loan_store.h"

#include <memory>

namespace finance {

// Requires kind.person to be set, as it is dereferenced unchecked. Only step 2 gets second-level
// names and columns; any other value is worded as the first level but still reaches the store
// unchanged.
review::ReviewWindowConfig loanReview(platform::Db& db, const common::Session& session, const MoneyDocumentKind& kind,
                                      int step)
{
    using Box = review::ReviewBox;
    namespace W = names::window;
    // Kinds are told apart by table, so whatever is not on the loan table is worded as a
    // repayment.
    const bool loan = kind.table == loanKind().table;
    const QString w = loan ? QStringLiteral("借款") : QStringLiteral("还款");
    const PersonSide& side = *kind.person;
    review::ReviewWindowConfig c;
    c.name = loan ? (step == 2 ? W::kLoanReview2 : W::kLoanReview1) : (step == 2 ? W::kRepaymentReview2 : W::kRepaymentReview1);
    c.caption = w + (step == 2 ? QStringLiteral("二级审核") : QStringLiteral("一级审核"));
    c.kind = review::kindNamed(kind.reviewKind);
    c.step = step;
    c.documentTitle = w + QStringLiteral("单");
    c.chooseDocument = w + QStringLiteral("编号不能为空，请选择您要审核的") + w + QStringLiteral("单！");
    c.askUndo = QStringLiteral("您确认要删除该条") + w + QStringLiteral("审核吗！");
    c.boxes = {
        {"TxtJK0", w + "编号：", "编号"},
        {"TxtJK1", w + "类别", side.categoryColumn},
        {"TxtJK2", "部门", "部门"},
        {"TxtJK3", w + "人", side.personColumn},
        {"TxtJK4", w + "金额", kind.amountColumn},
        {"TxtJK5", "大写", "大写"},
        {"TxtJK6", w + "方式", kind.wayColumn},
        {"TxtJK7", "工地名称", "工地名称"},
        {"TxtJK8", "银行", "银行"},
        {"TxtJK9", "银行帐号", "银行帐号"},
        {"TxtJK11", "经办制单人：", "经办人"},
        {"TxtJK12", w + "日期：", "日期", Box::Show::Date},
        {"TxtJK10", "备注：", "备注", Box::Show::Value, true},
    };
    // Both lists show the review set of the window's own level under the
    // same captions.
    const QString set = step == 2 ? QStringLiteral("2") : QString();
    c.listHeaders = {"序号",   "编号",     w + "类别", "部门",     w + "人",     w + "金额", "大写",
                     w + "方式", "工地名称", "银行",          "银行帐号", "备注",       "经办人",   w + "日期",
                     "审核状态", "审核人",   "审核日期",      "审核意见", "级别"};
    c.listTwips = {500, 1800, 1900, 1500, 1500, 1500, 2000, 2500, 2000, 2000, 1100, 1900, 1500, 1500, 1500, 2000};
    // Counted from zero over the headers: 序号 is 0, 编号 is 1 and 工地名称 is 8. Moving a header before
    // it means changing this index.
    c.listSiteColumn = 8;
    // These 16 columns follow the order of the 19 headers, leaving out 序号, 编号 and 工地名称. At step 2
    // 审核状态 is read from 审核状态2, while 级别 has no suffix at either level.
    c.listExtraColumns = {side.categoryColumn, "部门", side.personColumn, kind.amountColumn, "大写", kind.wayColumn,
                          "银行", "银行帐号", "备注", "经办人", "日期", "审核状态" + set, "审核人" + set,
                          "审核日期" + set, "审核意见" + set, "级别"};
    c.listFilterColumns = {side.personColumn, "编号", "工地名称"};
    const QString filterLabel = w + QStringLiteral("人或") + w + QStringLiteral("单号或工地名称模糊查询：");
    c.listFilterLabels = {filterLabel, filterLabel};
    // Loans carry no notes under their lists.
    c.listNotes = loan ? QStringList{QString(), QString()}
                       : QStringList{QStringLiteral("注：待审核显示本用户有权限审核的还款单;已经结算过的还款单不显示在此列表中"),
                                     QStringLiteral("注：已审核的显示本用户审核过的还款单;已经结算过的还款单不显示在此列表中")};
    c.listCentred = true;
    c.undoWithoutDocument = review::ReviewWindowConfig::UndoWithoutDocument::TellChoose;
    // Shared ownership keeps the store alive after this function returns, for as long as any of
    // the three actions exists.
    auto store = std::make_shared<MoneyDocumentStore>(db, session, kind);
    // Binds a decision and the step to the store, leaving number and opinion to be given at the
    // call; the result of review is returned as it is.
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
