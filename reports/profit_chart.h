// The pie of the profitability chart (TForm43's Chart1) lives in a module of
// its own, kavrun_profit_chart, the only part of the program linked with Qt
// Charts (and the OpenGL libraries it brings): the program's start no longer
// loads and relocates them, and the module is opened the first time a chart
// screen is built. These are the module's entry points; the chart screen
// reaches them through a table filled when the module is opened
// (reports::chart::module()) and only ever holds the view by pointer.
#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

class QChartView;
class QWidget;

namespace reports::chart {

struct PieSlice {
    QString label;
    double value = 0;
};

// The module's functions, resolved by name.
struct Api {
    // A chart view named objectName, with the title over the chart, in a box
    // under parent that holds the legend on its right (a list as wide as its
    // longest label, objectName + "Legend").
    QChartView* (*create)(QWidget* parent, const QString& objectName, const QString& title) = nullptr;
    // The view's box (the view and its legend), to be laid out.
    QWidget* (*widget)(QChartView* view) = nullptr;
    // Replaces the chart's series with one pie of these slices, their labels
    // shown whole in the legend, each beside its slice's colour.
    void (*showPie)(QChartView* view, const QList<PieSlice>& slices) = nullptr;
};

// The module's file name without its suffix and folder.
inline constexpr const char* kModuleName = "kavrun_profit_chart";

// The table, or nullptr when the module can not be opened or lacks one of its
// functions (written to the program's log once). Looked for beside the
// executable. Opened once; it stays open until the program ends.
const Api* module();

// Tests: look for the module in folder instead (an empty folder: beside the
// executable again); the next module() call opens it anew.
void setModuleFolderForTest(const QString& folder);

} // namespace reports::chart

#define KV_PROFIT_CHART_CREATE "kv_profit_chart_create"
#define KV_PROFIT_CHART_WIDGET "kv_profit_chart_widget"
#define KV_PROFIT_CHART_SHOW_PIE "kv_profit_chart_show_pie"
