#pragma once

#include "common/names.h"
#include "ui/printing.h"
#include "ui/report_frame.h"

#include <QString>
#include <functional>

namespace app {
class WindowRegistry;
}
namespace common {
class Session;
}
namespace platform {
class Db;
class Prompter;
}

namespace materials {

// The reports of the bulk-material issues: the detail and statistics
// reports over the issue lines (the voucher is the register's, in
// issue_window.h). Each fills the user's work table from 材料出库表 (values
// bound, the user's sites only) and lays a template of the report folder
// over it.

enum class IssueReportKind { Detail, Statistics };

// 单一选取 beside the material box; empty: the window says it is not available.
using IssueReportMaterialPick = std::function<void(QWidget& window)>;

// 建材出库明细报表 and 建材出库统计报表: the conditions, 确定 to build the
// table and preview the report, 退出.
class BulkIssueReportWindow : public common::ReportFrame {
public:
    BulkIssueReportWindow(IssueReportKind kind, platform::Db& db, platform::Prompter& prompter,
                          const common::Session& session, IssueReportMaterialPick pickMaterial = {},
                          QWidget* parent = nullptr, common::PrinterProbe printerProbe = common::systemHasPrinter);

    static inline const QString kDetailName = names::window::kBulkIssueDetailReport;
    static inline const QString kStatisticsName = names::window::kBulkIssueStatisticsReport;

    static common::ReportDeclaration declaration(IssueReportKind kind, const IssueReportMaterialPick& pickMaterial = {});
};

// Registers both report windows by their names.
void registerBulkIssueReportWindows(app::WindowRegistry& registry);

} // namespace materials
