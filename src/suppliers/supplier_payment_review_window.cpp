#include "suppliers/supplier_payment_review_window.h"

#include "common/names.h"
#include "suppliers/supplier_payment_store.h"

#include <memory>

namespace suppliers {

review::ReviewWindowConfig supplierPaymentReview(platform::Db& db, const common::Session& session, int step)
{
    using Box = review::ReviewBox;
    review::ReviewWindowConfig c;
    c.name = step == 2 ? names::window::kSupplierPaymentReview2 : names::window::kSupplierPaymentReview1;
    c.caption = step == 2 ? QStringLiteral("供应商付款二级审核") : QStringLiteral("供应商付款一级审核");
    c.kind = review::kindNamed(names::review_kind::kSupplierPayment);
    c.documentTitle = step == 2 ? QStringLiteral("供销商付款单") : QStringLiteral("供应商付款单");
    c.boxes = {
        {"TxtFK0", "付款编号：", "工资编号"},   {"CmbFK0", "供应商名称：", "姓名"},   {"CmbFK2", "工地名称:", "工地名称"},
        {"CmbFK3", "付款类别：", "付款类别"},   {"TxtFK1", "结算编号", "结算编号"},   {"CmbFK4", "付款方式：", "类别"},
        {"TxtFK2", "付款金额：", "支取金额"},   {"TxtFK3", "金额大写:", "大写"},      {"TxtFK4", "银行名称:", "银行"},
        {"TxtFK5", "银行帐号:", "银行帐号"},    {"TxtFK6", "票据编号:", "票据号码"},  {"TxtFK8", "经办制单人", "经办人"},
        {"TxtFK9", "付款日期：", "日期"},
        {"TxtFK7", "备注：", "备注", Box::Show::Value, true},
    };
    // The list of both pages: every column of the payment, the review set
    // of the window's own level.
    const QString set = step == 2 ? QStringLiteral("2") : QString();
    c.listHeaders = {"序号",   "编号",     "供应商名称", "工地名称", "付款类别", "结算编号", "付款方式",
                     "付款金额", "大写",     "银行名称",   "银行账号", "票据号码", "备注",     "经办制单人",
                     "付款日期", "审核状态", "审核人",     "审核日期", "审核意见", "级别"};
    c.listTwips = {500, 1800, 1900, 1500, 1500, 1500, 2000, 2500, 2000, 2000,
                   1100, 1900, 1500, 1500, 1500, 2000, 2500, 2000, 2000, 1100};
    c.listSiteColumn = 3;
    c.listExtraColumns = {"姓名", "付款类别", "结算编号", "类别", "支取金额", "大写", "银行", "银行帐号", "票据号码",
                          "备注", "经办人", "日期", "审核状态" + set, "审核人" + set, "审核日期" + set, "审核意见" + set,
                          "级别"};
    c.listFilterColumns = {"姓名", "工资编号"};
    c.listFilterLabels = {QStringLiteral("供应商或付款单号模糊查询："),
                          step == 2 ? QStringLiteral("供应商或付款单号模糊查询：") : QStringLiteral("供应商或付款单模糊查询：")};
    c.listNotes = {QStringLiteral("注：待审核显示本用户有权限审核的供应商付款单;已经结算过的供应商付款单不显示在此列表中"),
                   step == 2 ? QStringLiteral("注：已审核的显示本用户审核过的供应商付款单;已经结算过的供应商付款单不显示在此列表中")
                             : QStringLiteral("注：已审核的显示本用户审核过的供应商付款单;已经结算过的合同付供应商款单不显示在此列表中")};
    c.listCentred = true;
    c.chooseDocument = kChoosePaymentToReview;
    c.askUndo = kAskUndoSupplierPaymentReview;
    c.undoWithoutDocument = review::ReviewWindowConfig::UndoWithoutDocument::TellChoose;
    c.step = step;
    c.rowFilter = QStringLiteral("(合同编号 IS NULL OR 合同编号 = '')");
    auto store = std::make_shared<SupplierPaymentStore>(db, session);
    const auto decision = [store, step](ReviewDecision d) {
        return [store, step, d](const QString& number, const QString& opinion) {
            return store->reviewPayment(number, step, d, opinion);
        };
    };
    c.pass = decision(ReviewDecision::Pass);
    c.reject = decision(ReviewDecision::Reject);
    c.undo = decision(ReviewDecision::Undo);
    return c;
}

} // namespace suppliers
