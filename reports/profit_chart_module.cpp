// kavrun_profit_chart: the profitability pie drawn with Qt Charts, built as a
// module the program opens at first use (reports/profit_chart.h).
#include "reports/profit_chart.h"

#include <QChart>
#include <QChartView>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>

#include <type_traits>

extern "C" {

Q_DECL_EXPORT QChartView* kv_profit_chart_create(QWidget* parent, const QString& objectName, const QString& title) {
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->legend()->setAlignment(Qt::AlignRight);
    auto* view = new QChartView(chart, parent);
    view->setObjectName(objectName);
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

Q_DECL_EXPORT QWidget* kv_profit_chart_widget(QChartView* view) {
    return view;
}

Q_DECL_EXPORT void kv_profit_chart_show_pie(QChartView* view, const QList<reports::chart::PieSlice>& slices) {
    QChart* chart = view->chart();
    chart->removeAllSeries();
    auto* series = new QPieSeries;
    for (const auto& s : slices) {
        QPieSlice* slice = series->append(s.label, s.value);
        slice->setLabelVisible(false);
    }
    chart->addSeries(series);
}

} // extern "C"

// The table's types and the module's functions must agree.
static_assert(std::is_same_v<decltype(reports::chart::Api::create), decltype(&kv_profit_chart_create)>);
static_assert(std::is_same_v<decltype(reports::chart::Api::widget), decltype(&kv_profit_chart_widget)>);
static_assert(std::is_same_v<decltype(reports::chart::Api::showPie), decltype(&kv_profit_chart_show_pie)>);
