/*
 * Builds the configuration that makes the shared review window handle supplier settlements that
 * belong to no contract, at the first or second review level. The step picks the texts, the set of
 * review columns and the goods print, while the layout is common to both levels. The decisions go
 * through callbacks to one settlement store, and the voucher and detail prints fill their work
 * tables when the window calls them.
 */
#include "suppliers/settlement_review_window.h"

#include "common/names.h"
#include "suppliers/supplier_reports.h"
#include "suppliers/supplier_settlement_store.h"

#include <memory>

namespace suppliers {

// Expects step 1 or 2. Most choices test for 2 and treat other values as the first level, whereas
// the goods print tests for 1.
review::ReviewWindowConfig settlementReview(platform::Db& db, const common::Session& session, int step)
{
    review::ReviewWindowConfig c;
    c.name = step == 2 ? names::window::kSupplierSettlementReview2 : names::window::kSupplierSettlementReview1;
    c.caption = step == 2 ? QStringLiteral("供应商结算二级审核") : QStringLiteral("供应商结算一级审核");
    c.kind = review::kindNamed(names::review_kind::kSupplierSettlement);
    c.documentTitle = QStringLiteral("供应商结算");
    c.step = step;
    // Both tests are needed: a missing contract number may be stored as NULL or as an empty
    // string, and in SQL comparing NULL with '' is not true.
    c.rowFilter = QStringLiteral("(合同编号 IS NULL OR 合同编号 = '')");
    // Each entry gives the box name, its label and the column it shows.
    c.boxes = {
        {"TxtBh", "结算编号：", "编号"},          {"TxtJS0", "供应商名称：", "姓名"},
        {"TxtJS1", "工地名称：", "工地名称"},     {"TxtJS2", "结算开始日期：", "开始日期"},
        {"TxtJS3", "结算结束日期：", "结束日期"}, {"TxtJS4", "入库未付货款总金额", "入库未付款金额"},
        {"TxtJS5", "已付款金额(包括预付)", "已付款金额"}, {"TxtJS7", "结算金额", "结算金额"},
        {"TxtJS8", "付款标志：", "付款标志"},     {"TxtJS9", "付款方式：", "付款方式"},
        {"TxtJS10", "银行：", "银行"},            {"TxtJS11", "银行帐号：", "银行帐号"},
        {"TxtJS13", "经办制单人：", "经办人"},    {"TxtJS14", "结算日期：", "结算日期"},
        {"TxtJS12", "备注：", "备注", review::ReviewBox::Show::Value, true},
    };
    c.boxesPerRow = 2;
    // The list of both pages: the settlement's columns, the review set of
    // the window's own level.
    const QString set = step == 2 ? QStringLiteral("2") : QString();
    // There are 21 headers and 18 extra columns below. The difference is 序号, 编号 and 工地名称, at
    // positions 0, 1 and 3; the others follow in the same order in both lists, so a change to one
    // needs the same change in the other.
    c.listHeaders = {"序号",     "编号",     "姓名",     "工地名称", "开始日期", "结束日期", "入库未付款金额",
                     "已付款金额", "结算金额", "付款方式", "银行",     "银行帐号", "备注",     "结算日期",
                     "付款标志", "经办人",   "审核状态", "审核人",   "审核日期", "审核意见", "级别"};
    c.listTwips = {500, 1200, 1300, 2500};
    // Counted from zero: 序号, 编号, 姓名, then 工地名称.
    c.listSiteColumn = 3;
    c.listExtraColumns = {"姓名", "开始日期", "结束日期", "入库未付款金额", "已付款金额", "结算金额", "付款方式", "银行",
                          "银行帐号", "备注", "结算日期", "付款标志", "经办人", "审核状态" + set, "审核人" + set,
                          "审核日期" + set, "审核意见" + set, "级别"};
    c.listNotes = {QStringLiteral("注：待审核显示本用户有权限审核的合同"), QStringLiteral("注：已审核显示由本用户所审核的合同")};
    c.listCentred = true;
    c.listLeftAligned = {1};   // 编号
    c.chooseDocument = step == 2 ? kChooseSettlementLevel2 : kChooseSettlementLevel1;
    c.askUndo = step == 2 ? kAskUndoSettlementLevel2 : kAskUndoSettlementLevel1;
    c.undoWithoutDocument = review::ReviewWindowConfig::UndoWithoutDocument::AskAndReload;
    // Shared because the callbacks outlive this function; the copies they hold keep the store
    // alive as long as the configuration does.
    auto store = std::make_shared<SupplierSettlementStore>(db, session);
    // Makes one callback for each kind of decision. Step and decision are captured by value, so
    // the window supplies just the number and the opinion.
    const auto decision = [store, step](review::ReviewDecision d) {
        return [store, step, d](const QString& number, const QString& opinion) { return store->decide(number, step, d, opinion); };
    };
    c.pass = decision(review::ReviewDecision::Pass);
    c.reject = decision(review::ReviewDecision::Reject);
    c.undo = decision(review::ReviewDecision::Undo);
    c.sheetTemplate = QStringLiteral("Gysjs");   // the settlement voucher, once effective
    // The voucher's own fill: it says the days the clerk chose.
    c.sheetFill = [](platform::Db& d, const common::Session& s, const QString& number) { fillSettlementTable(d, s, number); };
    c.sheetTitle = QStringLiteral("供应商结算审核单");
    // The first level lists only goods a settlement marked; the second
    // lists the paid goods of the period as it always has.
    const bool settledOnly = step == 1;
    c.detailPrints = {
        {QStringLiteral("CmdJS0"), QStringLiteral("打印明细"),
         [](platform::Db& d, const common::Session& s, const QString& number) { return fillSettledPaymentsTable(d, s, number); },
         kOpenPaymentsReport},
        {QStringLiteral("CmdJS1"), QStringLiteral("打印明细"),
         [settledOnly](platform::Db& d, const common::Session& s, const QString& number) {
             return fillSettledGoodsTable(d, s, number, settledOnly);
         },
         kUnpaidDeliveriesReport},
    };
    return c;
}

} // namespace suppliers
