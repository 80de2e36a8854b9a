#pragma once

#include "common/names.h"
#include "ui/printing.h"
#include "ui/report_frame.h"

#include <QString>
#include <functional>
#include <optional>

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

// The reports over the sundry materials that came in (effective receipts of
// 零星材料入库表) or went out (零星材料出库表): the detail list and the
// totals per material and site. One window each, switched between the two
// tables by its mode buttons; values bound, the user's sites only.

enum class SundryMovementReportKind { Detail, Statistics };

// The dialogs the windows open. The site and material pickers write into
// the window themselves; the supplier and department pickers return the
// chosen name, nothing when closed without one. An empty function: the
// dialog is not in this program, and the window says so.
struct SundryMovementReportLinks {
    std::function<void(QWidget& window)> pickSite;
    std::function<std::optional<QString>(QWidget& window)> pickSupplier;
    std::function<std::optional<QString>(QWidget& window)> pickDepartment;
    std::function<void(QWidget& window)> pickMaterial;
};

// 零星材料出入库明细报表 and 零星材料出入库统计报表.
class SundryMovementReportWindow : public common::ReportFrame {
public:
    SundryMovementReportWindow(SundryMovementReportKind kind, platform::Db& db, platform::Prompter& prompter,
                               const common::Session& session, SundryMovementReportLinks links = {},
                               QWidget* parent = nullptr, common::PrinterProbe printerProbe = common::systemHasPrinter);

    static inline const QString kDetailName = names::window::kSundryMovementDetailReport;
    static inline const QString kStatisticsName = names::window::kSundryMovementStatisticsReport;
    static inline const QString kNothingFoundMessage = kNoRecordMessage;
    static inline const QString kFailedMessage = kBuildFailedMessage;

    static common::ReportDeclaration declaration(SundryMovementReportKind kind,
                                                 const SundryMovementReportLinks& links = {});
};

void registerSundryMovementReportWindows(app::WindowRegistry& registry);

} // namespace materials
