// The report screens over a month and over a year on the large shop, as the
// user runs them: the screen's button until its rows are painted with their
// footer ("real"), the time to the first screenful painted
// ("first_screenful_ms"), and the statements the screen sent, bare. The
// periods: last whole month; the 13 months up to today; the year up to
// today; the whole shop.
#include "bench/report_bench.h"
#include "bench/shop.h"

#include "platform/data/data_grid.h"
#include "platform/ib/ib.h"
#include "reports/product_sales_report.h"
#include "reports/profitability.h"
#include "reports/stock_reports.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QEvent>

#include <functional>

namespace bench {

namespace {

// The time from start() to the first paint of the grid while its dataset
// holds rows (the list is closed at the start of each run, so those are the
// new list's).
class FirstRowsPainted : public QObject {
public:
    FirstRowsPainted(data::DataGrid* grid, ib::Query* rows) : m_grid(grid), m_rows(rows) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~FirstRowsPainted() override { QCoreApplication::instance()->removeEventFilter(this); }
    void start() {
        m_ms = -1;
        m_timer.start();
    }
    double ms() const { return m_ms; }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (m_ms < 0 && e->type() == QEvent::Paint && o->isWidgetType() && m_rows->active() &&
            m_rows->recordCount() > 0 && (o == m_grid || m_grid->isAncestorOf(static_cast<QWidget*>(o))))
            m_ms = double(m_timer.nsecsElapsed()) / 1e6;
        return false;
    }

private:
    data::DataGrid* m_grid;
    ib::Query* m_rows;
    QElapsedTimer m_timer;
    double m_ms = -1;
};

QDate lastMonthStart() {
    const QDate t = QDate::currentDate().addMonths(-1);
    return QDate(t.year(), t.month(), 1);
}

struct Period {
    QDate from, to;
};
Period lastMonth() {
    const QDate f = lastMonthStart();
    return {f, f.addMonths(1).addDays(-1)};
}
Period thirteenMonths() {
    const QDate t = QDate::currentDate();
    return {t.addMonths(-13).addDays(1), t};
}
Period lastYear() {
    const QDate t = QDate::currentDate();
    return {t.addYears(-1).addDays(1), t};
}
Period wholeShop() {
    return {QDate(2000, 1, 1), QDate::currentDate()};
}

template <class Screen>
void reportBench(benchmark::State& state, Screen*& global, const Period& period, ib::Query* Screen::*rows,
                 data::DataGrid* Screen::*grid, const std::function<bool(Screen&)>& run) {
    Shop& shop = Shop::get();
    global = new Screen;
    Screen& screen = *global;
    screen.resize(1366, 700);
    screen.show();
    screen.mc1->setDate(period.from);
    screen.mc2->setDate(period.to);
    QCoreApplication::processEvents();
    FirstRowsPainted paint(screen.*grid, screen.*rows);
    Paired pair;
    std::vector<double> first;
    int rowsRead = 0, statements = 0;
    for (auto _ : state) {
        shop.trace().start();
        pair.real([&] {
            paint.start();
            if (!run(screen)) state.SkipWithError("the report failed");
            QCoreApplication::processEvents();
        });
        shop.trace().stop();
        if (paint.ms() >= 0) first.push_back(paint.ms());
        rowsRead = (screen.*rows)->recordCount();
        statements = shop.trace().statements();
        const auto events = shop.trace().events();
        pair.bare([&] { Shop::get().bareReplayer().run(events); });
        pair.next(state);
    }
    delete global;
    global = nullptr;
    pair.report(state);
    state.counters["first_screenful_ms"] = Paired::median(first);
    state.counters["rows_read"] = rowsRead;
    state.counters["statements"] = statements;
    state.counters["days"] = double(period.from.daysTo(period.to) + 1);
}

} // namespace

void BM_SalesReportMonth(benchmark::State& state) {
    reportBench<TForm33>(state, Form33, lastMonth(), &TForm33::ib1, &TForm33::cxGrid1,
                         [](TForm33& f) { return f.prepare(); });
}
void BM_SalesReport13Months(benchmark::State& state) {
    reportBench<TForm33>(state, Form33, thirteenMonths(), &TForm33::ib1, &TForm33::cxGrid1,
                         [](TForm33& f) { return f.prepare(); });
}
void BM_StockEntriesMonth(benchmark::State& state) {
    reportBench<TForm47>(state, Form47, lastMonth(), &TForm47::ib1, &TForm47::cxGrid1,
                         [](TForm47& f) { return f.hazirla(); });
}
void BM_StockEntries13Months(benchmark::State& state) {
    reportBench<TForm47>(state, Form47, thirteenMonths(), &TForm47::ib1, &TForm47::cxGrid1,
                         [](TForm47& f) { return f.hazirla(); });
}
void BM_ProfitabilityYear(benchmark::State& state) {
    reportBench<TForm5>(state, Form5, lastYear(), &TForm5::ib1, &TForm5::cxGrid1,
                        [](TForm5& f) { return f.hazirla(); });
}
void BM_ProfitabilityWholeShop(benchmark::State& state) {
    reportBench<TForm5>(state, Form5, wholeShop(), &TForm5::ib1, &TForm5::cxGrid1,
                        [](TForm5& f) { return f.hazirla(); });
}

} // namespace bench
