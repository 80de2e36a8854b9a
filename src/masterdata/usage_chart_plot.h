#pragma once

#include "masterdata/usage_chart.h"

#include <QString>

class QWidget;

namespace masterdata {

// The bar chart of 原材料使用直观图 (MSChart1), drawn with Qt Charts. Qt Charts
// and the OpenGL libraries it brings along live in a module of their own
// (usage_chart_view_module.cpp), loaded with the first chart window rather
// than with the program: nothing else uses them, and every library loaded at
// start-up delays the login window.
class UsageChartPlot {
public:
    // Loads the module on the first call; false when it cannot be loaded.
    static bool available();
    // A new chart view titled `title`, or null without the module.
    static QWidget* create(const QString& title, QWidget* parent);
    // One bar set per material over the stages.
    static void draw(QWidget* view, const UsageTable& table);
};

} // namespace masterdata
