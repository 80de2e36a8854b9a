#pragma once

#include "common/names.h"
#include "masterdata/usage_chart.h"

#include <QDialog>

class QComboBox;
class QListWidget;
class QRadioButton;
class QTableWidget;

namespace common {
class Session;
}
namespace platform {
class Db;
class Prompter;
}

namespace masterdata {

// 原材料使用直观图: the usage of the chosen materials at the chosen stages of
// a site, as a table (MSH) and as a bar chart (MSChart1).
class UsageChartWindow : public QDialog {
    Q_OBJECT
public:
    UsageChartWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                     QWidget* parent = nullptr);
    ~UsageChartWindow() override;

    static inline const QString kName = names::window::kUsageChart;
    static inline const QString kChooseStage = QStringLiteral("请选择进度！");
    static inline const QString kBuildFailed = QStringLiteral("统计材料使用量出错，请稍后再试！");
    // In the chart's place when the chart module cannot be loaded.
    static inline const QString kNoChart = QStringLiteral("图表组件未能加载，只显示对照表。");

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fillSites();
    void fillStages();
    void fillMaterials(int option);
    void build();
    void showTable(const UsageTable& table);
    void drawChart(const UsageTable& table);
    QString category() const;

    platform::Db& db_;
    platform::Prompter& prompter_;
    UsageChart chart_;
    QComboBox* site_ = nullptr;
    QString stagesSite_;   // the site whose stages the list shows
    QListWidget* stages_ = nullptr;
    QListWidget* materials_ = nullptr;
    QRadioButton* options_[3] = {};
    QTableWidget* grid_ = nullptr;
    QWidget* chartView_ = nullptr;
};

} // namespace masterdata
