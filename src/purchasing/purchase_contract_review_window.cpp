/*
 * Describes the review window of purchase contracts as data for the shared review window.
 * purchaseContractReviewConfig fills in names, list columns, the contract sheet, the line table
 * and three decision callbacks, and newPurchaseContractReview hands that configuration to a new
 * window. The level runs through all of it: it picks the window name, the caption, the review
 * columns and the level at which the store decides.
 */
#include "purchasing/purchase_contract_review_window.h"

#include "common/names.h"
#include "purchasing/purchase_contract_review_store.h"

#include <memory>

namespace purchasing {

namespace {

std::vector<review::ReviewBox> contractSheet()
{
    using Show = review::ReviewBox::Show;
    // Txt7 and Txt13 carry the same caption 法人职务：, so the column behind each box is what tells 甲方
    // from 乙方.
    return {
        {"Txt0", "合同编号：", "编号"},          {"Txt1", "工地名称：", "工地名称"},
        {"Txt18", "签订日期：", "日期", Show::Date},
        {"Txt2", "甲方：", "甲方"},              {"Txt8", "乙方：", "乙方"},
        {"Txt3", "甲方地址：", "甲方地址"},      {"Txt9", "乙方地址：", "乙方地址"},
        {"Txt4", "甲方邮编：", "甲方邮编"},      {"Txt10", "乙方邮编：", "乙方邮编"},
        {"Txt5", "甲方电话：", "甲方电话"},      {"Txt11", "乙方电话：", "乙方电话"},
        {"Txt6", "甲方法人：", "甲方法人"},      {"Txt12", "乙方法人：", "乙方法人"},
        {"Txt7", "法人职务：", "甲方法人职务"},  {"Txt13", "法人职务：", "乙方法人职务"},
        {"Txt14", "付款限额：", "付款限额"},  {"Txt15", "合同总金额：", "合同金额"},
        {"Txt17", "制单人：", "制单人"},
        {"Txt16", "其它约束条款：", "备注", Show::Value, true},
    };
}

std::vector<review::ReviewLineColumn> contractLines()
{
    // 序号 names no source column, unlike the other entries, whose third part is a column of
    // 供销合同明细表.
    return {
        {"序号", 450},
        {"类别", 900, "材料类别"},
        {"二级类别", 900, "类别2"},
        {"品名", 1000, "品名"},
        {"规格", 1000, "规格"},
        {"单位", 800, "单位", "无"},
        {"合同数量", 1000, "合同数量", "0", true},
        {"合同单价(元)", 1000, "合同单价", "0", true},
        {"合同金额(元)", 1200, "合同金额", "0", true},
    };
}

} // namespace

review::ReviewWindowConfig purchaseContractReviewConfig(int step, platform::Db& db, const common::Session& session)
{
    review::ReviewWindowConfig c;
    c.name = step == 2 ? names::window::kPurchaseContractReview2 : names::window::kPurchaseContractReview1;
    c.caption = step == 2 ? QStringLiteral("供销(采购)合同二级审核") : QStringLiteral("供销合同一级审核管理");
    c.kind = PurchaseContractReviewStore::kind();
    c.documentTitle = QStringLiteral("供销合同");
    c.step = step;
    // Both pages list the contract's columns and the review set of the
    // window's own level, under the same captions.
    const QString set = step == 2 ? QStringLiteral("2") : QString();
    c.listHeaders = {"序号",     "编号",     "日期",       "工地名称", "甲方",     "甲方地址", "甲方邮编",
                     "甲方电话", "甲方法人", "甲方法人职务", "乙方",     "乙方地址", "乙方邮编", "乙方电话",
                     "乙方法人", "乙方法人职务", "付款限额", "合同金额", "备注",     "制单人",   "审核状态",
                     "审核意见", "审核日期", "审核人",     "结算标志", "级别"};
    c.listTwips = {600, 1400, 1200, 1300};
    // Counted from 0 this is 工地名称 in listHeaders, so a header inserted before it has to move this
    // index too.
    c.listSiteColumn = 3;
    // These follow listHeaders in order, without 序号, 编号 and 工地名称: 26 headers, 23 columns. At level
    // 2 the suffix turns 审核状态 into 审核状态2, while 结算标志 and 级别 are shared by both levels.
    c.listExtraColumns = {"日期",         "甲方",     "甲方地址", "甲方邮编", "甲方电话",       "甲方法人",
                          "甲方法人职务", "乙方",     "乙方地址", "乙方邮编", "乙方电话",       "乙方法人",
                          "乙方法人职务", "付款限额", "合同金额", "备注",     "制单人",         "审核状态" + set,
                          "审核意见" + set, "审核日期" + set, "审核人" + set, "结算标志", "级别"};
    c.listNotes = {QStringLiteral("注：待审核显示本用户有权限审核的合同"), QStringLiteral("注：已审核显示由本用户所审核的合同")};
    c.boxes = contractSheet();
    c.boxesPerRow = 2;
    c.lineColumns = contractLines();
    c.lineTable = QStringLiteral("供销合同明细表");
    c.lineKeyColumn = QStringLiteral("合同编号");
    c.chooseDocument = kChooseContractToReview;
    c.askUndo = kAskUndoContractReview;
    c.undoWithoutDocument = review::ReviewWindowConfig::UndoWithoutDocument::AskAndReload;
    // The three callbacks share one store, which lives as long as a copy of one of them does. The
    // store keeps references to db and session, so both must outlive the window.
    auto store = std::make_shared<PurchaseContractReviewStore>(db, session, step);
    const auto decision = [store](review::ReviewDecision d) {
        return [store, d](const QString& number, const QString& opinion) { return store->decide(number, d, opinion); };
    };
    c.pass = decision(review::ReviewDecision::Pass);
    c.reject = decision(review::ReviewDecision::Reject);
    c.undo = decision(review::ReviewDecision::Undo);
    return c;
}

review::ReviewWindow* newPurchaseContractReview(int step, platform::Db& db, platform::Prompter& prompter,
                                                const common::Session& session, QWidget* parent)
{
    return new review::ReviewWindow(purchaseContractReviewConfig(step, db, session), db, prompter, session, parent);
}

} // namespace purchasing
