#pragma once

#include "common/names.h"
#include "costs/cost_figures.h"
#include "costs/cost_window.h"
#include "costs/scope_boxes.h"

#include <functional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QToolBar;
class QWidget;

namespace common { class Session; }
namespace platform {
class Db;
class Prompter;
}

namespace costs {

// The window the sheet opens other windows through (FrmCbDb, FrmGdcbTj).
using OpenWindow = std::function<void(QWidget& parent, const QString& name)>;

// 收支平衡查询 (caption "工程成本统计"): the cost sheet of a site or of a
// project with all its sites, its budget, gross profit and cost-share chart,
// printed through szph.
class CostSheetWindow : public CostWindow {
    Q_OBJECT
public:
    CostSheetWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                    OpenWindow openWindow, QWidget* parent = nullptr);

    static inline const QString kName = names::window::kCostStatistics;
    static inline const QString kCaption = QStringLiteral("工程成本统计");
    static inline const QString kMustBeNumber = QStringLiteral("必须为数字");
    static inline const QString kPrintFailed = QStringLiteral("报表打印出错，请检查！");
    static inline const QString kNoChart = QStringLiteral("图表组件未能加载。");

    // The labels of the chart as last filled: "大材支出:12.50%", ...
    const QStringList& chartLabels() const { return chartLabels_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildSheet();
    void onTool(const QString& caption);
    void clearAfterSiteChoice();
    void runStatistics();
    void emptyFigures();
    void fillChart(const SheetTexts& texts);
    SheetTexts shownTexts() const;
    bool print();

    OpenWindow openWindow_;
    ScopeBoxes* scope_ = nullptr;
    QComboBox* method_ = nullptr;
    QLineEdit* fields_[15] = {};
    QDateEdit* date_ = nullptr;
    QWidget* chartPanel_ = nullptr;
    QWidget* chartView_ = nullptr;
    QStringList chartLabels_;
};

} // namespace costs
