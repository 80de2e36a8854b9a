#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace costs {

// The cost-share chart of 收支平衡查询 (MSChart1), a pie drawn with Qt
// Charts. Qt Charts lives in a module of its own (cost_chart_view_module.cpp)
// loaded with the first chart, not with the program.
class CostChartPlot {
public:
    // Loads the module on the first call; false when it cannot be loaded.
    static bool available();
    // A new chart view titled `title`, or null without the module.
    static QWidget* create(const QString& title, QWidget* parent);
    // One slice per label, sized by its value, with the legend shown.
    static void draw(QWidget* view, const QString& rowLabel, const QStringList& labels, const QList<double>& values);
};

} // namespace costs
