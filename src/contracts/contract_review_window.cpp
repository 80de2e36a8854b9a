/*
 * Builds the configuration that turns the general review window into the one for contracts, at
 * either review level. The step chooses the name, the caption, the set of review columns and the
 * order of the last two list columns; the rest is shared. Lists, boxes and item lines name
 * database columns, which must match what the review queries return. The decisions run through one
 * ContractReviewStore, which the window's callbacks keep alive between them.
 */
#include "contracts/contract_review_window.h"

#include "common/names.h"
#include "common/number_format.h"
#include "contracts/contract_review_store.h"
#include "contracts/contract_seam.h"

#include <memory>

namespace contracts {

namespace {

using Box = review::ReviewBox;

// The third value of a box is a column that reviewedContractRows must offer, either a header
// column or one of the aliases made for 甲方 and 乙方. Txt21 draws on the items' 金额, since that query
// does not select the stored 合同金额.
std::vector<Box> contractBoxes()
{
    return {
        {"Txt0", "合同编号：", "编号"},
        {"Txt1", "合同类型：", "合同名称"},
        {"Txt2", "工地名称：", "工程名称"},
        {"Txt3", "甲方(发包方)：", "甲方名称"},
        {"Txt4", "甲方地址：", "甲方地址"},
        {"Txt5", "甲方邮编：", "甲方邮编"},
        {"Txt6", "甲方电话：", "甲方电话"},
        {"Txt7", "甲方法人：", "甲方法人"},
        {"Txt8", "法人职务：", "甲方法人职务"},
        {"Txt9", "乙方(承包方)：", "乙方名称"},
        {"Txt10", "乙方地址：", "乙方地址"},
        {"Txt11", "乙方邮编：", "乙方邮编"},
        {"Txt12", "乙方电话：", "乙方电话"},
        {"Txt13", "乙方法人：", "乙方法人"},
        {"Txt14", "法人职务：", "乙方法人职务"},
        {"Txt15", "工程概述：", "工程概述"},
        {"Txt16", "施工地址：", "施工地址"},
        {"Txt17", "质量保证金：", "质保金"},
        {"Txt18", "付款限额(%)：", "付款限额"},
        {"Txt19", "计划施工开始时间：", "开始时间", Box::Show::Date},
        {"Txt20", "计划施工结束时间：", "结束时间", Box::Show::Date},
        {"Txt21", "总金额：", "金额", Box::Show::Total},
        {"Txt22", "合同签订日期：", "签订日期", Box::Show::Date},
        {"Txt23", "经办制单人：", "制单人"},
        {"Txt24", "其它约束条款", "备注", Box::Show::Value, true},
    };
}

// A pick closed without a choice empties its box.
std::function<std::optional<QString>(QWidget&)> emptiedWithout(const std::function<std::optional<QString>(QWidget&)>& pick)
{
    // A missing pick must stay an empty function. Wrapped, it would look callable and throw
    // std::bad_function_call when used.
    if (!pick)
        return {};
    // The pick is captured by copy, because the returned function outlives the reference passed
    // in.
    return [pick](QWidget& window) -> std::optional<QString> { return pick(window).value_or(QString()); };
}

// Over each list: the contract's kind, and its project, site and party by
// name; the project stands for every site of it, the party for its number.
void addContractSearch(review::ReviewWindowConfig& c, const ContractReviewPicks& picks)
{
    // Both pages get the same search rows, so a contract can be looked for in the same way before
    // and after its review.
    for (int page = 0; page < 2; ++page) {
        c.searchChoices[page] = {QStringLiteral("合同类型"),
                                 QStringLiteral("合同名称"),
                                 {{QStringLiteral("总包合同"), kMainContract},
                                  {QStringLiteral("分包合同"), kSubcontract},
                                  {QStringLiteral("所有合同"), QString()}}};
        // The list stores a site name and a party number, while the user picks names. The project
        // and party rows therefore bring their own condition with one parameter, the picked name;
        // the site row needs none, as 工程名称 already holds the site's name.
        c.searchFields[page] = {
            {QStringLiteral("工程项目名称"), QStringLiteral("工程名称"), emptiedWithout(picks.project),
             QStringLiteral("工程名称 IN (SELECT 工地名称 FROM 工地名称 WHERE 工程项目编号 IN "
                            "(SELECT 工程项目编号 FROM 工程项目表 WHERE 工程项目名称 = ?))")},
            {QStringLiteral("工地名称"), QStringLiteral("工程名称"), emptiedWithout(picks.site)},
            {QStringLiteral("合同乙方"), QStringLiteral("乙方编号"), emptiedWithout(picks.party),
             QStringLiteral("乙方编号 IN (SELECT 编号 FROM 分包商 WHERE 分包商名称 = ?)")},
        };
    }
}

} // namespace

review::ReviewWindowConfig contractReviewConfig(int step, platform::Db& db, const common::Session& session,
                                                const ContractReviewPicks& picks)
{
    namespace W = names::window;
    // The callbacks below share this store, so it lives as long as the configuration or a copy of
    // it does. It holds db and session by reference, and these must outlive the window.
    auto store = std::make_shared<ContractReviewStore>(db, session, step);
    review::ReviewWindowConfig c;
    c.step = step;
    c.kind = store->kind();
    c.name = step == 2 ? W::kContractReview2 : W::kContractReview1;
    c.caption = step == 2 ? QStringLiteral("总(分)包合同二级审核") : QStringLiteral("总分包合同审核管理");
    c.documentTitle = QStringLiteral("工程合同");
    // Both lists show the review set of the window's own level; the maker
    // and the settled flag change places at the second.
    const QString set = step == 2 ? QStringLiteral("2") : QString();
    // The same list goes into the headings and the columns, which keeps the two in step when the
    // order changes with the level.
    const QStringList lastColumns = step == 2 ? QStringList{"结算标志", "制单人"} : QStringList{"制单人", "结算标志"};
    // There are 21 headings and 18 extra columns: 序号, 编号 and 工地名称 have no entry in
    // listExtraColumns. The others must stand in the same order in both lists, or values appear
    // under the wrong heading.
    c.listHeaders = QStringList{"序号",     "编号",     "合同类型", "工地名称", "甲方编号", "乙方编号", "工程概述",
                                "施工地址", "开始日期", "结束日期", "签订日期", "备注",     "质保金",   "付款限额",
                                "审核状态", "审核人",   "审核日期", "审核意见"}
                    + lastColumns + QStringList{"级别"};
    c.listTwips = {400, 1300, 1000, 1500};
    // Counted from 0, this is the place of 工地名称 in listHeaders.
    c.listSiteColumn = 3;
    // The suffix selects the level's own columns: 审核状态 at step 1, 审核状态2 at step 2.
    c.listExtraColumns = QStringList{"合同名称", "甲方编号", "乙方编号", "工程概述", "施工地址", "开始时间",
                                     "结束时间", "签订日期", "备注",     "质保金",   "付款限额", "审核状态" + set,
                                     "审核人" + set, "审核日期" + set, "审核意见" + set}
                         + lastColumns + QStringList{"级别"};
    addContractSearch(c, picks);
    c.listNotes = {QStringLiteral("注：待审核显示本用户有权限审核的合同"),
                   QStringLiteral("注：已审核显示由本用户所审核的合同")};
    c.listCaptions = {QStringLiteral("待审核列表："), QString()};
    c.listCentred = true;
    c.listLeftAligned = {1};
    c.boxes = contractBoxes();
    c.boxesPerRow = 3;
    c.lineColumns = {
        {"序号", 450, "序号"},
        {"子项名称", 3000, "项目名称"},
        {"工作量", 1200, "工作量", "", true},
        {"单价", 1000, "单价", "0", true},
        {"单位", 1000, "单位"},
        {"合同金额(元)", 2000, "金额", "0", true},
        {"备注", 2000, "bz1"},
    };
    c.linesCaption = QStringLiteral("合同明细：");
    // The first level shows whether the clicked contract is settled, in the
    // register's words (its flag is non-zero while it is open).
    if (step == 1)
        c.listedValue = {QStringLiteral("LabJSBz"), QStringLiteral("结算标志"), [](const QString& flag) {
                             // A flag that is blank or no number counts as 0 and so reads as
                             // settled, which agrees with openFlag for NULL; both 1 and -1 read as
                             // open.
                             return common::typedNumber(flag).value_or(0) != 0 ? QStringLiteral("未结算")
                                                                               : QStringLiteral("已结算");
                         }};
    c.chooseDocument = ContractReviewStore::kChooseContract;
    c.askUndo = ContractReviewStore::kAskUndo;
    c.undoWithoutDocument = review::ReviewWindowConfig::UndoWithoutDocument::TellChoose;
    c.readDocument = [](platform::Db& db, const QString& number, const QStringList& columns) {
        return reviewedContractRows(db, number, columns);
    };
    c.pass = [store](const QString& number, const QString& opinion) { return store->pass(number, opinion); };
    c.reject = [store](const QString& number, const QString& opinion) { return store->reject(number, opinion); };
    // An undo carries no opinion, so the window's second argument is dropped.
    c.undo = [store](const QString& number, const QString&) { return store->undo(number); };
    return c;
}

} // namespace contracts
