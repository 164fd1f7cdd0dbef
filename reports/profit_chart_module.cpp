// kavrun_profit_chart: the profitability pie drawn with Qt Charts, built as a
// module the program opens at first use (reports/profit_chart.h).
//
// The legend is a list of its own beside the pie, not the chart's: the
// chart's legend shares the chart's width with the pie and cuts a label
// ("KIRTASİYE 189,9 TL %...") once it is longer than its share, where this
// list is as wide as its longest label and the pie takes what is left.
#include "reports/profit_chart.h"

#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPieSeries>
#include <QPieSlice>

#include <type_traits>

namespace {

QLabel* legendOf(QChartView* view) {
    QWidget* box = view->parentWidget();
    return box ? box->findChild<QLabel*>(view->objectName() + QStringLiteral("Legend")) : nullptr;
}

} // namespace

extern "C" {

Q_DECL_EXPORT QChartView* kv_profit_chart_create(QWidget* parent, const QString& objectName, const QString& title) {
    auto* box = new QWidget(parent);
    box->setObjectName(objectName + QStringLiteral("Box"));
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->legend()->hide();
    auto* view = new QChartView(chart, box);
    view->setObjectName(objectName);
    view->setRenderHint(QPainter::Antialiasing);
    layout->addWidget(view, 1);
    auto* legend = new QLabel(box);
    legend->setObjectName(objectName + QStringLiteral("Legend"));
    legend->setTextFormat(Qt::RichText);
    legend->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    legend->setWordWrap(false);
    legend->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    legend->setMinimumWidth(0);
    // On the chart's white, as the chart's own legend was.
    legend->setAutoFillBackground(true);
    QPalette white = legend->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    legend->setPalette(white);
    legend->setContentsMargins(8, 8, 12, 8);
    layout->addWidget(legend);
    return view;
}

Q_DECL_EXPORT QWidget* kv_profit_chart_widget(QChartView* view) {
    return view->parentWidget() ? view->parentWidget() : view;
}

Q_DECL_EXPORT void kv_profit_chart_show_pie(QChartView* view, const QList<reports::chart::PieSlice>& slices) {
    QChart* chart = view->chart();
    chart->removeAllSeries();
    auto* series = new QPieSeries;
    for (const auto& s : slices) {
        QPieSlice* slice = series->append(s.label, s.value);
        slice->setLabelVisible(false);
    }
    chart->addSeries(series); // the theme gives the slices their colours
    QLabel* legend = legendOf(view);
    if (!legend) return;
    QString rows;
    for (QPieSlice* slice : series->slices())
        rows += QStringLiteral("<tr><td><span style=\"color:%1; font-size:large;\">&#9632;</span></td>"
                               "<td style=\"white-space:pre;\">%2</td></tr>")
                    .arg(slice->color().name(), slice->label().toHtmlEscaped());
    legend->setText(QStringLiteral("<table cellspacing=\"4\">%1</table>").arg(rows));
    legend->updateGeometry();
}

} // extern "C"

// The table's types and the module's functions must agree.
static_assert(std::is_same_v<decltype(reports::chart::Api::create), decltype(&kv_profit_chart_create)>);
static_assert(std::is_same_v<decltype(reports::chart::Api::widget), decltype(&kv_profit_chart_widget)>);
static_assert(std::is_same_v<decltype(reports::chart::Api::showPie), decltype(&kv_profit_chart_show_pie)>);
