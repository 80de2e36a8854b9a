/*
 * Builds the settings that turn the shared review window into the first or second level of wage
 * review. The step picks the name, the caption and the set of review columns, and everything else
 * is the same for both levels. Nothing is decided here: the three handlers put into the settings
 * pass the sheet's number, the step, the decision and the opinion to one wage sheet store, and
 * hand back its answer.
 */
#include "employees/wage_review_window.h"

#include "common/names.h"
#include "employees/wage_sheet_store.h"
#include "employees/wage_store.h"

#include <memory>

namespace employees {

// Pass 1 or 2: the texts and columns treat any value but 2 as level one, while the step itself
// goes on unchanged to the window and the store.
review::ReviewWindowConfig wageReview(platform::Db& db, const common::Session& session, int step)
{
    using Box = review::ReviewBox;
    review::ReviewWindowConfig c;
    c.name = step == 2 ? names::window::kWageSheetReview2 : names::window::kWageSheetReview1;
    c.caption = step == 2 ? QStringLiteral("员工工资二级审核") : QStringLiteral("员工工资一级审核");
    c.kind = wageKind();
    c.documentTitle = QStringLiteral("员工工资单");
    c.boxes = {
        {"Txt1", "工地名称：", "工地名称"},   {"Txt0", "编号：", "工资编号"},     {"Txt2", "付款日期：", "日期", Box::Show::Date},
        {"Txt3", "应付年份：", "应付年份"},   {"Txt4", "应付月份：", "应付月份"}, {"Txt5", "付款方式：", "付款方式"},
        {"Txt6", "银行：", "银行"},           {"Txt7", "银行帐号：", "银行帐号"}, {"Txt8", "经办人：", "经办人"},
    };
    c.lineColumns = {{"序号", 600},
                     {"部门", 1050, "类别"},
                     {"姓名", 850, "姓名"},
                     {"欠款归还", 850, "借款归还", "0", true},
                     {"类型", 750, "工资类型", "无"},
                     {"基本工资", 850, "基本工资", "0", true},
                     {"出勤天数", 700, "天数", "0", true},
                     {"奖金", 850, "奖金", "0", true},
                     {"扣款", 850, "扣款", "0", true},
                     {"付款金额", 850, "支取金额", "0", true},
                     {"大写", 1850, "大写", "0"},
                     {"票据号码", 1100, "票据号码"},
                     {"备注", 1450, "备注", "0"}};
    // Both lists show the review set of the window's own level.
    const QString set = step == 2 ? QStringLiteral("2") : QString();
    c.listHeaders = {"序号",     "编号", "工地名称", "日期",   "应付年份", "应付月份", "付款方式", "银行",
                     "银行账号", "经办人", "审核状态", "审核人", "审核日期", "审核意见", "状态",     "级别"};
    // One width per heading, in the same order: 16 of each.
    c.listTwips = {1000, 2000, 2200, 2200, 1500, 1800, 1600, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200};
    // Counted from 0, so 2 is 工地名称.
    c.listSiteColumn = 2;
    // These 13 follow 序号, 编号 and 工地名称 to make up the 16 headings, so keep the order in step with
    // them. At step 2 the status is read from 审核状态2, at step 1 from 审核状态.
    c.listExtraColumns = {"日期",  "应付年份", "应付月份", "付款方式", "银行",          "银行帐号", "经办人",
                          "审核状态" + set, "审核人" + set, "审核日期" + set, "审核意见" + set, "状态", "级别"};
    // The label promises the employees' names: a typed text looks in the
    // number, the site and every line's 姓名, within the user's sites.
    c.listFilterColumns = {"工资编号", "工地名称", "姓名"};
    c.listFilterLabels = {QStringLiteral("员工姓名或工资编号模糊查询："), QStringLiteral("员工姓名或工资编号模糊查询：")};
    c.listCentred = true;
    c.chooseDocument = kChooseWageToReview;
    c.askUndo = kAskUndoWageReview;
    c.undoWithoutDocument = review::ReviewWindowConfig::UndoWithoutDocument::TellChoose;
    c.step = step;
    // Shared because the handlers outlive this call: each holds a copy of the pointer, and the
    // store lives until the last of them is gone.
    auto store = std::make_shared<WageSheetStore>(db, session);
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
