/*
 * Assembles the declaration of a contract report from a table with one row per report kind. The
 * row supplies the title, source table, date column, sort order, layout and review condition,
 * while the boxes and the contract type choice are the same for each kind. No SQL runs here: the
 * declaration only carries the statements and the names of the boxes that feed them.
 */
#include "contracts/contract_reports_window.h"

#include "common/names.h"
#include "contracts/contract_seam.h"
#include "review/review_kinds.h"

#include <QComboBox>

namespace contracts {

namespace {

namespace K = names::review_kind;

// Kind 2, for example, reads 合同付款表 by 发生日期 and uses the layout rptHtFk. The texts are narrow
// literals later decoded with fromUtf8, so they must be compiled as UTF-8.
const ContractReportKind kKinds[] = {
    {1, 110, "合同变更明细报表", "合同变更表", "登记日期", "变更性质, 合同编号, 机器编号", "rptHtBg", &K::kContractChange},
    {2, 111, "合同付款明细报表", "合同付款表", "发生日期", "合同编号, 机器编号", "rptHtFk", &K::kContractPayment},
    {3, 112, "合同索赔明细报表", "合同索赔表", "登记日期", "合同编号, 机器编号", "rptHtSp", &K::kContractClaim},
    {4, 113, "合同奖励明细报表", "合同奖励表", "登记日期", "合同编号, 机器编号", "rptHtJl", &K::kContractReward},
    {5, 114, "合同结算明细报表", "合同结算表", "结算日期", "合同编号", "rptHtjs", &K::kContractSettlement},
};

} // namespace

// An unknown number falls back to the first row, so kind 9 gives 合同变更明细报表. The reference stays
// valid because the table is static.
const ContractReportKind& contractReportKind(int kind)
{
    for (const ContractReportKind& each : kKinds)
        if (each.kind == kind)
            return each;
    return kKinds[0];
}

common::ReportDeclaration contractReport(int kind, ContractReportSitePicker pickSite)
{
    using common::ReportBox;
    const ContractReportKind& chosen = contractReportKind(kind);
    common::ReportDeclaration d;
    d.name = names::window::kContractReports;
    d.title = QString::fromUtf8(chosen.caption);
    ReportBox site;
    site.objectName = QStringLiteral("Txtfind1");
    site.caption = QStringLiteral("工地名称");
    site.column = QStringLiteral("工地名称");
    site.pickerName = QStringLiteral("CmdLoad1");
    // The closure owns the picker, since it is called after this function has returned.
    site.pick = [pickSite = std::move(pickSite)](QWidget& window, QComboBox& box) {
        // A list closed without a choice empties the box.
        box.setEditText(pickSite ? pickSite(window).value_or(QString()) : QString());
    };
    ReportBox contract;
    contract.objectName = QStringLiteral("Cmb");
    contract.caption = QStringLiteral("合同编号");
    contract.column = QStringLiteral("合同编号");
    contract.list = ReportBox::List::OnFocus;
    // The contracts of the site typed, else of all the user's sites.
    contract.listSql = QStringLiteral("SELECT 编号 FROM 合同表 WHERE (CAST(? AS VARCHAR(50)) = '' OR 工程名称 = ?) "
                                      "AND 工程名称 IN (SELECT 工地名称 FROM 工地名称 WHERE%1) ORDER BY 编号");
    // The order follows the placeholders: the site is compared twice, so its box is named twice.
    // The %1 stays unfilled here.
    contract.listParams = {site.objectName, site.objectName, common::kSitesParams};
    d.boxes = {site, contract};
    common::ReportChoice type;
    type.objectPrefix = QStringLiteral("Opt");
    type.column = QStringLiteral("合同编号");
    // The type is matched in 合同表 and reaches the report's rows through the contract number.
    type.condition = QStringLiteral("合同编号 IN (SELECT 编号 FROM 合同表 WHERE 合同名称 = ?)");
    type.options = {{kMainContract, kMainContract}, {kSubcontract, kSubcontract}, {QStringLiteral("所有合同"), QString()}};
    type.noneCheckedAtOpening = true;
    d.choices = {type};
    d.layouts = {{QString(), QString::fromUtf8(chosen.reportBase), QString()}};
    // A table name cannot be a bound parameter, so it is put into the text; it comes only from
    // kKinds.
    d.source.select = QStringLiteral("SELECT * FROM %1").arg(QString::fromUtf8(chosen.table));
    d.source.condition = review::effectiveCondition(*chosen.reviewKind);
    d.source.dateColumn = QString::fromUtf8(chosen.dateColumn);
    d.source.order = QString::fromUtf8(chosen.order);
    d.userFormula = QStringLiteral("ZBR");
    d.runCaption = QStringLiteral("查询");
    d.datesStartEmpty = true;
    d.saysNoRecordOrFailure();
    return d;
}

} // namespace contracts
