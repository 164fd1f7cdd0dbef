// The retail till on the large shop: a scan by main and by extra barcode
// until the line is on the sale, a name search that opens the finder, a
// sale's lines read, and a 20-line cash sale completed with the device link
// off and with the device simulator. Each side by side with its bare SQL.
#include "bench/shop.h"
#include "bench/till_bench.h"

#include "sales/product_finder.h"
#include "sales/retail_till.h"
#include "shell/mainform.h"
#include "tests/fiscal/sim_fixture.h"
#include "tests/fixtures/test_seams.h"

#include <QApplication>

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

void BM_ScanMainBarcode(benchmark::State& state) { scan(state, false); }
void BM_ScanExtraBarcode(benchmark::State& state) { scan(state, true); }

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
            std::fprintf(stderr, "bench: '%s' (%d hits) opened no finder; lines %d, sale area %d\n", qPrintable(words),
                         shop.nameHits(words), s.till()->ib2->recordCount(), int(s.till()->satisAlaniAcik()));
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
        if (s.till()->ib1->fieldByName(QStringLiteral("SATID")).asLargeInt() == sale)
            state.SkipWithError("the sale was not completed");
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

void BM_CashCompletion20Lines(benchmark::State& state) { cashCompletion(state); }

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
