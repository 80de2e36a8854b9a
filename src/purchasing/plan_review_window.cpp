/*
 * Builds the configuration of the shared review window for a purchase plan or a material budget at
 * one level. Two helpers fill in what differs between the documents, while planReviewConfig() sets
 * the names, captions and common behaviour and connects the window's decisions to a store. The
 * callbacks share ownership of that store, which itself only refers to the database and the
 * session.
 */
#include "purchasing/plan_review_window.h"

#include "common/names.h"

#include <memory>

namespace purchasing {

namespace {

using Box = review::ReviewBox;

void configurePlan(review::ReviewWindowConfig& c)
{
    c.documentTitle = QStringLiteral("采购计划");
    c.listHeaders = {QStringLiteral("序号"), QStringLiteral("计划编号"), QStringLiteral("工地名称"),
                     QStringLiteral("物资类别")};
    // The widths pair with the headers above by position, so a header added or removed needs the
    // same change here: four headers, four widths.
    c.listTwips = {500, 1400, 2000, 1000};
    // The first three headers are the running number, the document number and the site; this names
    // the column behind the fourth. A budget list stops at three headers and sets no extra column.
    c.listExtraColumns = {QStringLiteral("物资类别")};
    c.listNotes = {QStringLiteral("注：待审核显示本用户有权限审核的采购计划"),
                   QStringLiteral("注：已审核显示由本用户所审核的采购计划")};
    c.boxes = {
        {"Txt0", "计划单号：", "编号"},
        {"Txt1", "计划名称：", "计划名称"},
        {"Txt2", "计划日期：", "日期", Box::Show::Date},
        {"Cmb0", "工地(项目)名称：", "工地名称"},
        {"Cmb1", "采购材料类别：", "物资类别"},
        {"Txt3", "计划人：", "计划人"},
        {"Txt4", "备注：", "备注", Box::Show::Value, true},
    };
    c.lineColumns = {
        {"序号", 450},
        {"品名", 1400, "品名"},
        {"规格", 1500, "规格"},
        {"单位", 600, "单位", "无"},
        {"计划数量", 1000, "数量", "0", true},
        {"单价(元)", 1200, "计划单价", "0", true},
        {"金额(元)", 1400, "计划金额", "0", true},
        {"二级类别", 1000, "类别2"},
    };
    c.sheetTemplate = QStringLiteral("jhsh");
    c.sheetTitle = QStringLiteral("采购计划审核单");
}

void configureBudget(review::ReviewWindowConfig& c)
{
    c.documentTitle = QStringLiteral("材料预算");
    c.listHeaders = {QStringLiteral("序号"), QStringLiteral("预算编号"), QStringLiteral("工地名称")};
    c.listTwips = {800, 1800, 2300};
    c.listNotes = {QStringLiteral("注：待审核显示本用户有权限审核的预算"),
                   QStringLiteral("注：已审核显示由本用户所审核的预算")};
    c.boxes = {
        {"Txt0", "预算单号：", "编号"},
        {"Txt1", "预算名称：", "预算名称"},
        {"Txt2", "预算日期：", "日期", Box::Show::Date},
        {"Cmb0", "工地(项目)名称：", "工地名称"},
        {"Txt3", "预算人：", "预算人"},
        {"Txt4", "备注：", "备注", Box::Show::Value, true},
    };
    c.lineColumns = {
        {"序号", 450},
        {"类别", 900, "类别"},
        {"二级类别", 900, "类别2"},
        {"品名", 1000, "品名"},
        {"规格", 1000, "规格"},
        {"单位", 800, "单位", "无"},
        {"预算数量", 1000, "预算数量", "0", true},
        {"预算单价(元)", 1000, "预算单价", "0", true},
        {"预算金额(元)", 1200, "预算金额", "0", true},
    };
    c.sheetTemplate = QStringLiteral("yssh");
    c.sheetTitle = QStringLiteral("材料预算审核单");
}

} // namespace

review::ReviewWindowConfig planReviewConfig(PlanReviewDocument document, int step, platform::Db& db,
                                            const common::Session& session)
{
    namespace W = names::window;
    const bool plan = document == PlanReviewDocument::Plan;
    // Shared ownership keeps the store alive after this function returns, because each of the
    // three callbacks holds a copy of the pointer. The database and the session are not kept alive
    // this way and must outlast the returned configuration.
    auto store = std::make_shared<PlanReviewStore>(db, session, document, step);
    review::ReviewWindowConfig c;
    // Expects 1 or 2, since the value is kept as given here while the store and the names below
    // take whatever is not 2 as the first level.
    c.step = step;
    c.kind = store->kind();
    if (plan) {
        c.name = step == 2 ? W::kPlanReview2 : W::kPlanReview1;
        c.caption = step == 2 ? QStringLiteral("采购计划二级审核") : QStringLiteral("采购计划审核管理");
        configurePlan(c);
    } else {
        c.name = step == 2 ? W::kBudgetReview2 : W::kBudgetReview1;
        c.caption = step == 2 ? QStringLiteral("预算二级审核") : QStringLiteral("材料预算审核管理");
        configureBudget(c);
    }
    c.boxesPerRow = 3;
    c.chooseDocument = kChoosePlanToReview;
    // 反审核 with nothing shown says what to choose rather than nothing.
    c.undoWithoutDocument = review::ReviewWindowConfig::UndoWithoutDocument::TellChoose;
    c.askUndo = kAskUndoPlanReview;
    c.printsShownView = true;
    c.pass = [store](const QString& number, const QString& opinion) { return store->pass(number, opinion); };
    c.reject = [store](const QString& number, const QString& opinion) { return store->reject(number, opinion); };
    // The window hands over an opinion for an undo too; it is dropped, as the store's undo takes
    // only the number.
    c.undo = [store](const QString& number, const QString&) { return store->undo(number); };
    return c;
}

} // namespace purchasing
