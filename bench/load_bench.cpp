// Three tills ringing sales on one server while the back office runs its
// reports: four processes of the program on the large shop, started
// together. Each till (users KASA1, KASA2, AYSE, the device link off) rings
// kLoadSales sales of 20 scans and completes each in cash; every scan (until
// the line is on the sale) and every completion is timed, and the till
// reports its own p50 and p99. The back office (ADMIN) runs the month's cash
// report, the product-sales report, the stock status list and the sales-per-
// product report in turn until the tills are done.
#include "bench/load_bench.h"
#include "bench/shop.h"

#include "reports/cash_report.h"
#include "reports/product_sales_report.h"
#include "reports/stock_status.h"
#include "sales/retail_till.h"
#include "shell/mainform.h"
#include "platform/ib/ib_watch.h"
#include "tests/fixtures/test_seams.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>

namespace bench {

namespace {

// The number of sales each till rings. A positive KAVRUN_BENCH_LOAD_SALES wins; otherwise a quick
// run gets 3 and a full run gets 30.
int loadSales() {
    const int n = qEnvironmentVariableIntValue("KAVRUN_BENCH_LOAD_SALES");
    if (n > 0) return n;
    return qEnvironmentVariableIntValue("KAVRUN_BENCH_QUICK") > 0 ? 3 : 30;
}

// The vector comes by value, so sorting it leaves the caller's order alone. The result is
// interpolated linearly between the two nearest ranks. With 5 values and p = 99: rank = 0.99 * 4 =
// 3.96, lo = 3, hi = 4, and the result is v[3] + 0.96 * (v[4] - v[3]). An empty vector gives 0.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const double rank = p / 100.0 * double(v.size() - 1);
    const size_t lo = size_t(rank);
    const size_t hi = qMin(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (rank - double(lo));
}

// The go the starting process gives once every process is ready: a file.
void waitFor(const QString& file) {
    // Polls every 2 ms with no time limit, so a process waits here until the starting process
    // creates the file.
    while (!QFile::exists(file))
        QThread::msleep(2);
}

// The first day of the month before today. addMonths also takes January back to December of the
// year before.
QDate lastMonthStart() {
    const QDate t = QDate::currentDate().addMonths(-1);
    return QDate(t.year(), t.month(), 1);
}

// CPU time in milliseconds used by all threads of this process, which sets work done in the
// program apart from time spent waiting on the server.
double processCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// With KAVRUN_BENCH_LOAD_TRACE=MS, a completion that takes MS or more is
// written to stderr with the process's own CPU time over it and the longest
// waits between what it sent: the time from a statement (or a commit) being
// sent to the next one is that statement's server time plus the program's
// work before the next.
class CompletionTrace : public ib::Watcher {
public:
    explicit CompletionTrace(double threshold) : m_threshold(threshold) {}
    // Only the first 70 characters of the whitespace-collapsed SQL are kept, enough to tell
    // statements apart in the printed gaps.
    void executed(ib::Database*, const void*, const QString& sql, const std::vector<QVariant>&) override {
        note(sql.simplified().left(70));
    }
    // Fetched rows are not events, so their fetching falls inside the gap after the statement that
    // produced them.
    void fetched(ib::Database*, const void*, const QVariantList&) override {}
    void ended(ib::Database*, ib::Transaction::EndAction how) override {
        note(how == ib::Transaction::EndAction::Rollback ? QStringLiteral("<rollback>") : QStringLiteral("<commit>"));
    }
    // Clears the events left from earlier work and restarts both the wall clock and the CPU
    // baseline, so only what the completion sends is reported.
    void start() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.clear();
        m_clock.start();
        m_cpu = processCpuMs();
    }
    // Wall and CPU time are read before the lock and the threshold test, so the lock's wait is not
    // counted. A completion under the threshold prints nothing, and its events stay until the next
    // start().
    void finish(int till, int sale) {
        const double wall = double(m_clock.nsecsElapsed()) / 1e6;
        const double cpu = processCpuMs() - m_cpu;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (wall < m_threshold) return;
        // The end marker closes the last gap, the time from the final statement or commit to the
        // completion's return.
        m_events.push_back({m_clock.nsecsElapsed(), QStringLiteral("<end>")});
        struct Gap {
            double ms;
            QString after;
        };
        std::vector<Gap> gaps;
        // Gap i runs from event i to event i + 1 and is labelled with event i. For events at 1 ms
        // (an insert), 9 ms (a commit) and 10 ms (the end), the gaps are 8 ms after the insert and
        // 1 ms after the commit.
        for (size_t i = 0; i + 1 < m_events.size(); ++i)
            gaps.push_back({double(m_events[i + 1].first - m_events[i].first) / 1e6, m_events[i].second});
        std::sort(gaps.begin(), gaps.end(), [](const Gap& a, const Gap& b) { return a.ms > b.ms; });
        // sent excludes the end marker; first_ms is the time from start() to the first statement
        // sent.
        std::fprintf(stderr, "load-trace till=%d sale=%d wall_ms=%.1f cpu_ms=%.1f sent=%d first_ms=%.1f\n", till,
                     sale, wall, cpu, int(m_events.size()) - 1,
                     m_events.empty() ? 0.0 : double(m_events.front().first) / 1e6);
        for (size_t i = 0; i < qMin<size_t>(4, gaps.size()); ++i)
            std::fprintf(stderr, "load-trace   %.1f ms after %s\n", gaps[i].ms, qPrintable(gaps[i].after));
    }

private:
    void note(const QString& what) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back({m_clock.nsecsElapsed(), what});
    }
    double m_threshold;
    std::mutex m_mutex;
    QElapsedTimer m_clock;
    double m_cpu = 0;
    // Each event is its time in nanoseconds since start() and its label; the mutex guards this
    // vector against note(), start() and finish().
    std::vector<std::pair<qint64, QString>> m_events;
};

} // namespace

