/*
 * Loads the chart library at run time and forwards calls to its two C functions. The outcome of
 * the first attempt, failure included, is kept for the whole run. create and draw both ask
 * available() first, so without the library callers get null or no drawing.
 */
#include "masterdata/usage_chart_plot.h"
#include "masterdata/usage_chart_module_api.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QWidget>

namespace masterdata {

namespace {

struct ChartModule {
    QuarrowUsageChartCreate create = nullptr;
    QuarrowUsageChartDraw draw = nullptr;
};

// Beside the program, as an installation lays it out; else where this build
// put it (the tests run from a folder of their own).
ChartModule loadChartModule()
{
    const QStringList places{QCoreApplication::applicationDirPath() + QStringLiteral("/quarrow_usage_chart"),
                             QStringLiteral(QUARROW_USAGE_CHART_MODULE)};
    for (const QString& place : places) {
        QLibrary library(place);
        // QLibrary's destructor does not unload, so the resolved pointers outlive this local
        // object.
        if (!library.load())
            continue;
        ChartModule module{reinterpret_cast<QuarrowUsageChartCreate>(library.resolve(kUsageChartCreate)),
                           reinterpret_cast<QuarrowUsageChartDraw>(library.resolve(kUsageChartDraw))};
        // A library lacking either function is passed over, which is why available() can test
        // create alone and draw still has its pointer.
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

bool UsageChartPlot::available()
{
    return chartModule().create != nullptr;
}

QWidget* UsageChartPlot::create(const QString& title, QWidget* parent)
{
    return available() ? chartModule().create(&title, parent) : nullptr;
}

void UsageChartPlot::draw(QWidget* view, const UsageTable& table)
{
    if (view && available())
        chartModule().draw(view, &table);
}

} // namespace masterdata
