// The barcode look-ups outside the till: the price check ("Fiyat Gör": a
// scan until the price and the stock are shown) by main and by extra
// barcode, the main window's price box, a scan on the wholesale screen
// until the line is on the sale, and the look-ups of the purchase lines'
// barcode box, the supplier list's product match, the shelf-label pool's
// scan, the branch transfer's product, the till's remove box, the
// product-sales report's box and the stock count's scan (each a main
// barcode, as the screen sends it; the stock count also a part of one).
// Each side by side with its bare SQL. The "_warm" variants first read the
// product and its ledger rows on the bare connection, untimed (warm()).
#include "bench/lookup_bench.h"
#include "bench/shop.h"

#include "backoffice/customer_picker.h"
#include "backoffice/purchase_queries.h"
#include "backoffice/shelf_pool_queries.h"
#include "backoffice/stock_queries.h"
#include "platform/ib/ib.h"
#include "platform/ib/statements.h"
#include "reports/sales_queries.h"
#include "sales/branch_transfer_queries.h"
#include "sales/till_returns.h"
#include "sales/price_check.h"
#include "sales/wholesale.h"
#include "shell/barcode_queries.h"
#include "shell/datamodule.h"
#include "shell/mainform.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <memory>

namespace bench {

namespace {

struct LookupSession {
    Replayer bare{Shop::get().bareDb(), Shop::get().bareTr()};
    QStringList main, extra;
    std::unique_ptr<Tfgor> priceCheck;
    int next = 0;