// One till process of the load. It opens a till and reports "ready", waits for the go file, then
// rings and completes its sales and prints its percentiles.
int loadTillChild() {
    Shop& shop = Shop::get();
    TestPrinters printers(shop.env().folder(), {QStringLiteral("POS")});
    Form3->POS_YAZICI = QStringLiteral("POS");
    Form3->FIS_DETAY_ONAY = QStringLiteral("HAYIR");
    // Each till its own products first (the codes are spread over the shop),
    // then those of the other tills: the same products meet on the server.
    const QStringList codes = shop.mainBarcodes(600);
    const int offset = qEnvironmentVariableIntValue("KAVRUN_BENCH_TILL") * 200;
    shop.env().openTill();
    TForm12* till = Form12;
    // Returning before "ready" ends the process, which makes the parent's waitReady fail.
    if (!till) return 3;
    // Flushed at once because stdout is a pipe to the parent, which waits for this line.
    std::printf("ready\n");
    std::fflush(stdout);
    waitFor(qEnvironmentVariable("KAVRUN_BENCH_GO"));

    std::unique_ptr<CompletionTrace> trace;
    // The watcher is installed only after the go file, and each start() clears what the scans
    // added, so only completions are traced.
    if (qEnvironmentVariableIntValue("KAVRUN_BENCH_LOAD_TRACE") > 0) {
        trace = std::make_unique<CompletionTrace>(qEnvironmentVariableIntValue("KAVRUN_BENCH_LOAD_TRACE"));
        ib::setWatcher(trace.get());
    }
    std::vector<double> scans, completions;
    int next = offset, failed = 0;
    for (int sale = 0; sale < loadSales(); ++sale) {
        for (int i = 0; i < 20; ++i) {
            // qMax(1, ...) keeps the modulo defined when the shop gives no codes; value() then
            // returns an empty code.
            const QString code = codes.value(next++ % qMax(1, int(codes.size())));
            const int before = till->ib2->recordCount();
            QElapsedTimer t;
            t.start();
            till->barkodEkle(code);
            scans.push_back(double(t.nsecsElapsed()) / 1e6);
            // A scan counts as failed unless it adds exactly one sale line.
            if (till->ib2->recordCount() != before + 1) ++failed;
        }
        // The sale's ID is read before the completion. If SATID is still that ID after nakitOde,
        // the completion did not move on to a new sale, and that counts as a failure.
        const qint64 id = till->ib1->fieldByName(QStringLiteral("SATID")).asLargeInt();
        QElapsedTimer t;
        if (trace) trace->start();
        t.start();
        till->nakitOde();
        completions.push_back(double(t.nsecsElapsed()) / 1e6);
        if (trace) trace->finish(qEnvironmentVariableIntValue("KAVRUN_BENCH_TILL") + 1, sale);
        if (till->ib1->fieldByName(QStringLiteral("SATID")).asLargeInt() == id) ++failed;
    }
    // The watcher is removed before the trace object is destroyed when the function returns.
    ib::setWatcher(nullptr);
    shop.env().closeTill();
    // The parent parses this line with its own pattern, so the keys and their order must stay as
    // they are.
    std::printf("till scans=%d scan_p50=%.3f scan_p99=%.3f completions=%d completion_p50=%.3f "
                "completion_p99=%.3f failed=%d\n",
                int(scans.size()), percentile(scans, 50), percentile(scans, 99), int(completions.size()),
                percentile(completions, 50), percentile(completions, 99), failed);
    return 0;
}

