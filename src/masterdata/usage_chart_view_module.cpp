// The chart module (quarrow_usage_chart): built as a library of its own and
// loaded at run time by UsageChartPlot. Only Qt is linked here, nothing of the
// program; the usage table comes as a pointer to a plain structure.

#include "masterdata/usage_chart_module_api.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QValueAxis>
#include <algorithm>

extern "C" Q_DECL_EXPORT QWidget* quarrow_usage_chart_create(const QString* title, QWidget* parent)
{
    auto* chart = new QChart;
    chart->setTitle(*title);
    return new QChartView(chart, parent);
}

extern "C" Q_DECL_EXPORT void quarrow_usage_chart_draw(QWidget* view, const masterdata::UsageTable* table)
{
    QChart* chart = static_cast<QChartView*>(view)->chart();
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes())
        chart->removeAxis(axis);
    auto* series = new QBarSeries;
    for (int m = 0; m < table->materials.size(); ++m) {
        auto* set = new QBarSet(table->materials[m]);
        for (const std::vector<qint64>& stage : table->values)
            *set << double(stage[size_t(m)]);
        series->append(set);
    }
    chart->addSeries(series);
    auto* stages = new QBarCategoryAxis;
    stages->append(table->stages);
    stages->setTitleText(QStringLiteral("工程进度"));
    auto* quantities = new QValueAxis;
    quantities->setTitleText(QStringLiteral("用料量（吨或车）"));
    // Round steps from nought to above the largest use.
    qint64 most = 0;
    for (const std::vector<qint64>& stage : table->values)
        for (qint64 value : stage)
            most = std::max(most, value);
    quantities->setRange(0, double(std::max<qint64>(most, 1)));
    quantities->applyNiceNumbers();
    quantities->setLabelFormat(QStringLiteral("%g"));
    chart->addAxis(stages, Qt::AlignBottom);
    chart->addAxis(quantities, Qt::AlignLeft);
    series->attachAxis(stages);
    series->attachAxis(quantities);
    chart->legend()->setVisible(true);
}
