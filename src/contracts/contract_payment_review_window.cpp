/*
 * Builds the configuration that turns the shared review window into the payment review of level 1
 * or 2. The texts, list columns and boxes are plain data, while pass, reject and undo are closures
 * over one ContractPaymentReviewStore. The level decides the window name, the caption, the set of
 * review columns the lists read and whether a failed undo gets a notice of its own.
 */
#include "contracts/contract_payment_review_window.h"

#include "common/names.h"
#include "contracts/contract_payment_review_store.h"

#include <memory>

namespace contracts {

namespace {

using Box = review::ReviewBox;

// An entry gives the box name, its label and the column it shows, in display order; TxtFK11
// therefore stands last in spite of its number.
std::vector<Box> paymentReviewBoxes()
{
    return {
        {"TxtFK0", "工地名称：", "工地名称"},
        {"TxtFK1", "付款类别", "付款类别"},
        {"TxtFK2", "合同编号：", "合同编号"},
        {"TxtFK3", "合同乙方：", "姓名"},
        {"TxtFK4", "流水号：", "机器编号"},
        {"TxtFK5", "支取金额：", "金额"},
        {"TxtFK6", "大写：", "大写"},
        {"TxtFK7", "付款方式：", "付款方式"},
        {"TxtFK8", "银行：", "银行"},
        {"TxtFK9", "银行帐号：", "银行帐号"},
        {"TxtFK10", "票据编号：", "票据编号"},
        {"TxtFK12", "经办制单人：", "制单人"},
        {"TxtFK13", "登记日期：", "发生日期", Box::Show::Date},
        {"TxtFK11", "备注：", "备注", Box::Show::Value, true},
    };
}

// The document key is read by position, contract number first and serial second, the same order
// the store uses when it calls the review service.
review::ReviewAction decision(const std::shared_ptr<ContractPaymentReviewStore>& store, review::ReviewDecision what)
{
    return [store, what](const review::DocumentKey& key, const QString& opinion) {
        return store->decide(key.value(0).toString(), key.value(1).toInt(), what, opinion);
    };
}

} // namespace

review::ReviewWindowConfig contractPaymentReviewConfig(int step, platform::Db& db, const common::Session& session)
{
    namespace W = names::window;
    // The three decision closures share this store, and their shared pointers keep it alive after
    // this function returns.
    auto store = std::make_shared<ContractPaymentReviewStore>(db, session, step);
    review::ReviewWindowConfig c;
    // Taken from the store, which has already turned a step other than 2 into 1.
    c.step = store->step();
    c.kind = store->kind();
    c.name = step == 2 ? W::kContractPaymentReview2 : W::kContractPaymentReview1;
    c.caption = step == 2 ? QStringLiteral("工程合同付款二级审核") : QStringLiteral("合同收(付)款一级审核管理");
    c.documentTitle = QStringLiteral("合同(收)付款单");
    // Both lists show the review set of the window's own level under the
    // same captions.
    const QString set = c.step == 2 ? QStringLiteral("2") : QString();
    c.listHeaders = {"序号",     "工地名称", "合同编号", "序号",     "分包商",   "付款类别", "支取金额",
                     "大写",     "付款方式", "银行",     "银行帐号", "票据编号", "备注",     "经办人",
                     "登记日期", "审核状态", "审核人",   "审核日期", "审核意见", "级别"};
    c.listTwips = {500,  1800, 1900, 1500, 1500, 1500, 2000, 2500, 2000, 2000,
                   1100, 1900, 1500, 1500, 1500, 2000, 2500, 2000, 2000};
    // Indexes into the headers, counted from 0: 1 is the site and 2 the contract number.
    c.listSiteColumn = 1;
    c.listNumberColumn = 2;
    // These 17 columns fill the headers after the first three. For level 2 the suffix makes 审核状态
    // into 审核状态2, while 级别 has no suffix because a payment has one level.
    c.listExtraColumns = {"机器编号", "姓名",     "付款类别", "金额",     "大写",          "付款方式",
                          "银行",     "银行帐号", "票据编号", "备注",     "制单人",        "发生日期",
                          "审核状态" + set, "审核人" + set, "审核日期" + set, "审核意见" + set, "级别"};
    c.listCentred = true;
    c.listNotes = {QStringLiteral("注：待审核显示本用户有权限审核的合同付款单;已经结算过的合同付款单不显示在此列表中"),
                   QStringLiteral("注：已审核的显示本用户审核过的合同付款单;已经结算过的合同付款单不显示在此列表中")};
    c.listFilterColumns = {QStringLiteral("姓名"), QStringLiteral("合同编号"), QStringLiteral("工地名称")};
    c.listFilterLabels = {QStringLiteral("合同乙方或合同编号或工地名称模糊查询："),
                          QStringLiteral("合同乙方或合同编号或工地名称模糊查询：")};
    c.boxes = paymentReviewBoxes();
    c.boxesPerRow = 3;
    c.chooseDocument = QStringLiteral("合同编号不能为空，请选择您要审核的合同付款单！");
    c.askUndo = QStringLiteral("您确认要删除该条合同付款审核吗！");
    c.undoWithoutDocument = review::ReviewWindowConfig::UndoWithoutDocument::TellChoose;
    c.pass = decision(store, review::ReviewDecision::Pass);
    c.reject = decision(store, review::ReviewDecision::Reject);
    c.undo = decision(store, review::ReviewDecision::Undo);
    // The first level says its undo failed, after the refusal's own words;
    // both empty the view and reload the lists whatever the undo answered.
    if (c.step == 1)
        c.undoFailedNotice = QStringLiteral("反审核失败,请排查原因！");
    c.undoAlwaysReloads = true;
    return c;
}

} // namespace contracts
