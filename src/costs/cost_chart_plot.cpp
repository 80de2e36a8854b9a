#include "costs/cost_chart_plot.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QWidget>

namespace costs {

namespace {

using Create = QWidget* (*)(const QString* title, QWidget* parent);
using Draw = void (*)(QWidget* view, const QString* rowLabel, const QStringList* labels, const QList<double>* values);

struct ChartModule {
    Create create = nullptr;
    Draw draw = nullptr;
};

// Beside the program, as an installation lays it out; else where this build
// put it (the tests run from a folder of their own).
ChartModule loadChartModule()
{
    const QStringList places{QCoreApplication::applicationDirPath() + QStringLiteral("/quarrow_cost_chart"),
                             QStringLiteral(QUARROW_COST_CHART_MODULE)};
    for (const QString& place : places) {
        QLibrary library(place);
        if (!library.load())
            continue;
        ChartModule module{reinterpret_cast<Create>(library.resolve("quarrow_cost_chart_create")),
                           reinterpret_cast<Draw>(library.resolve("quarrow_cost_chart_draw"))};
        if (module.create && module.draw)
            return module;
    }
    return {};
}

const ChartModule& chartModule()
{
    static const ChartModule module = loadChartModule();
    return module;
}

} // namespace

bool CostChartPlot::available()
{
    return chartModule().create != nullptr;
}

QWidget* CostChartPlot::create(const QString& title, QWidget* parent)
{
    return available() ? chartModule().create(&title, parent) : nullptr;
}

void CostChartPlot::draw(QWidget* view, const QString& rowLabel, const QStringList& labels, const QList<double>& values)
{
    if (view && available())
        chartModule().draw(view, &rowLabel, &labels, &values);
}

} // namespace costs
