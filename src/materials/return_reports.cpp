/*
 * Prints the voucher of stored return lines and builds the declarations of the detail and
 * statistics reports. A voucher takes two steps: the chosen rows are copied from the return table
 * into the user's work table, then a print request names that same table and the template for the
 * chosen paper. The table name, taken from the session in both steps, is what links them, so the
 * request is made only after a successful fill. The reports are not run here: their declaration
 * carries selects, layouts and boxes for the report frame.
 */
#include "materials/return_reports.h"

#include "common/read_or.h"
#include "common/session.h"
#include "common/work_table.h"
#include "platform/db/db.h"
#include "platform/prompter.h"

namespace materials {

namespace {

enum class Voucher { Filled, NoLines, Failed };

Voucher fillVoucherTable(platform::Db& db, const common::Session& session, const ReturnVoucher& voucher,
                         const QStringList& numbers)
{
    // Without numbers the condition would read IN (), which is not valid SQL, so the work table is
    // not even touched.
    if (numbers.isEmpty())
        return Voucher::NoLines;
    return common::readOr(
        [&] {
            common::WorkTable table(db, session.userTempTable());
            table.createEmptyCopy(voucher.table);
            const common::SqlFragment scope = session.siteScope();
            // Bound values must follow the order of the placeholders: first the numbers inside IN
            // (...), then those of the site scope, whose SQL stands last.
            QVariantList params;
            for (const QString& number : numbers)
                params << number.trimmed();
            params += scope.params;
            const QString where = QStringLiteral(" FROM %1 WHERE 编号 IN (%2) AND")
                                      .arg(voucher.table, platform::placeholders(numbers.size())) +
                                  scope.sql;
            db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2").arg(table.name(), voucher.columns) + where +
                        QStringLiteral(" ORDER BY 行ID"),
                    params);
            // Numbers that match no row within the user's sites copy nothing. That counts as
            // NoLines, not as a failure, and no blank voucher is printed.
            const QVariant count = db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table.name()));
            return count.toInt() == 0 ? Voucher::NoLines : Voucher::Filled;
        },
        Voucher::Failed);
}

} // namespace

bool PrintReturnVoucher(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                        const ReturnVoucher& voucher, const QStringList& numbers, common::PaperChoice paper,
                        const common::ReportOutput& output, const common::PrinterProbe& probe, QWidget* parent)
{
    switch (fillVoucherTable(db, session, voucher, numbers)) {
    case Voucher::Filled:
        break;
    case Voucher::NoLines:
        prompter.tell(kNoReturnPrintData, platform::MessageIcon::None);
        return false;
    case Voucher::Failed:
        common::tellReadFailure(prompter, db, kReturnPrintDataError, platform::MessageIcon::None);
        return false;
    }
    common::PrintRequest request;
    request.workTable = session.userTempTable();
    request.reportFile = common::reportFileFor(voucher.reportBase, paper);
    if (!voucher.userFormula.isEmpty())
        request.formulas.insert(voucher.userFormula, session.personName);
    request.output = output;
    return common::PrintDocumentReport(db, prompter, request, probe, parent);
}

common::ReportDeclaration returnReportDeclaration(const ReturnReportSpec& spec, ReturnReportKind kind,
                                                  const ReturnReportPick& pickMaterial)
{
    const bool detail = kind == ReturnReportKind::Detail;
    common::ReportDeclaration d;
    d.name = detail ? spec.detailName : spec.statisticsName;
    d.title = detail ? spec.detailTitle : spec.statisticsTitle;
    // A copy, so that the statistics report can replace the person message; an empty one keeps the
    // detail's wording.
    common::RequisitionReportBoxes boxes = spec.boxes;
    if (!detail && !spec.statisticsPersonNeedsMessage.isEmpty())
        boxes.personNeedsMessage = spec.statisticsPersonNeedsMessage;
    d.boxes = common::requisitionReportBoxes(boxes);
    // The picker is captured by value because the declaration outlives this call, and with it the
    // reference passed in.
    for (common::ReportBox& box : d.boxes)
        if (box.pickerName == QStringLiteral("CmdLoad") && pickMaterial)
            box.pick = [pickMaterial](QWidget& window, QComboBox&) { pickMaterial(window); };
    d.source.order = QStringLiteral("日期, 行ID");
    d.userFormula = spec.userFormula;
    if (detail) {
        d.source.select = spec.detailSelect;
        d.layouts = {{QStringLiteral("明细"), spec.detailReport, QString()}};
        d.periodFormula = spec.detailPeriodFormula;
    } else {
        d.source.select = spec.statisticsSelect;
        d.layouts = {{QStringLiteral("统计"), spec.statisticsReport, spec.statisticsSummary}};
    }
    d.saysNoRecordOrFailure();
    return d;
}

} // namespace materials