// The back-office process of the load. It prepares its three report windows and the cash period
// before "ready", then runs reports in turn from the go file until the stop file appears.
int loadOfficeChild() {
    Shop::get();
    auto cash = std::make_unique<TForm19>();
    auto sales = std::make_unique<TForm33>();
    auto status = std::make_unique<TForm14>();
    cash->show();
    sales->show();
    status->show();
    const QDate from = lastMonthStart();
    sales->mc1->setDate(from);
    sales->mc2->setDate(from.addMonths(1).addDays(-1));
    const auto period = reports::cash::chosenMonthPeriod(
        QStringLiteral("%1").arg(from.month(), 2, 10, QLatin1Char('0')), QString::number(from.year()),
        QDate::currentDate());
    std::printf("ready\n");
    std::fflush(stdout);
    waitFor(qEnvironmentVariable("KAVRUN_BENCH_GO"));
    const QString stop = qEnvironmentVariable("KAVRUN_BENCH_STOP");
    int runs = 0;
    std::vector<double> times;
    // The stop file is checked only between reports, so a report already running finishes before
    // the process ends.
    for (int step = 0; !QFile::exists(stop); ++step) {
        QElapsedTimer t;
        t.start();
        switch (step % 3) {
        case 0: cash->runReport(*period); break;
        case 1: sales->prepare(); break;
        case 2: status->sonListe(); break;
        }
        // Pending events, such as the windows' painting, are handled inside the timed span and
        // count toward each report's time.
        QCoreApplication::processEvents();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
        ++runs;
    }
    std::printf("office reports=%d report_p50=%.3f\n", runs, percentile(times, 50));
    return 0;
}

namespace {

// A started process and the stdout gathered from it so far.
struct Child {
    std::unique_ptr<QProcess> process;
    QString output;
};

// Starts this same executable with the role in KAVRUN_BENCH_CHILD, which the program's main reads
// to choose the child entry. The user, till index, work folder and the go and stop file paths are
// passed the same way.
std::unique_ptr<QProcess> startChild(const QString& kind, const QString& user, int till, const QString& folder,
                                     const QString& go, const QString& stop) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KAVRUN_BENCH_CHILD"), kind);
    env.insert(QStringLiteral("KAVRUN_BENCH_USER"), user);
    env.insert(QStringLiteral("KAVRUN_BENCH_SHARED"), QStringLiteral("1"));
    env.insert(QStringLiteral("KAVRUN_BENCH_TILL"), QString::number(till));
    env.insert(QStringLiteral("KAVRUN_BENCH_WORK"), folder);
    env.insert(QStringLiteral("KAVRUN_BENCH_GO"), go);
    env.insert(QStringLiteral("KAVRUN_BENCH_STOP"), stop);
    p->setProcessEnvironment(env);
    // stderr is forwarded so the load-trace lines reach the parent's stderr, while stdout stays
    // captured for the figures.
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QDir().mkpath(folder);
    p->start(QCoreApplication::applicationFilePath(), {});
    return p;
}

// Gathers stdout into out until the "ready" line has arrived. It fails when no output comes for
// 120 s or the process ends first. Later output is appended to the same text, so the final figures
// are parsed from all of it.
bool waitReady(QProcess& p, QString& out) {
    while (!out.contains(QStringLiteral("ready\n"))) {
        if (!p.waitForReadyRead(120000)) return false;
        out += QString::fromLatin1(p.readAllStandardOutput());
    }
    return true;
}

} // namespace

