// The retail till on the large shop: a scan by main and by extra barcode
// until the line is on the sale, a name search that opens the finder, a
// sale's lines read, and a 20-line cash sale completed with the device link
// off and with the device simulator. Each side by side with its bare SQL.
#include "bench/till_bench.h"
#include "bench/shop.h"

#include "sales/product_finder.h"
#include "sales/retail_till.h"
#include "shell/mainform.h"
#include "tests/fiscal/sim_fixture.h"
#include "tests/fixtures/test_seams.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <cstdio>

namespace bench {

namespace {

// The till opened once for all these benchmarks, with the bare side's own
// sale standing for the till's.
struct TillSession {
    Replayer bare{Shop::get().bareDb(), Shop::get().bareTr()};
    std::unique_ptr<TestPrinters> printers;
    QStringList main, extra;
    int next = 0;

    TillSession() {
        Shop& shop = Shop::get();
        shop.useBareUser(bare);
        printers = std::make_unique<TestPrinters>(shop.env().folder(), QStringList{QStringLiteral("POS")});
        Form3->POS_YAZICI = QStringLiteral("POS");
        Form3->FIS_DETAY_ONAY = QStringLiteral("HAYIR");
        main = shop.mainBarcodes(400);
        extra = shop.extraBarcodes(400);
        open();
    }
    void open() {
        Shop::get().inStep(bare, [] { Shop::get().env().openTill(); });
    }
    void close() {
        Shop::get().inStep(bare, [] { Shop::get().env().closeTill(); });
    }
    TForm12* till() const { return Form12; }
    // A new sale on both sides once this one has 20 lines.
    void keepSaleShort() {
        if (till()->ib2->recordCount() < 20) return;
        Shop::get().inStep(bare, [this] { till()->yeniSatis(); });
    }
    QString code(const QStringList& list) { return list.isEmpty() ? QString() : list[next++ % list.size()]; }
    static TillSession& get() {
        static TillSession* s = new TillSession; // ends with the shop
        return *s;
    }
};

double g_scanMedian = 0;

void scan(benchmark::State& state, bool extraBarcode) {
    TillSession& s = TillSession::get();
    Shop& shop = Shop::get();
    Paired pair;
    int statements = 0;
    for (auto _ : state) {
        s.keepSaleShort();
        const QString code = s.code(extraBarcode ? s.extra : s.main);
        const int before = s.till()->ib2->recordCount();
        shop.trace().start();
        pair.real([&] { s.till()->barkodEkle(code); });
        shop.trace().stop();
        if (s.till()->ib2->recordCount() != before + 1) state.SkipWithError("the scan added no line");
        statements = shop.trace().statements();
        const auto events = shop.trace().events();
        pair.bare([&] { s.bare.run(events); });
        pair.next(state);
    }
    pair.report(state);
    state.counters["statements"] = statements;
    state.counters["bare_errors"] = s.bare.errors();
    if (!extraBarcode) g_scanMedian = Paired::median(pair.realTimes());
}

} // namespace

void BM_ScanMainBarcode(benchmark::State& state) {
    scan(state, false);
}
void BM_ScanExtraBarcode(benchmark::State& state) {
    scan(state, true);
}

// A name with several products: the finder opens on them (and is closed
// untimed after each search).
void BM_NameSearchWithFinder(benchmark::State& state) {
    TillSession& s = TillSession::get();
    Shop& shop = Shop::get();
    const QString words = shop.severalHitsName();
    Paired pair;
    for (auto _ : state) {
        shop.trace().start();
        pair.real([&] { s.till()->adAra(words); });
        shop.trace().stop();
        if (!Form30) {
            std::fprintf(stderr, "bench: '%s' (%d hits) opened no finder; lines %d, sale area %d\n",
                         qPrintable(words), shop.nameHits(words), s.till()->ib2->recordCount(),
                         int(s.till()->satisAlaniAcik()));
            for (const QString& t : shop.env().dialogs.texts())
                std::fprintf(stderr, "bench: dialog: %s\n", qPrintable(t));
            state.SkipWithError("the finder did not open");
            break;
        }
        const auto events = shop.trace().events();
        pair.bare([&] { s.bare.run(events); });
        shop.inStep(s.bare, [] {
            Form30->close(); // gives the till back
            while (Form30)
                delete Form30;
        });
        pair.next(state);
    }
    pair.report(state);
    state.counters["hits"] = shop.nameHits(words);
    if (g_scanMedian > 0) state.counters["vs_scan"] = Paired::median(pair.realTimes()) / g_scanMedian;
    state.counters["bare_errors"] = s.bare.errors();
}

// The lines of the shown sale read again (Button1; also the till's open, a
// new sale and each click in the sale list), on a new empty sale.
void BM_SaleLinesRead(benchmark::State& state) {
    TillSession& s = TillSession::get();
    Shop& shop = Shop::get();
    if (s.till()->ib2->recordCount() > 0) shop.inStep(s.bare, [&] { s.till()->yeniSatis(); });
    Paired pair;
    for (auto _ : state) {
        shop.trace().start();
        pair.real([&] { s.till()->satirlariYukle(); });
        shop.trace().stop();
        const auto events = shop.trace().events();
        pair.bare([&] { s.bare.run(events); });
        pair.next(state);
    }
    pair.report(state);
    state.counters["bare_errors"] = s.bare.errors();
}

namespace {
void cashCompletion(benchmark::State& state) {
    TillSession& s = TillSession::get();
    Shop& shop = Shop::get();
    Paired pair;
    int statements = 0;
    for (auto _ : state) {
        shop.inStep(s.bare, [&] {
            if (s.till()->ib2->recordCount() > 0) s.till()->yeniSatis();
            for (int i = 0; i < 20; ++i)
                s.till()->barkodEkle(s.code(s.main));
        });
        const qint64 sale = s.till()->ib1->fieldByName(QStringLiteral("SATID")).asLargeInt();
        shop.trace().start();
        pair.real([&] { s.till()->nakitOde(); });
        shop.trace().stop();
        if (s.till()->ib1->fieldByName(QStringLiteral("SATID")).asLargeInt() == sale) {
            std::fprintf(stderr, "bench: sale %lld still shown; lines %d, sale area %d\n", sale,
                         s.till()->ib2->recordCount(), int(s.till()->satisAlaniAcik()));
            for (const QString& t : shop.env().dialogs.texts())
                std::fprintf(stderr, "bench: dialog: %s\n", qPrintable(t));
            state.SkipWithError("the sale was not completed");
            break;
        }
        statements = shop.trace().statements();
        const auto events = shop.trace().events();
        pair.bare([&] { s.bare.run(events); });
        pair.next(state);
    }
    pair.report(state);
    state.counters["statements"] = statements;
    state.counters["bare_errors"] = s.bare.errors();
}
} // namespace

void BM_CashCompletion20Lines(benchmark::State& state) {
    cashCompletion(state);
}

// The same with the device simulator linked: the till is opened again with
// the device settings, the receipt printed in the simulator's virtual time.
void BM_CashCompletion20LinesDevice(benchmark::State& state) {
    TillSession& s = TillSession::get();
    Shop& shop = Shop::get();
    SimLib sim;
    SimClock clock(sim);
    clock.set(QDateTime::currentDateTime());
    sim.setDevice(kSimSerial, kSimIp, kSimPort);
    shop.env().setDeviceSettings(kSimSerial, kSimIp, kSimPort);
    s.close();
    s.open();
    if (!s.till()->FInposGmpActive) {
        state.SkipWithError("the device link did not come up");
    } else {
        cashCompletion(state);
    }
    shop.env().setSetting(QStringLiteral("INPOS"), QStringLiteral("DURUM"), QStringLiteral("CLOSE"));
    s.close();
    s.open();
}

} // namespace bench

