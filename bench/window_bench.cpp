// Opening the shop's windows on the large shop: the till, the product card,
// purchases, wholesale, the account card and every report, each through its
// entry of the main window (menu item or toolbar button, the report password
// answered) until the window's first screenful is painted.
//
// Each window is measured in a process of its own (the program as a shop PC
// starts it: main window shown, ADMIN logged in), opened and closed
// kWindowOpens times; the first open of a process pays for what the program
// loads once (fonts, styles, prepared statements) and is reported apart.
#include "bench/window_bench.h"
#include "bench/shop.h"

#include "app/screens.h"
#include "backoffice/account_card.h"
#include "backoffice/product_card.h"
#include "backoffice/purchases.h"
#include "reports/cash_reconciliation.h"
#include "reports/cash_report.h"
#include "reports/discount_report.h"
#include "reports/product_report.h"
#include "reports/product_sales_report.h"
#include "reports/profitability.h"
#include "reports/receipted_sales_report.h"
#include "reports/returns_report.h"
#include "reports/shortage_list.h"
#include "reports/stock_reports.h"
#include "reports/stock_status.h"
#include "sales/retail_till.h"
#include "sales/wholesale.h"
#include "shell/mainform.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>

#include <cstdio>
#include <functional>

namespace bench {

namespace {

constexpr int kWindowOpens = 6;

struct WindowCase {
    const char* name;  // the benchmark's name
    const char* entry; // the main window's entry
    bool reportPassword;
    std::function<QWidget*()> window;
};

template <class T> std::function<QWidget*()> global(T*& g) {
    T** slot = &g;
    return [slot]() -> QWidget* { return *slot; };
}

const QList<WindowCase>& windowCases() {
    static const QList<WindowCase> cases = {
        {"till", "btnPerakende", false, global(Form12)},
        {"product_card", "btnUrunler", false, global(Form8)},
        {"purchases", "Alislar1", false, global(Form9)},
        {"wholesale", "btnToptan", false, global(Form13)},
        {"account_card", "CariKart1", false, global(Form15)},
        {"shortage_list", "UrunListesiEksik1", false, global(Form24)},
        {"discount_report", "IskontoRaporu1", true, global(Form29)},
        {"removed_lines_report", "SatisSilmeRaporu1", true, global(Form46)},
        {"returns_report", "SatisIadeRaporu1", true, global(Form22)},
        {"stock_status", "StokRaporu1", true, global(Form14)},
        {"stock_entry_report", "StokGirisRaporu1", true, global(Form47)},
        {"receipted_sales_report", "POSDetayRaporu1", true, global(possat)},
        {"cash_report", "Kasa1", true, global(Form19)},
        {"profitability", "KarRaporu1", true, global(Form5)},
        {"sales_report", "SatisRaporu1", true, global(Form33)},
        {"cash_reconciliation", "KasiyerRaporu1", true, global(Form45)},
        {"product_sales_report", "UrunSatisRaporu1", true, global(Form42)},
    };
    return cases;
}

// Notes when a widget of the watched window has been painted.
class PaintWatch : public QObject {
public:
    QPointer<QWidget> window;
    bool painted = false;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint && window && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            if (w == window || window->isAncestorOf(w)) painted = true;
        }
        return false;
    }
};

void closeWindow(const WindowCase& c) {
    for (int i = 0; i < 3; ++i) {
        QPointer<QWidget> w = c.window();
        if (!w) return;
        w->close();
        QCoreApplication::processEvents();
        if (c.window() == w) delete w.data(); // screens that only hide or release later
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// One open through the entry, in milliseconds until the first paint of the
// window has been done; -1 when the window did not open.
double openOnce(const WindowCase& c, PaintWatch& watch) {
    Shop& shop = Shop::get();
    if (c.reportPassword) shop.env().dialogs.expectPassword(QString::number(Form3->raporsifre));
    QAction* action = Form3->entryAction(QString::fromLatin1(c.entry));
    watch.painted = false;
    watch.window = nullptr;
    QElapsedTimer t;
    t.start();
    if (action && action->isVisible())
        action->trigger();
    else
        Form3->openEntry(QString::fromLatin1(c.entry));
    watch.window = c.window();
    if (!watch.window) return -1;
    // A window that painted inside its own opening (a progress step) has
    // shown something, but not its screenful yet: wait for the next paint.
    watch.painted = false;
    watch.window->update();
    while (!watch.painted && t.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int windowChild(const QString& name) {
    Shop& shop = Shop::get();
    const WindowCase* found = nullptr;
    for (const WindowCase& c : windowCases())
        if (QString::fromLatin1(c.name) == name) found = &c;
    if (!found) return 2;
    app::registerScreens();
    Form3->resize(1366, 768);
    Form3->show();
    QCoreApplication::processEvents();
    PaintWatch watch;
    qApp->installEventFilter(&watch);
    std::vector<double> times;
    for (int i = 0; i < kWindowOpens; ++i) {
        const double ms = openOnce(*found, watch);
        if (ms < 0) {
            for (const QString& t : shop.env().dialogs.texts())
                std::fprintf(stderr, "bench: dialog: %s\n", qPrintable(t));
            return 3;
        }
        times.push_back(ms);
        closeWindow(*found);
    }
    qApp->removeEventFilter(&watch);
    const double first = times.front();
    const std::vector<double> again(times.begin() + 1, times.end());
    double worst = 0;
    for (double v : again)
        worst = qMax(worst, v);
    std::printf("window first_ms=%.3f median_ms=%.3f max_ms=%.3f\n", first, Paired::median(again), worst);
    return 0;
}

namespace {

void windowOpen(benchmark::State& state, const char* name) {
    std::vector<double> first, median, worst;
    for (auto _ : state) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KAVRUN_BENCH_CHILD"), QStringLiteral("window"));
        env.insert(QStringLiteral("KAVRUN_BENCH_WINDOW"), QString::fromLatin1(name));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QCoreApplication::applicationFilePath(), {});
        p.waitForFinished(-1);
        const QString out = QString::fromLatin1(p.readAllStandardOutput());
        const auto m =
            QRegularExpression(QStringLiteral("first_ms=([0-9.]+) median_ms=([0-9.]+) max_ms=([0-9.]+)")).match(out);
        if (!m.hasMatch()) {
            state.SkipWithError("the window process gave no figures");
            break;
        }
        first.push_back(m.captured(1).toDouble());
        median.push_back(m.captured(2).toDouble());
        worst.push_back(m.captured(3).toDouble());
        state.SetIterationTime(median.back() / 1000);
    }
    state.counters["first_ms"] = Paired::median(first);
    state.counters["open_ms"] = Paired::median(median);
    state.counters["max_ms"] = Paired::median(worst);
}

} // namespace

void registerWindowBenchmarks(int iterations) {
    for (const WindowCase& c : windowCases()) {
        const char* name = c.name;
        benchmark::RegisterBenchmark((std::string("windows/") + name).c_str(),
                                     [name](benchmark::State& s) { windowOpen(s, name); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(iterations);
    }
}

} // namespace bench
