#pragma once

#include "common/names.h"
#include "ui/printing.h"
#include "ui/report_frame.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace app { class WindowRegistry; }
namespace common { class Session; }
namespace platform {
class Db;
class Prompter;
}

namespace materials {

// The printouts of the bulk-material returns: the voucher of stored return
// lines, and the detail and statistics reports. Each fills the user's work
// table from 材料退库表 (values bound, the user's sites only) and lays a
// template of the report folder over it.

inline const QString kNoReturnPrintData = QStringLiteral("没有查询的数据系统无法打印！");
inline const QString kReturnPrintDataError = QStringLiteral("打印数据出错！");
inline const QString kReturnVoucherReport = QStringLiteral("tkd");

// The voucher of the stored lines of these numbers, in the order they were
// written, on the chosen paper ("tkd" or its dot-matrix twin). The printed
// lines are what is stored, never what a window shows.
bool PrintReturnVoucher(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                        const QStringList& numbers, common::PaperChoice paper, const common::ReportOutput& output = {},
                        const common::PrinterProbe& probe = common::systemHasPrinter, QWidget* parent = nullptr);

enum class ReturnReportKind { Detail, Statistics };

// 单一选取 beside the material box; empty: the window says it is not available.
using ReturnReportMaterialPick = std::function<void(QWidget& window)>;

// 建材退库明细报表 and 建材退库统计报表.
class BulkReturnReportWindow : public common::ReportFrame {
public:
    BulkReturnReportWindow(ReturnReportKind kind, platform::Db& db, platform::Prompter& prompter,
                           const common::Session& session, ReturnReportMaterialPick pickMaterial = {},
                           QWidget* parent = nullptr, common::PrinterProbe printerProbe = common::systemHasPrinter);

    static inline const QString kDetailName = names::window::kBulkReturnDetailReport;
    static inline const QString kStatisticsName = names::window::kBulkReturnStatisticsReport;

    static common::ReportDeclaration declaration(ReturnReportKind kind,
                                                 const ReturnReportMaterialPick& pickMaterial = {});
};

void registerBulkReturnReportWindows(app::WindowRegistry& registry);

} // namespace materials