namespace bench {

namespace {
long rssKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray text = f.readAll();
    const int at = text.indexOf("VmRSS:");
    if (at < 0) return -1;
    return text.mid(at + 6, text.indexOf('\n', at) - at - 6).trimmed().split(' ').first().toLong();
}
} // namespace

// The process of its own that the till's memory benchmark starts: the till
// open on the shop, KAVRUN_BENCH_SALES sales (default 1 100) each of five
// scanned lines paid in cash, as a cashier's day goes; the resident size
// after each hundred sales on stdout ("sales=100 rss_kb=..."). Also the one
// to run under heaptrack or valgrind's massif:
//   KAVRUN_BENCH_CHILD=till-memory heaptrack build/bin/kavrun_bench
int tillMemoryChild() {
    TillSession& s = TillSession::get();
    // KAVRUN_BENCH_DEVICE=1: with the device simulator linked, each sale a
    // fiscal receipt.
    std::unique_ptr<SimLib> sim;
    std::unique_ptr<SimClock> simClock;
    if (qEnvironmentVariableIntValue("KAVRUN_BENCH_DEVICE") > 0) {
        sim = std::make_unique<SimLib>();
        simClock = std::make_unique<SimClock>(*sim);
        simClock->set(QDateTime::currentDateTime());
        sim->setDevice(kSimSerial, kSimIp, kSimPort);
        Shop::get().env().setDeviceSettings(kSimSerial, kSimIp, kSimPort);
        s.close();
        s.open();
        if (!s.till()->FInposGmpActive) std::fprintf(stderr, "bench: the device link did not come up\n");
    }
    const int sales = qEnvironmentVariableIsSet("KAVRUN_BENCH_SALES")
                          ? qEnvironmentVariableIntValue("KAVRUN_BENCH_SALES")
                          : 1100;
    std::printf("sales=0 rss_kb=%ld\n", rssKb());
    // KAVRUN_BENCH_KEYS=1: each code typed into the focused box with Enter,
    // as a scanner does, and F12 for the cash payment, through the till's
    // key path.
    const bool keys = qEnvironmentVariableIntValue("KAVRUN_BENCH_KEYS") > 0;
    int short_ = 0, open = 0; // sales without a line; sales left open
    int finder = 0;           // codes that opened the finder (several products have them)
    s.till()->activateWindow();
    for (int n = 1; n <= sales; ++n) {
        if (!keys && s.till()->ib2->recordCount() > 0) s.till()->yeniSatis();
        for (int i = 0; i < 5; ++i) {
            // A code that several products have opens the finder: the cashier
            // closes it and scans another; the code is not used again.
            for (int attempt = 0; attempt < 10; ++attempt) {
                const QString code = s.code(s.main);
                if (!keys) {
                    s.till()->barkodEkle(code);
                } else {
                    QWidget* w = QApplication::focusWidget() ? QApplication::focusWidget() : s.till();
                    QTest::keyClicks(w, code);
                    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : s.till(),
                                    Qt::Key_Return);
                }
                if (!Form30) break;
                Form30->close();
                while (Form30)
                    delete Form30;
                s.main.removeAll(code);
                ++finder;
            }
        }
        if (s.till()->ib2->recordCount() == 0 && short_++ == 0) {
            std::fprintf(stderr, "bench: sale %d has %d lines; header %lld SATAK %s area %d\n", n,
                         s.till()->ib2->recordCount(),
                         s.till()->ib1->fieldByName(QStringLiteral("SATID")).asLargeInt(),
                         qPrintable(s.till()->ib1->fieldByName(QStringLiteral("SATAK")).asString()),
                         int(s.till()->satisAlaniAcik()));
            std::fprintf(stderr, "bench: finder %d, modal %s, ib2 active %d\n", Form30 ? 1 : 0,
                         QApplication::activeModalWidget()
                             ? qPrintable(QApplication::activeModalWidget()->objectName())
                             : "-",
                         int(s.till()->ib2->active()));
            for (const auto& e : Shop::get().env().dialogs.log().mid(
                     qMax(0, int(Shop::get().env().dialogs.log().size()) - 6)))
                std::fprintf(stderr, "bench: dialog %d: %s / %s\n", int(e.kind), qPrintable(e.title),
                             qPrintable(e.text));
            for (const QString& t :
                 Shop::get().env().dialogs.texts().mid(qMax(0, Shop::get().env().dialogs.texts().size() - 4)))
                std::fprintf(stderr, "bench: dialog: %s\n", qPrintable(t));
        }
        const qint64 sale = s.till()->ib1->fieldByName(QStringLiteral("SATID")).asLargeInt();
        if (keys)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : s.till(),
                            Qt::Key_F12);
        else
            s.till()->nakitOde();
        if (s.till()->ib1->fieldByName(QStringLiteral("SATID")).asLargeInt() == sale) ++open;
        QCoreApplication::processEvents();
        if (n == 1 && keys)
            std::fprintf(stderr, "bench: first sale by keys: %d lines left on the till\n",
                         s.till()->ib2->recordCount());
        if (n % 100 == 0) {
            std::printf("sales=%d rss_kb=%ld short=%d open=%d finder=%d\n", n, rssKb(), short_, open, finder);
            std::fflush(stdout);
        }
    }
    return 0;
}