void BM_ThreeTillsWithBackOffice(benchmark::State& state) {
    Shop& shop = Shop::get(); // made and cleaned up once, before the four processes share it
    const QStringList users = {QStringLiteral("KASA1"), QStringLiteral("KASA2"), QStringLiteral("AYSE")};
    // The tills' users, made here: three processes making them at once would
    // take the same key.
    for (const QString& u : users)
        if (shop.env().db.scalar(QStringLiteral("select count(*) from KUL where KULAD = :AD"), {{QStringLiteral("AD"), u}})
                .toInt() == 0)
            shop.env().addUser(u);
    // For each till, one value per iteration; the counters are their medians.
    std::vector<std::vector<double>> p50(3), p99(3), c50(3), c99(3);
    std::vector<double> officeRuns;
    for (auto _ : state) {
        // The folder is removed at the end of each iteration, along with its go and stop files, so
        // the next iteration starts without them.
        QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/kavrun-load-XXXXXX"));
        const QString go = dir.filePath(QStringLiteral("go")), stop = dir.filePath(QStringLiteral("stop"));
        std::vector<Child> tills(3);
        for (int i = 0; i < 3; ++i)
            tills[size_t(i)].process = startChild(QStringLiteral("load-till"), users[i], i,
                                                  dir.filePath(QStringLiteral("till%1").arg(i + 1)), go, stop);
        Child office;
        office.process =
            startChild(QStringLiteral("load-office"), QStringLiteral("ADMIN"), 3, dir.filePath("office"), go, stop);
        // The office is waited for first. Because of &&, once one process fails, the rest are not
        // waited for.
        bool ready = waitReady(*office.process, office.output);
        for (Child& c : tills)
            ready = ready && waitReady(*c.process, c.output);
        if (!ready) {
            // Stop is written before go, so the office leaves its loop at once when released, and
            // every waiting process is freed.
            QFile(stop).open(QIODevice::WriteOnly);
            QFile(go).open(QIODevice::WriteOnly);
            state.SkipWithError("a process of the load did not get ready");
            break;
        }
        // The iteration's time runs from the go file until all three tills have ended. The office
        // keeps running reports until stop is written after that.
        QElapsedTimer wall;
        wall.start();
        QFile(go).open(QIODevice::WriteOnly);
        for (Child& c : tills) {
            c.process->waitForFinished(-1);
            c.output += QString::fromLatin1(c.process->readAllStandardOutput());
        }
        state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
        QFile(stop).open(QIODevice::WriteOnly);
        office.process->waitForFinished(-1);
        office.output += QString::fromLatin1(office.process->readAllStandardOutput());

        const QRegularExpression tillLine(
            QStringLiteral("scan_p50=([0-9.]+) scan_p99=([0-9.]+) completions=\\d+ completion_p50=([0-9.]+) "
                           "completion_p99=([0-9.]+) failed=(\\d+)"));
        for (int i = 0; i < 3; ++i) {
            const auto m = tillLine.match(tills[size_t(i)].output);
            // A missing line or any failed scan or sale ends the whole benchmark, and no counters
            // are set.
            if (!m.hasMatch() || m.captured(5).toInt() != 0) {
                state.SkipWithError("a till gave no figures or a scan or sale failed");
                return;
            }
            p50[size_t(i)].push_back(m.captured(1).toDouble());
            p99[size_t(i)].push_back(m.captured(2).toDouble());
            c50[size_t(i)].push_back(m.captured(3).toDouble());
            c99[size_t(i)].push_back(m.captured(4).toDouble());
        }
        const auto o = QRegularExpression(QStringLiteral("office reports=(\\d+)")).match(office.output);
        // An office with no figures counts 0 reports.
        officeRuns.push_back(o.hasMatch() ? o.captured(1).toDouble() : 0);
    }
    for (int i = 0; i < 3; ++i) {
        const std::string t = "till" + std::to_string(i + 1);
        // Each counter is the median, across iterations, of that till's per-iteration p50 or p99.
        state.counters[t + "_scan_p50"] = Paired::median(p50[size_t(i)]);
        state.counters[t + "_scan_p99"] = Paired::median(p99[size_t(i)]);
        state.counters[t + "_done_p50"] = Paired::median(c50[size_t(i)]);
        state.counters[t + "_done_p99"] = Paired::median(c99[size_t(i)]);
    }
    state.counters["office_reports"] = Paired::median(officeRuns);
    // The children inherit this environment, so they read the same sale count.
    state.counters["sales_per_till"] = loadSales();
}

} // namespace bench
