/*
 * Describes the detail and statistics reports over 材料出库表 as data and registers a window for each.
 * declaration() gathers the condition boxes, the select that fills the work table, and the
 * layouts. The constructor hands the result to ReportFrame and adds nothing of its own. The
 * registry's factory ties in the material picker, which has its own code for each report.
 */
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

using common::ReportBox;

// The group's price is its amount over its quantity; a group whose
// quantities cancel out has no price rather than failing the report.
const QString kStatisticsSummary = QStringLiteral(
    "SELECT 工地名称, 承包商名称, 品名, 规格, 类别2, SUM(金额) / NULLIF(SUM(总量), 0) AS 单价, SUM(金额) AS 金额, "
    "SUM(总量) AS 数量, 单位 FROM %1 GROUP BY 工地名称, 承包商名称, 品名, 规格, 类别2, 单位 "
    "ORDER BY 工地名称, 承包商名称, 品名, 规格, 类别2, 单位");

} // namespace

// Runs while the base class is still being built, so it is static and works from its arguments
// alone.
common::ReportDeclaration BulkIssueReportWindow::declaration(IssueReportKind kind,
                                                           const IssueReportMaterialPick& pickMaterial)
{
    const bool detail = kind == IssueReportKind::Detail;
    common::ReportDeclaration d;
    d.name = detail ? kDetailName : kStatisticsName;
    d.title = detail ? QStringLiteral("大材出库明细报表") : QStringLiteral("大材出库统计报表");
    d.boxes = common::requisitionReportBoxes({QStringLiteral("大材"), QStringLiteral("经办人"), QStringLiteral("提货人姓名"),
                                              QStringLiteral("请选择工地名称和领料部门"), true});
    // Without pickMaterial the box keeps the pick that requisitionReportBoxes gave it. The lambda
    // holds a copy of the function, because the button is pressed long after this reference has
    // ended.
    for (ReportBox& box : d.boxes)
        if (box.pickerName == QStringLiteral("CmdLoad") && pickMaterial)
            box.pick = [pickMaterial](QWidget& window, QComboBox&) { pickMaterial(window); };
    d.source.order = QStringLiteral("日期, 行ID");
    if (detail) {
        d.source.select = QStringLiteral("SELECT 编号, 日期, 工地名称, 承包商名称, 品名, 规格, 总量, 单价, 金额, 提货人姓名, 备注, 单位 "
                                         "FROM 材料出库表");
        d.layouts = {{QStringLiteral("明细"), QStringLiteral("dcckmx"), QString()}};
        d.periodFormula = QStringLiteral("TjRq");
    } else {
        // The summary reads the work table this select fills, so every column it groups or sums
        // must be listed here, 类别2 included.
        d.source.select = QStringLiteral("SELECT 工地名称, 承包商名称, 品名, 规格, 类别2, 单价, 金额, 总量, 单位 FROM 材料出库表");
        // The summary still holds %1 for the table name. Its price is weighted: 10 at 100 and 30
        // at 200 give 7000 / 40 = 175, not 150.
        d.layouts = {{QStringLiteral("统计"), QStringLiteral("dccktj"), kStatisticsSummary}};
    }
    d.saysNoRecordOrFailure();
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
        // The factory runs after the loop has ended, so it copies kind and materialCode. It refers
        // to the registry itself, which must outlive the factory and the windows it opens.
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