// 1 100 sales in a process of its own: the resident size after the first
// 100 sales and after the next 1 000 (the day's growth), and over the last
// 100.
void BM_TillMemory1000Sales(benchmark::State& state) {
    for (auto _ : state) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KAVRUN_BENCH_CHILD"), QStringLiteral("till-memory"));
        p.setProcessEnvironment(env);
        QElapsedTimer t;
        t.start();
        p.start(QCoreApplication::applicationFilePath(), {});
        p.waitForFinished(-1);
        state.SetIterationTime(double(t.elapsed()) / 1000);
        QMap<int, double> rss;
        const QRegularExpression line(QStringLiteral("sales=(\\d+) rss_kb=(\\d+)"));
        const QByteArray out = p.readAllStandardOutput();
        for (auto it = line.globalMatch(QString::fromLatin1(out)); it.hasNext();) {
            const auto m = it.next();
            rss.insert(m.captured(1).toInt(), m.captured(2).toDouble() / 1024);
        }
        const auto counts =
            QRegularExpression(QStringLiteral("sales=1100 rss_kb=\\d+ short=(\\d+) open=(\\d+)"))
                .match(QString::fromLatin1(out));
        if (!rss.contains(100) || !rss.contains(1100)) {
            state.SkipWithError("the till process gave no figures");
            break;
        }
        state.counters["rss_at_0_mb"] = rss.value(0);
        state.counters["rss_at_100_mb"] = rss.value(100);
        state.counters["rss_at_1100_mb"] = rss.value(1100);
        state.counters["growth_after_100_mb"] = rss.value(1100) - rss.value(100);
        state.counters["growth_last_100_mb"] = rss.value(1100) - rss.value(1000);
        // Sales that lacked a line or were not completed (0 when each sale went through).
        state.counters["sales_short"] = counts.captured(1).toDouble();
        state.counters["sales_left_open"] = counts.captured(2).toDouble();
    }
}

} // namespace bench
