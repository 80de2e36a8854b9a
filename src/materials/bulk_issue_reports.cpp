#include "materials/bulk_issue_reports.h"

#include "common/read_or.h"
#include "common/session.h"
#include "common/work_table.h"
#include "dialogs/pickers.h"
#include "materials/bulk_issue_store.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "ui/window_registry.h"

namespace materials {

namespace {

using common::BlankBox;
using common::ReportBox;

// The condition boxes, in the detail window's order.
const common::ReportBoxRow kBoxes[] = {
    {"Combo12", "工地名称", "工地名称", ReportBox::List::Sites, ""},
    {"Combo13", "领料部门", "承包商名称", ReportBox::List::OnFocus,
     "SELECT 承包商名称 FROM 承包商 UNION SELECT 名称 FROM 工种 ORDER BY 1"},
    {"Combo14", "经办人", "提货人姓名", ReportBox::List::OnFocus,
     "SELECT 提货人姓名 FROM 提货人 UNION SELECT 姓名 FROM 员工表 ORDER BY 1"},
    {"CmbLb", "二级类别", "类别2", ReportBox::List::OnFocus,
     "SELECT DISTINCT 类别2 FROM 材料品名表 WHERE 类别 = '大材' ORDER BY 类别2"},
    {"Combo10", "品名", "品名", ReportBox::List::AtOpen,
     "SELECT DISTINCT 品名 FROM 材料品名表 WHERE 类别 = '大材' ORDER BY 品名"},
    {"Combo11", "规格", "规格", ReportBox::List::OnFocus,
     "SELECT DISTINCT 规格 FROM 材料规格表 WHERE 类别 = '大材' ORDER BY 规格"},
    {"Combo15", "分部工程或进度", "进度标志", ReportBox::List::OnFocus,
     "SELECT DISTINCT 进度标志 FROM 工程进度表 ORDER BY 进度标志"},
};

const int kMaterialBox = 4;   // Combo10, 品名

// The group's price is its amount over its quantity; a group whose
// quantities cancel out has no price rather than failing the report.
const QString kStatisticsSummary = QStringLiteral(
    "SELECT 工地名称, 承包商名称, 品名, 规格, 类别2, SUM(金额) / NULLIF(SUM(总量), 0) AS 单价, SUM(金额) AS 金额, "
    "SUM(总量) AS 数量, 单位 FROM %1 GROUP BY 工地名称, 承包商名称, 品名, 规格, 类别2, 单位 "
    "ORDER BY 工地名称, 承包商名称, 品名, 规格, 类别2, 单位");

} // namespace

common::ReportDeclaration BulkIssueReportWindow::declaration(IssueReportKind kind,
                                                           const IssueReportMaterialPick& pickMaterial)
{
    const bool detail = kind == IssueReportKind::Detail;
    common::ReportDeclaration d;
    d.name = detail ? kDetailName : kStatisticsName;
    d.title = detail ? QStringLiteral("大材出库明细报表") : QStringLiteral("大材出库统计报表");
    d.boxes = common::reportBoxes(kBoxes);
    ReportBox& material = d.boxes[kMaterialBox];
    material.pickerName = QStringLiteral("CmdLoad");
    if (pickMaterial)
        material.pick = [pickMaterial](QWidget& window, QComboBox&) { pickMaterial(window); };
    d.source.order = QStringLiteral("日期, 行ID");
    if (detail) {
        d.source.select = QStringLiteral("SELECT 编号, 日期, 工地名称, 承包商名称, 品名, 规格, 总量, 单价, 金额, 提货人姓名, 备注, 单位 "
                                         "FROM 材料出库表");
        d.layouts = {{QStringLiteral("明细"), QStringLiteral("dcckmx"), QString()}};
        d.periodFormula = QStringLiteral("TjRq");
    } else {
        d.source.select = QStringLiteral("SELECT 工地名称, 承包商名称, 品名, 规格, 类别2, 单价, 金额, 总量, 单位 FROM 材料出库表");
        d.source.emptyIsNothingFound = true;
        d.layouts = {{QStringLiteral("统计"), QStringLiteral("dccktj"), kStatisticsSummary}};
    }
    return d;
}

BulkIssueReportWindow::BulkIssueReportWindow(IssueReportKind kind, platform::Db& db, platform::Prompter& prompter,
                                             const common::Session& session, IssueReportMaterialPick pickMaterial,
                                             QWidget* parent, common::PrinterProbe printerProbe)
    : ReportFrame(declaration(kind, pickMaterial), db, prompter, session, parent, std::move(printerProbe))
{
}

void registerBulkIssueReportWindows(app::WindowRegistry& registry)
{
    for (const IssueReportKind kind : {IssueReportKind::Detail, IssueReportKind::Statistics}) {
        const bool detail = kind == IssueReportKind::Detail;
        const int materialCode = detail ? names::batch_picker::kBulkIssueDetailReport
                                        : names::batch_picker::kBulkIssueStatisticsReport;
        registry.add(detail ? BulkIssueReportWindow::kDetailName : BulkIssueReportWindow::kStatisticsName,
                     [kind, materialCode, &registry](app::WindowContext& context, const app::WindowProfile&) -> QWidget* {
                         return new BulkIssueReportWindow(
                             kind, context.db, context.prompter, context.session,
                             dialogs::singleMaterialPicker(context, registry, materialCode, QStringLiteral("大材")),
                             context.parent);
                     });
    }
}

} // namespace materials
