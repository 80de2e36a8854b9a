#include "materials/bulk_return_reports.h"

#include "common/read_or.h"
#include "common/session.h"
#include "common/work_table.h"
#include "dialogs/pickers.h"
#include "materials/bulk_return_store.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "ui/window_registry.h"

namespace materials {

namespace {

using common::ReportBox;

const QString kVoucherColumns = QStringLiteral("行ID, 编号, 日期, 工地名称, 承包商名称, 品名, 规格, 数量, 总量, 进度标志, "
                                               "提货人姓名, 备注, 单位, 类别2, 库房名称, 单价, 金额");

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
};

const int kMaterialBox = 4;   // Combo10, 品名

// Every group gives a row, also one whose quantities add up to nothing.
const QString kStatisticsSummary = QStringLiteral(
    "SELECT 工地名称, 承包商名称, 品名, 规格, SUM(总量) AS 数量, 单位 FROM %1 "
    "GROUP BY 工地名称, 承包商名称, 品名, 规格, 单位 ORDER BY 工地名称, 承包商名称, 品名, 规格, 单位");

enum class Voucher { Filled, NoLines, Failed };

Voucher fillVoucherTable(platform::Db& db, const common::Session& session, const QStringList& numbers)
{
    if (numbers.isEmpty())
        return Voucher::NoLines;
    return common::readOr(
        [&] {
            common::WorkTable table(db, session.userTempTable());
            table.createEmptyCopy(kReturnTable);
            const common::SqlFragment scope = session.siteScope();
            QVariantList params;
            for (const QString& number : numbers)
                params << number.trimmed();
            params += scope.params;
            const QString where = QStringLiteral(" FROM 材料退库表 WHERE 编号 IN (%1) AND")
                                      .arg(QStringList(int(numbers.size()), QStringLiteral("?")).join(u',')) +
                                  scope.sql;
            db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2").arg(table.name(), kVoucherColumns) + where +
                        QStringLiteral(" ORDER BY 行ID"),
                    params);
            const QVariant count = db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table.name()));
            return count.toInt() == 0 ? Voucher::NoLines : Voucher::Filled;
        },
        Voucher::Failed);
}

} // namespace

bool PrintReturnVoucher(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                        const QStringList& numbers, common::PaperChoice paper, const common::ReportOutput& output,
                        const common::PrinterProbe& probe, QWidget* parent)
{
    switch (fillVoucherTable(db, session, numbers)) {
    case Voucher::Filled:
        break;
    case Voucher::NoLines:
        prompter.tell(kNoReturnPrintData, platform::MessageIcon::None);
        return false;
    case Voucher::Failed:
        prompter.tell(kReturnPrintDataError, platform::MessageIcon::None);
        return false;
    }
    common::PrintRequest request;
    request.workTable = session.userTempTable();
    request.reportFile = common::reportFileFor(kReturnVoucherReport, paper);
    request.formulas.insert(QStringLiteral("SlPerson"), session.personName);
    request.output = output;
    return common::PrintDocumentReport(db, prompter, request, probe, parent);
}

common::ReportDeclaration BulkReturnReportWindow::declaration(ReturnReportKind kind,
                                                            const ReturnReportMaterialPick& pickMaterial)
{
    const bool detail = kind == ReturnReportKind::Detail;
    common::ReportDeclaration d;
    d.name = detail ? kDetailName : kStatisticsName;
    d.title = detail ? QStringLiteral("大材退库报表明细") : QStringLiteral("大材退库统计报表");
    d.boxes = common::reportBoxes(kBoxes);
    ReportBox& material = d.boxes[kMaterialBox];
    material.pickerName = QStringLiteral("CmdLoad");
    if (pickMaterial)
        material.pick = [pickMaterial](QWidget& window, QComboBox&) { pickMaterial(window); };
    d.source.order = QStringLiteral("日期, 行ID");
    d.source.emptyIsNothingFound = true;
    if (detail) {
        d.source.select = QStringLiteral("SELECT 编号, 日期, 工地名称, 承包商名称, 品名, 规格, 总量, 提货人姓名, 备注, 单位 "
                                         "FROM 材料退库表");
        d.layouts = {{QStringLiteral("明细"), QStringLiteral("dctkmx"), QString()}};
        d.periodFormula = QStringLiteral("TjRq");
    } else {
        d.source.select = QStringLiteral("SELECT 工地名称, 承包商名称, 品名, 规格, 总量, 单位 FROM 材料退库表");
        d.layouts = {{QStringLiteral("统计"), QStringLiteral("dctktj"), kStatisticsSummary}};
    }
    return d;
}

BulkReturnReportWindow::BulkReturnReportWindow(ReturnReportKind kind, platform::Db& db, platform::Prompter& prompter,
                                               const common::Session& session, ReturnReportMaterialPick pickMaterial,
                                               QWidget* parent, common::PrinterProbe printerProbe)
    : ReportFrame(declaration(kind, pickMaterial), db, prompter, session, parent, std::move(printerProbe))
{
}

void registerBulkReturnReportWindows(app::WindowRegistry& registry)
{
    for (const ReturnReportKind kind : {ReturnReportKind::Detail, ReturnReportKind::Statistics}) {
        const bool detail = kind == ReturnReportKind::Detail;
        const int materialCode = detail ? names::batch_picker::kBulkReturnDetailReport
                                        : names::batch_picker::kBulkReturnStatisticsReport;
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
