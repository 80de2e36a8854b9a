/*
 * Builds the configuration that turns the general review window into the settlement's first or
 * second review level. The helpers supply the boxes, line columns, detail prints and search
 * fields, and worksSettlementReviewConfig puts them together with the texts and lists that depend
 * on the step. One store, shared by the three decision callbacks, carries out pass, reject and
 * undo. The callbacks keep that store alive after the function returns, but the store holds the
 * database and the session by reference, so both must outlive the configuration.
 */
#include "contracts/works_settlement_review_window.h"

#include "common/names.h"
#include "contracts/contract_detail_prints.h"
#include "contracts/works_settlement_review_store.h"

#include <memory>

namespace contracts {

namespace {


// Each entry gives the box name, its label and the column it reads, so a column named here must be
// one that reviewedWorksSettlementRows can deliver. Txt4 and Txt5 are easily confused: Txt4 totals
// the agreed line amounts (明细金额), while Txt5 shows the settlement's 合同金额, into which the save
// writes the sum of the actual amounts.
std::vector<review::ReviewBox> settlementReviewBoxes()
{
    return {
        {"Txt0", "工地名称：", "工地名称"},
        {"Txt1", "合同编号：", "合同编号"},
        {"Txt3", "合同性质：", "合同性质"},
        {"Txt2", "合同乙方：", "姓名"},
        {"Txt4", "合同金额：", "明细金额", review::ReviewBox::Show::Total},
        {"Txt5", "合同实际金额：", "合同金额"},
        {"Txt6", "合同变更增项金额：", "合同变更增项金额"},
        {"Txt11", "已付款金额：", "合同付款金额"},
        {"Txt7", "合同变更减项金额：", "合同变更减项金额"},
        {"Txt12", "结算金额：", "合同结算金额"},
        {"Txt8", "合同索赔金额：", "合同索赔金额"},
        {"Txt13", "结算金额大写：", "大写"},
        {"Txt9", "合同奖励金额：", "合同奖励金额"},
        {"Txt14", "结算金额付款状态：", "付款状态"},
        {"Txt10", "质量保证金：", "质保金"},
        {"Txt15", "付款方式：", "结算状态"},
        {"Txt16", "银行：", "银行"},
        {"Txt17", "银行帐号：", "银行帐号"},
        {"Txt19", "经办制单人：", "制单人"},
        {"Txt20", "结算日期：", "结算日期", review::ReviewBox::Show::Date},
        {"Txt18", "备注：", "备注", review::ReviewBox::Show::Value, true},
    };
}

// The agreed amount is read as 明细金额, the name the joined read gives the line's 金额.
std::vector<review::ReviewLineColumn> settlementReviewLines()
{
    return {
        {"序号", 300, "序号"},
        {"子项名称", 2000, "项目名称"},
        {"工作量", 1200, "工作量", "", true},
        {"单价", 1000, "单价", "", true},
        {"单位", 800, "单位"},
        {"合同金额(元)", 1200, "明细金额", "", true},
        {"实际工作量", 1200, "实际工作量", "", true},
        {"实际单价", 1000, "实际单价", "", true},
        {"实际金额", 1200, "实际金额", "", true},
        {"备注", 1200, "bz1"},
    };
}

// The five lists behind the sheet's figures, the contract's effective rows.
std::vector<review::ReviewWindowConfig::DetailPrint> settlementDetailPrints()
{
    std::vector<review::ReviewWindowConfig::DetailPrint> prints;
    // Buttons are numbered from CmdJS1 in the order of contractDetails(), so a change of that
    // order moves the lists to other buttons.
    int index = 1;
    for (const ContractDetail detail : contractDetails()) {
        prints.push_back({QStringLiteral("CmdJS%1").arg(index++), QStringLiteral("打印查看明细"),
                          [detail](platform::Db& db, const common::Session& session, const QString& contract) {
                              return fillContractDetailTable(db, session, detail, contract);
                          },
                          contractDetailReport(detail)});
    }
    return prints;
}

// 合同编号, 工地名称 and 合同乙方 over each list. A site or party pick
// closed without a choice empties its box; the contract box keeps its text.
void addSettlementSearchFields(review::ReviewWindowConfig& c, const WorksSettlementReviewPicks& picks)
{
    // A pick closed without a choice returns no value; the wrapper turns that into an empty text,
    // which is what empties the box. A pick that was not supplied stays an empty function, because
    // a wrapper around it would throw when called.
    const auto emptiedWithout = [](const std::function<std::optional<QString>(QWidget&)>& pick)
        -> std::function<std::optional<QString>(QWidget&)> {
        if (!pick)
            return {};
        return [pick](QWidget& window) -> std::optional<QString> { return pick(window).value_or(QString()); };
    };
    for (int page = 0; page < 2; ++page) {
        std::function<std::optional<QString>(QWidget&)> contract;
        // Left unwrapped, so no choice stays no value. The page is bound in because the pick must
        // know which list's contract box it serves.
        if (picks.contract)
            contract = [pick = picks.contract, page](QWidget& window) { return pick(window, page); };
        const QString colon = page == 0 ? QStringLiteral("：") : QString();
        c.searchFields[page] = {{QStringLiteral("合同编号") + colon, QStringLiteral("合同编号"), contract},
                                {QStringLiteral("工地名称") + colon, QStringLiteral("工地名称"), emptiedWithout(picks.site)},
                                {QStringLiteral("合同乙方") + colon, QStringLiteral("姓名"), emptiedWithout(picks.party)}};
    }
}

// Each action holds its own shared pointer to the store, and the decision is fixed when the action
// is made.
review::ReviewAction settlementDecision(const std::shared_ptr<WorksSettlementReviewStore>& store, review::ReviewDecision what)
{
    return [store, what](const QString& contract, const QString& opinion) { return store->decide(contract, what, opinion); };
}

} // namespace

review::ReviewWindowConfig worksSettlementReviewConfig(int step, platform::Db& db, const common::Session& session,
                                                       const WorksSettlementReviewPicks& picks)
{
    namespace W = names::window;
    auto store = std::make_shared<WorksSettlementReviewStore>(db, session, step);
    review::ReviewWindowConfig c;
    // Taken back from the store, which has already reduced the step to 1 or 2, so the names and
    // captions below match the level that decides.
    c.step = store->step();
    c.kind = WorksSettlementReviewStore::kind();
    c.name = c.step == 2 ? W::kContractSettlementReview2 : W::kContractSettlementReview1;
    c.caption = c.step == 2 ? QStringLiteral("工程合同结算二级审核") : QStringLiteral("合同结算一级审核管理");
    c.documentTitle = QStringLiteral("合同结算单");
    // Both lists show the review set of the window's own level.
    const QString set = c.step == 2 ? QStringLiteral("2") : QString();
    c.listHeaders = {"序号",     "合同编号",     "工地名称",   "合同乙方", "合同金额", "合同变更增", "合同变更减",
                     "合同索赔", "合同奖励",     "合同付款",   "质保金",   "合同结算金额", "大写",     "付款方式",
                     "结算付款状态", "银行",     "银行帐号",   "备注",     "制单人",   "结算日期",   "审核状态",
                     "审核人",   "审核日期",     "审核意见",   "级别"};
    c.listTwips = {300, 1000, 1500, 1500, 1500};
    c.listSiteColumn = 2;
    // These 22 columns stand under the headers from 合同乙方 on; the three headers before it (序号,
    // 合同编号, 工地名称) have no entry here. A header added or moved above needs the same change here.
    // With step 2 the suffix makes 审核状态 into 审核状态2, and likewise for reviewer, date and opinion.
    c.listExtraColumns = {"姓名",     "合同金额",   "合同变更增项金额", "合同变更减项金额", "合同索赔金额",
                          "合同奖励金额", "合同付款金额", "质保金",       "合同结算金额",     "大写",
                          "结算状态", "付款状态",   "银行",             "银行帐号",         "备注",
                          "制单人",   "结算日期",   "审核状态" + set,   "审核人" + set,     "审核日期" + set,
                          "审核意见" + set, "级别"};
    addSettlementSearchFields(c, picks);
    c.listCentred = true;
    c.listLeftAligned = {1};
    c.listNotes = {c.step == 2 ? QStringLiteral("注：待审核显示本用户有权限审核的单据")
                               : QStringLiteral("注：待审核显示本用户有权限审核的合同"),
                   QStringLiteral("注：已审核显示由本用户所审核的合同")};
    c.listCaptions = {QStringLiteral("待审核列表："), QStringLiteral("已审核列表：")};
    c.boxes = settlementReviewBoxes();
    c.boxesPerRow = 2;
    c.lineColumns = settlementReviewLines();
    c.linesCaption = QStringLiteral("合同明细：");
    c.documentNote = QStringLiteral("注意：审核未通过的合同变更、合同索赔、合同奖励、合同付款不参与本合同的最终结算");
    c.readDocument = [](platform::Db& d, const QString& contract, const QStringList& columns) {
        return reviewedWorksSettlementRows(d, contract, columns);
    };
    c.detailPrints = settlementDetailPrints();
    c.chooseDocument = QStringLiteral("合同编号不能为空，请选择您要审核的合同结算单！");
    c.askUndo = QStringLiteral("您确认要删除该条合同结算审核吗！");
    c.undoWithoutDocument = review::ReviewWindowConfig::UndoWithoutDocument::AskAndReload;
    c.pass = settlementDecision(store, review::ReviewDecision::Pass);
    c.reject = settlementDecision(store, review::ReviewDecision::Reject);
    c.undo = settlementDecision(store, review::ReviewDecision::Undo);
    c.undoFailedNotice = QStringLiteral("反审核失败，稍后重试！");
    c.undoAlwaysReloads = true;
    return c;
}

} // namespace contracts
