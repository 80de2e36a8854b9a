#pragma once

#include "common/names.h"
#include "materials/return_reports.h"

namespace app { class WindowRegistry; }

namespace materials {

// The printouts of the sundry-material returns (零星材料退库表): the voucher
// "Lxtk" and the detail and statistics reports.

const ReturnVoucher& sundryReturnVoucher();

// 零星材料退库明细报表 and 零星材料退库统计报表; the "…" beside 品名 picks one
// sundry stock row of the user's stores into 品名 and 规格.
class SundryReturnReportWindow : public common::ReportFrame {
public:
    SundryReturnReportWindow(ReturnReportKind kind, platform::Db& db, platform::Prompter& prompter,
                             const common::Session& session, ReturnReportPick pickMaterial = {},
                             QWidget* parent = nullptr, common::PrinterProbe printerProbe = common::systemHasPrinter);

    static inline const QString kDetailName = names::window::kSundryReturnDetailReport;
    static inline const QString kStatisticsName = names::window::kSundryReturnStatisticsReport;

    static common::ReportDeclaration declaration(ReturnReportKind kind, const ReturnReportPick& pickMaterial = {});
};

void registerSundryReturnReportWindows(app::WindowRegistry& registry);

} // namespace materials
