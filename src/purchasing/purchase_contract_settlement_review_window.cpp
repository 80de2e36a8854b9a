/*
 * Configures the shared review window for the settlements of purchase contracts, at level 1 or 2.
 * The sheet, the contract lines and the amount in capitals come from one read through
 * reviewedSettlementRows. The two detail prints start from the settlement number, look up its
 * supplier and contract with settlementContract, and fill their tables from that pair. Pass,
 * reject and undo go to the settlement store with the window's level.
 */
#include "purchasing/purchase_contract_settlement_review_window.h"

#include "common/names.h"
#include "purchasing/purchase_contract_settlement_store.h"
#include "suppliers/settlement_review_window.h"
#include "suppliers/supplier_reports.h"

#include <memory>

namespace purchasing {

// Built on the supplier payment and settlement windows and their stores.
using namespace suppliers;

review::ReviewWindowConfig purchaseContractSettlementReview(platform::Db& db, const common::Session& session, int step)
{
    review::ReviewWindowConfig c;
    c.name = step == 2 ? names::window::kPurchaseContractSettlementReview2 : names::window::kPurchaseContractSettlementReview1;
    c.caption = step == 2 ? QStringLiteral("供销(采购)合同结算二级审核") : QStringLiteral("供销合同结算审核管理");
    c.kind = review::kindNamed(names::review_kind::kPurchaseContractSettlement);
    c.documentTitle = QStringLiteral("供销合同结算单");
    c.step = step;
    // Keeps out supplier settlements that belong to no contract, since both kinds share one table.
    // A comparison with NULL is never true in SQL, so rows whose 合同编号 is NULL drop out as well.
    c.rowFilter = QStringLiteral("合同编号 <> ''");
    // kSettlementAmountInCapitals stands where a column name is expected but is none:
    // reviewedSettlementRows recognises it and computes the text from 结算金额.
    c.boxes = {
        {"CmbFK0", "供应商名称：", "姓名"},          {"CmbFK1", "供销合同编号：", "合同编号"},
        {"TxtFK0", "结算编号：", "编号"},            {"CmbFK2", "工地名称：", "工地名称"},
        {"TxtFK1", "合同总金额：", "合同金额", review::ReviewBox::Show::Total},
        {"TxtFK2", "实际到货总金额：", "入库未付款金额"}, {"TxtFK3", "已付款金额(包括预付)：", "已付款金额"},
        {"TxtFK4", "结算金额：", "结算金额"},        {"TxtFK5", "结算金额大写：", kSettlementAmountInCapitals},
        {"CmbFK3", "结算付款状态：", "付款标志"},
        {"CmbFK4", "付款方式：", "付款方式"},        {"TxtFK6", "银行名称:", "银行"},
        {"TxtFK7", "银行帐号：", "银行帐号"},        {"TxtFK9", "经办制单人：", "经办人"},
        {"TxtFK10", "结算日期：", "结算日期", review::ReviewBox::Show::Date},
        {"TxtFK8", "备注：", "备注", review::ReviewBox::Show::Value, true},
    };
    c.boxesPerRow = 2;
    // The contract's lines with the actual figures the settlement stored on
    // them, read with the settlement in one statement.
    c.lineColumns = {
        {"序号", 450},
        {"类别", 900, "材料类别"},
        {"二级类", 900, "类别2"},
        {"品名", 1000, "品名"},
        {"规格", 1000, "规格"},
        {"单位", 800, "单位", "无"},
        {"合同数量", 850, "合同数量", "0", true},
        {"合同单价", 850, "合同单价", "0", true},
        {"合同金额", 1000, "合同金额", "0", true},
        {"实际数量", 850, "实际数量", "0", true},
        {"实际单价", 850, "实际单价", "0", true},
        {"实际金额", 1000, "实际金额", "0", true},
    };
    // Returns one row per contract line with the settlement's own values repeated on each, in the
    // order of the requested columns.
    c.readDocument = [](platform::Db& d, const QString& number, const QStringList& columns) {
        return reviewedSettlementRows(d, number, columns);
    };
    // What the settlement paid for, as the settlement window prints it.
    c.detailPrints = {
        {QStringLiteral("CmdJS1"), QStringLiteral("入库明细"),
         [](platform::Db& d, const common::Session& s, const QString& number) {
             const auto [supplier, contract] = settlementContract(d, number);
             return fillContractDeliveriesTable(d, s, supplier, contract);
         },
         kUnpaidDeliveriesReport},
        {QStringLiteral("CmdJS0"), QStringLiteral("付款明细"),
         [](platform::Db& d, const common::Session& s, const QString& number) {
             const auto [supplier, contract] = settlementContract(d, number);
             return fillContractPaymentsTable(d, s, supplier, contract);
         },
         kOpenPaymentsReport},
    };
    // Both lists show the review set of the window's own level under the
    // first level's headers.
    const QString set = step == 2 ? QStringLiteral("2") : QString();
    c.listHeaders = {"序号",     "编号",     "合同编号", "姓名",     "工地名称", "入库未付款金额", "已付款金额",
                     "结算金额", "付款方式", "银行",     "银行帐号", "备注",     "结算日期",       "付款标志",
                     "经办人",   "审核状态", "审核人",   "审核日期", "审核意见", "级别"};
    c.listTwips = {500, 1200, 1300, 2500};
    // Index 4 counted from 0 is 工地名称, the one header besides 序号 and 编号 that listExtraColumns
    // leaves out: 20 headers, 17 columns.
    c.listSiteColumn = 4;
    c.listExtraColumns = {"合同编号", "姓名", "入库未付款金额", "已付款金额", "结算金额", "付款方式", "银行", "银行帐号",
                          "备注", "结算日期", "付款标志", "经办人", "审核状态" + set, "审核人" + set, "审核日期" + set,
                          "审核意见" + set, "级别"};
    c.listNotes = {QStringLiteral("注：待审核显示本用户有权限审核的结算单"), QStringLiteral("注：已审核显示由本用户所审核的结算单")};
    // Both levels use the level 1 wording here and in askUndo, whatever the step.
    c.chooseDocument = kChooseSettlementLevel1;
    c.askUndo = kAskUndoSettlementLevel1;
    c.undoWithoutDocument = review::ReviewWindowConfig::UndoWithoutDocument::AskAndReload;
    // One store serves all three callbacks and is kept alive by them. It is built without a level,
    // so each callback passes step on to decide, which needs it for the right and for the undo
    // rule.
    auto store = std::make_shared<PurchaseContractSettlementStore>(db, session);
    const auto decision = [store, step](review::ReviewDecision d) {
        return [store, step, d](const QString& number, const QString& opinion) { return store->decide(number, step, d, opinion); };
    };
    c.pass = decision(review::ReviewDecision::Pass);
    c.reject = decision(review::ReviewDecision::Reject);
    c.undo = decision(review::ReviewDecision::Undo);
    return c;
}

} // namespace purchasing
