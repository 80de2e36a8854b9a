/*
 * Supplies the titles, queries and printout names that turn the shared return-report code into the
 * bulk-material reports and voucher. A window opened through the registry passes its kind to
 * declaration(), which combines bulkReports() with the material picker and gives the result to the
 * report frame. The specs are function-local statics handed out by reference, so all windows share
 * them.
 */
#include "materials/bulk_return_reports.h"

#include "dialogs/pickers.h"
#include "materials/bulk_return_store.h"
#include "ui/window_registry.h"

namespace materials {

namespace {

using List = common::ReportBox::List;

const ReturnReportSpec& bulkReports()
{
    // Filled by position: the order must follow the members of ReturnReportSpec, since two swapped
    // strings would still compile. The detail query precedes the statistics query.
    static const ReturnReportSpec spec{
        BulkReturnReportWindow::kDetailName,
        BulkReturnReportWindow::kStatisticsName,
        QStringLiteral("大材退库报表明细"),
        QStringLiteral("大材退库统计报表"),
        {QStringLiteral("大材"), QStringLiteral("经办人"), QStringLiteral("提货人姓名"),
         QStringLiteral("请选择工地名称和退库部门")},
        QStringLiteral("SELECT 编号, 日期, 工地名称, 承包商名称, 品名, 规格, 总量, 提货人姓名, 备注, 单位 FROM 材料退库表"),
        QStringLiteral("dctkmx"),
        QStringLiteral("TjRq"),
        QStringLiteral("SELECT 工地名称, 承包商名称, 品名, 规格, 总量, 单位 FROM 材料退库表"),
        QStringLiteral("dctktj"),
        // Every group gives a row, also one whose quantities add up to nothing.
        QStringLiteral("SELECT 工地名称, 承包商名称, 品名, 规格, SUM(总量) AS 数量, 单位 FROM %1 "
                       "GROUP BY 工地名称, 承包商名称, 品名, 规格, 单位 ORDER BY 工地名称, 承包商名称, 品名, 规格, 单位"),
        QString(),
        QStringLiteral("请选择工地名称和退库部门！"),
    };
    return spec;
}

} // namespace

const ReturnVoucher& bulkReturnVoucher()
{
    // The column list carries both 数量 and 总量, because 材料退库表 keeps two quantities per line.
    static const ReturnVoucher voucher{kReturnTable,
                                       QStringLiteral("行ID, 编号, 日期, 工地名称, 承包商名称, 品名, 规格, 数量, 总量, "
                                                      "进度标志, 提货人姓名, 备注, 单位, 类别2, 库房名称, 单价, 金额"),
                                       QStringLiteral("tkd"), QStringLiteral("SlPerson")};
    return voucher;
}

// Static because the constructor calls it to build the argument of its base class, before the
// window itself exists.
common::ReportDeclaration BulkReturnReportWindow::declaration(ReturnReportKind kind,
                                                            const ReturnReportPick& pickMaterial)
{
    return returnReportDeclaration(bulkReports(), kind, pickMaterial);
}

BulkReturnReportWindow::BulkReturnReportWindow(ReturnReportKind kind, platform::Db& db, platform::Prompter& prompter,
                                               const common::Session& session, ReturnReportPick pickMaterial,
                                               QWidget* parent, common::PrinterProbe printerProbe)
    : ReportFrame(declaration(kind, pickMaterial), db, prompter, session, parent, std::move(printerProbe))
{
}

void registerBulkReturnReportWindows(app::WindowRegistry& registry)
{
    for (const ReturnReportKind kind : {ReturnReportKind::Detail, ReturnReportKind::Statistics}) {
        const bool detail = kind == ReturnReportKind::Detail;
        // Each report has its own picker code, so the two windows must not share one.
        const int materialCode = detail ? names::batch_picker::kBulkReturnDetailReport
                                        : names::batch_picker::kBulkReturnStatisticsReport;
        // The factory runs later, when the window is opened, so kind and code are copied. The
        // registry is held by reference and must still exist then.
        registry.add(detail ? BulkReturnReportWindow::kDetailName : BulkReturnReportWindow::kStatisticsName,
                     [kind, materialCode, &registry](app::WindowContext& context, const app::WindowProfile&) -> QWidget* {
                         return new BulkReturnReportWindow(
                             kind, context.db, context.prompter, context.session,
                             dialogs::singleMaterialPicker(context, registry, materialCode, QStringLiteral("大材")),
                             context.parent);
                     });
    }
}

} // namespace materials
