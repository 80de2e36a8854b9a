// The cost chart module (quarrow_cost_chart): built as a library of its own
// and loaded at run time by CostChartPlot. Only Qt is linked here.

#include <QChart>
#include <QChartView>
#include <QList>
#include <QPieSeries>
#include <QPieSlice>
#include <QString>
#include <QStringList>

extern "C" Q_DECL_EXPORT QWidget* quarrow_cost_chart_create(const QString* title, QWidget* parent)
{
    auto* chart = new QChart;
    chart->setTitle(*title);
    return new QChartView(chart, parent);
}

extern "C" Q_DECL_EXPORT void quarrow_cost_chart_draw(QWidget* view, const QString* rowLabel,
                                                      const QStringList* labels, const QList<double>* values)
{
    QChart* chart = static_cast<QChartView*>(view)->chart();
    chart->removeAllSeries();
    auto* series = new QPieSeries;
    series->setName(*rowLabel);
    for (qsizetype i = 0; i < labels->size() && i < values->size(); ++i)
        series->append(labels->at(i), values->at(i));
    chart->addSeries(series);
    // Eight shares side by side leave each label an eighth of the width,
    // cut to "大材支出:0…"; one under the other, each has its whole line.
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->legend()->setVisible(true);
}