    LookupSession() {
        Shop& shop = Shop::get();
        shop.useBareUser(bare);
        main = shop.mainBarcodes(400);
        extra = shop.extraBarcodes(400);
        priceCheck = std::make_unique<Tfgor>();
    }
    QString code(const QStringList& list) { return list.isEmpty() ? QString() : list[next++ % list.size()]; }
    static LookupSession& get() {
        static LookupSession* s = new LookupSession; // ends with the shop
        return *s;
    }
};

// Runs real (recorded) and then its bare replay, each timed.
template <class F> void pairStep(LookupSession& s, Paired& pair, F&& real) {
    Shop& shop = Shop::get();
    shop.trace().start();
    pair.real(real);
    shop.trace().stop();
    const auto events = shop.trace().events();
    pair.bare([&] { s.bare.run(events); });
}

// Reads the product of a code and its ledger rows on the bare connection,
// untimed. The real side runs first and would otherwise pay alone for the
// pages the server has to fetch for a product not looked at before (its
// ledger rows lie scattered over the file); warmed, a pair compares the
// program with its statements on equal terms.
void warm(const QString& code) {
    Shop& shop = Shop::get();
    ib::Query q(&shop.bareDb(), &shop.bareTr());
    shell::barcodes::findByBarcode(q, code, false);
    for (; !q.eof(); q.next())
        ib::scalar(shop.bareDb(), shop.bareTr(), QStringLiteral("select sum(STADET) from STOK where STUID = :U"),
                   {{QStringLiteral("U"), q.fieldByName(QStringLiteral("UID")).asString()}});
}

void priceCheck(benchmark::State& state, bool extraBarcode, bool warmed = false) {
    LookupSession& s = LookupSession::get();
    Tfgor& f = *s.priceCheck;
    Paired pair;
    int statements = 0;
    for (auto _ : state) {
        const QString code = s.code(extraBarcode ? s.extra : s.main);
        if (warmed) warm(code);
        f.Edit1->setText(code);
        pairStep(s, pair, [&] { f.SpeedButton1->click(); });
        if (f.Label1->text() == QLatin1String("ÜRÜN BULUNAMADI")) state.SkipWithError("the price check found nothing");
        statements = Shop::get().trace().statements();
        pair.next(state);
    }
    pair.report(state);
    state.counters["statements"] = statements;
    state.counters["bare_errors"] = s.bare.errors();
}

} // namespace

void BM_PriceCheckMainBarcode(benchmark::State& state) { priceCheck(state, false); }
void BM_PriceCheckExtraBarcode(benchmark::State& state) { priceCheck(state, true); }
void BM_PriceCheckMainBarcodeWarm(benchmark::State& state) { priceCheck(state, false, true); }

void BM_MainWindowPriceBox(benchmark::State& state) {
    LookupSession& s = LookupSession::get();
    Paired pair;
    for (auto _ : state) {
        const QString code = s.code(s.main);
        pairStep(s, pair, [&] { Form3->priceCheck(code); });
        if (Form3->Label5->text().isEmpty()) state.SkipWithError("the price box found nothing");
        pair.next(state);
    }
    pair.report(state);
    state.counters["bare_errors"] = s.bare.errors();
}

namespace {

// A new wholesale sale for the shop's first account, on both sides.
bool newWholesaleSale(LookupSession& s) {
    bool chosen = false;
    Shop::get().inStep(s.bare, [&] {
        Form13->yeniSatis();
        if (!Form10) return;
        Form10->ib1->first();
        chosen = Form10->choose();
    });
    return chosen && Form13->currentSale() > 0;
}

} // namespace

// The wholesale screen's barcode box: a line per scan, a new sale every 20 lines.
void wholesaleScan(benchmark::State& state, bool warmed) {
    LookupSession& s = LookupSession::get();
    auto* screen = new TForm13;
    screen->show();
    if (!newWholesaleSale(s)) state.SkipWithError("no wholesale sale could be opened");
    Paired pair;
    int statements = 0;
    for (auto _ : state) {
        if (screen->ib2->recordCount() >= 20 && !newWholesaleSale(s)) {
            state.SkipWithError("no wholesale sale could be opened");
            break;
        }
        const QString code = s.code(s.main);
        if (warmed) warm(code);
        const int before = screen->ib2->recordCount();
        pairStep(s, pair, [&] { screen->barkodGir(code); });
        if (screen->ib2->recordCount() != before + 1) state.SkipWithError("the scan added no line");
        statements = Shop::get().trace().statements();
        pair.next(state);
    }
    pair.report(state);
    state.counters["statements"] = statements;
    state.counters["bare_errors"] = s.bare.errors();
    screen->close();
    delete Form13;
}

void BM_WholesaleScan(benchmark::State& state) { wholesaleScan(state, false); }
void BM_WholesaleScanWarm(benchmark::State& state) { wholesaleScan(state, true); }

namespace {

// A look-up by main barcode: found(code) runs it and says how many products
// it found. part: the code without its first digit instead, which no product
// has exactly (the containing search after the exact look-up).
void barcodeLookup(benchmark::State& state, const std::function<int(const QString&)>& found, bool part = false) {
    LookupSession& s = LookupSession::get();
    Paired pair;
    int statements = 0;
    for (auto _ : state) {
        const QString code = part ? s.code(s.main).mid(1) : s.code(s.main);
        int n = 0;
        pairStep(s, pair, [&] { n = found(code); });
        if (part ? n < 1 : n != 1) state.SkipWithError("the look-up did not find the product");
        statements = Shop::get().trace().statements();
        pair.next(state);
    }
    pair.report(state);
    state.counters["statements"] = statements;
    state.counters["bare_errors"] = s.bare.errors();
}

} // namespace

void BM_PurchaseBarcodeBox(benchmark::State& state) {
    ib::Query view(dm1->ib1, dm1->ibt1); // the lines' ib4, kept open between scans
    barcodeLookup(state, [&](const QString& code) {
        backoffice::purchases::openProductsByBarcode(view, code);
        return view.recordCount();
    });
}

void BM_SupplierImportMatch(benchmark::State& state) {
    barcodeLookup(state, [](const QString& code) {
        return int(backoffice::purchases::productsWithBarcode(*dm1->ib1, *dm1->ibt1, code).size());
    });
}

void BM_ShelfPoolScan(benchmark::State& state) {
    barcodeLookup(state, [](const QString& code) {
        return int(backoffice::shelfpool::productsForScan(*dm1->ib1, *dm1->ibt1, code).size());
    });
}

void BM_BranchTransferProduct(benchmark::State& state) {
    barcodeLookup(state, [](const QString& code) {
        return int(sales::transfer::productsWithBarcode(*dm1->ib1, *dm1->ibt1, code).size());
    });
}

void BM_StockCountScan(benchmark::State& state) {
    barcodeLookup(state, [](const QString& code) {
        return int(backoffice::stock::productsForScan(*dm1->ib1, *dm1->ibt1, code).size());
    });
}

void BM_StockCountScanPart(benchmark::State& state) {
    barcodeLookup(
        state,
        [](const QString& code) { return int(backoffice::stock::productsForScan(*dm1->ib1, *dm1->ibt1, code).size()); },
        true);
}

void BM_TillRemoveBox(benchmark::State& state) {
    barcodeLookup(state, [](const QString& code) { return int(sales::productsToRemove(*dm1->ib1, *dm1->ibt1, code).size()); });
}

void BM_ProductSalesReportBarcode(benchmark::State& state) {
    barcodeLookup(state, [](const QString& code) {
        return reports::sales::productByBarcode(*dm1->ib1, *dm1->ibt1, code) ? 1 : 0;
    });
}

} // namespace bench
