/*
 * Supplies the texts, queries and report names of sundry returns that the shared return-report
 * code turns into a voucher and two report windows. One static spec serves both kinds: the kind
 * given to the constructor goes through declaration(), and the result sets up the frame.
 * Registration puts one factory per kind into the window registry, and a window is built when its
 * factory runs.
 */
#include "materials/sundry_return_reports.h"

#include "dialogs/pickers.h"
#include "materials/sundry_return_store.h"
#include "ui/window_registry.h"

namespace materials {

namespace {

using List = common::ReportBox::List;

// Built on the first call and shared afterwards. The values fill ReturnReportSpec by position, so
// two strings swapped here would still compile and land in each other's fields.
const ReturnReportSpec& sundryReports()
{
    // The grouping query keeps 单位 in its key: 5 kg and 3 boxes of one 品名 and 规格 at one site stay
    // two rows instead of adding up to 8. Its %1 is still open here and stands for the table to
    // sum.
    static const ReturnReportSpec spec{
        SundryReturnReportWindow::kDetailName,
        SundryReturnReportWindow::kStatisticsName,
        QStringLiteral("零星材料退库明细报表"),
        QStringLiteral("零星材料退库统计报表"),
        {kSundryReturnCategory, QStringLiteral("领料人"), QStringLiteral("经手人"),
         QStringLiteral("请选择工地名称和领料部门")},
        QStringLiteral("SELECT 编号, 日期, 品名, 规格, 数量, 经手人, 工地名称, 承包商名称, 单位 FROM 零星材料退库表"),
        QStringLiteral("lxtkmx"),
        QStringLiteral("Tjrq"),
        QStringLiteral("SELECT 工地名称, 品名, 规格, 数量, 单位 FROM 零星材料退库表"),
        QStringLiteral("lxtktj"),
        QStringLiteral("SELECT 工地名称, 品名, 规格, SUM(数量) AS 数量, 单位 FROM %1 "
                       "GROUP BY 工地名称, 品名, 规格, 单位 ORDER BY 工地名称, 品名, 规格, 单位"),
        QStringLiteral("CreatePerson"),
    };
    return spec;
}

} // namespace

const ReturnVoucher& sundryReturnVoucher()
{
    // Every column but 类别2, which the voucher leaves empty.
    static const ReturnVoucher voucher{kSundryReturnTable,
                                       QStringLiteral("行ID, 编号, 日期, 品名, 规格, 数量, 经手人, 制单人, 进度标志, "
                                                      "备注, 工地名称, 承包商名称, 单位, 库房名称, 单价, 金额"),
                                       QStringLiteral("Lxtk"), QString()};
    return voucher;
}

// Static because the constructor calls it for the base class's argument, before this object's own
// part exists.
common::ReportDeclaration SundryReturnReportWindow::declaration(ReturnReportKind kind, const ReturnReportPick& pickMaterial)
{
    return returnReportDeclaration(sundryReports(), kind, pickMaterial);
}

SundryReturnReportWindow::SundryReturnReportWindow(ReturnReportKind kind, platform::Db& db,
                                                   platform::Prompter& prompter, const common::Session& session,
                                                   ReturnReportPick pickMaterial, QWidget* parent,
                                                   common::PrinterProbe printerProbe)
    : ReportFrame(declaration(kind, pickMaterial), db, prompter, session, parent, std::move(printerProbe))
{
}

void registerSundryReturnReportWindows(app::WindowRegistry& registry)
{
    for (const ReturnReportKind kind : {ReturnReportKind::Detail, ReturnReportKind::Statistics}) {
        const bool detail = kind == ReturnReportKind::Detail;
        const int materialCode = detail ? names::batch_picker::kSundryReturnDetailReport
                                        : names::batch_picker::kSundryReturnStatisticsReport;
        // The factory outlives this loop, so kind and materialCode are captured by value. The
        // registry is captured by reference and must live as long as the factory can be called.
        registry.add(detail ? SundryReturnReportWindow::kDetailName : SundryReturnReportWindow::kStatisticsName,
                     [kind, materialCode, &registry](app::WindowContext& context, const app::WindowProfile&) -> QWidget* {
                         return new SundryReturnReportWindow(
                             kind, context.db, context.prompter, context.session,
                             dialogs::singleMaterialPicker(context, registry, materialCode, kSundryReturnCategory),
                             context.parent);
                     });
    }
}

} // namespace materials
