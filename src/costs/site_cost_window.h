#pragma once

#include "common/names.h"
#include "costs/cost_window.h"

class QComboBox;
class QLineEdit;
class QTableWidget;

namespace common { class Session; }
namespace platform {
class Db;
class Prompter;
}

namespace costs {

// FrmGdcbTj (caption "工地成本统计"): one row per site of a project, the
// sites narrowed by their start and completion dates: the costs by kind,
// their total, advance payments, budget, gross profit, payable and
// receivable. Printed through GdCbMx.
class SiteCostWindow : public CostWindow {
    Q_OBJECT
public:
    SiteCostWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                   QWidget* parent = nullptr, common::PrinterProbe printerProbe = common::systemHasPrinter);

    static inline const QString kName = names::window::kSiteCostStatistics;
    static inline const QString kCaption = QStringLiteral("工地成本统计");
    static inline const QString kChooseProject = QStringLiteral("请选择项目！");
    static inline const QString kChooseMethod = QStringLiteral("请选择材料的统计方式！");
    static inline const QString kNoSites = QStringLiteral("该工程下没有您要查询的工地！");
    static constexpr int kHeaderRows = 2;

private:
    QWidget* buildConditions();
    void buildGrid();
    void onTool(const QString& caption);
    bool readDates(SiteDates& dates);
    void query();
    void appendRow(const QStringList& cells);
    bool print();

    QComboBox* project_ = nullptr;
    QComboBox* method_ = nullptr;
    QLineEdit* dates_[4] = {};   // Txt 1 to 4
    QTableWidget* grid_ = nullptr;
};

} // namespace costs
