#pragma once

#include "common/names.h"
#include "materials/return_reports.h"

namespace app { class WindowRegistry; }

namespace materials {

// The printouts of the bulk-material returns (材料退库表): the voucher "tkd"
// and the detail and statistics reports.

const ReturnVoucher& bulkReturnVoucher();

// 建材退库明细报表 and 建材退库统计报表.
class BulkReturnReportWindow : public common::ReportFrame {
public:
    BulkReturnReportWindow(ReturnReportKind kind, platform::Db& db, platform::Prompter& prompter,
                           const common::Session& session, ReturnReportPick pickMaterial = {},
                           QWidget* parent = nullptr, common::PrinterProbe printerProbe = common::systemHasPrinter);

    static inline const QString kDetailName = names::window::kBulkReturnDetailReport;
    static inline const QString kStatisticsName = names::window::kBulkReturnStatisticsReport;

    static common::ReportDeclaration declaration(ReturnReportKind kind,
                                                 const ReturnReportPick& pickMaterial = {});
};

void registerBulkReturnReportWindows(app::WindowRegistry& registry);

} // namespace materials
