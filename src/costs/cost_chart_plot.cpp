#include "costs/cost_chart_plot.h"

#include "platform/late_library.h"

#include <QCoreApplication>
#include <QWidget>

namespace costs {

namespace {

using Create = QWidget* (*)(const QString* title, QWidget* parent);
using Draw = void (*)(QWidget* view, const QString* rowLabel, const QStringList* labels, const QList<double>* values);

// Beside the program, as an installation lays it out; else where this build
// put it (the tests run from a folder of their own).
void* chartFunction(const char* name)
{
    static const QByteArray installed =
        (QCoreApplication::applicationDirPath() + QStringLiteral("/quarrow_cost_chart")).toLocal8Bit();
    return platform::lateSymbol(installed.constData(), QUARROW_COST_CHART_MODULE, name);
}

Create createFunction()
{
    return reinterpret_cast<Create>(chartFunction("quarrow_cost_chart_create"));
}

Draw drawFunction()
{
    return reinterpret_cast<Draw>(chartFunction("quarrow_cost_chart_draw"));
}

} // namespace

bool CostChartPlot::available()
{
    return createFunction() && drawFunction();
}

QWidget* CostChartPlot::create(const QString& title, QWidget* parent)
{
    return available() ? createFunction()(&title, parent) : nullptr;
}

void CostChartPlot::draw(QWidget* view, const QString& rowLabel, const QStringList& labels, const QList<double>& values)
{
    if (view && available())
        drawFunction()(view, &rowLabel, &labels, &values);
}

} // namespace costs
