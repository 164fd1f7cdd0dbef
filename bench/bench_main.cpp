// Benchmarks of Kavrun on a large generated shop: every real code path a
// screen runs (the till's scan, name search, sale lines and cash completion,
// the price check, the main window's price box and the wholesale scan, the
// product card, the cash and product-sales reports, "Stok Say", the stock
// status list, the start-up) side by side with the bare SQL of the same work
// on a second connection; the time from an entry of the main window to its
// window's first paint, for the till, the back office's main windows and
// every report; three tills and the back office at once (per-till p50/p99);
// plus Turkish formatting and log writes.
//
//   cmake -B build -DKAVRUN_BENCH=ON && ninja -C build kavrun_bench
//   tools/firebird-server
//   taskset -c 2,3 build/bin/kavrun_bench
//
// The shop is made once (bench/shop.h: KAVRUN_BENCH_DB, KAVRUN_BENCH_SCALE).
// KAVRUN_BENCH_QUICK=1 runs each benchmark once or twice (a smoke run).
// The counters: real_ms and bare_ms are medians, ratio = real / bare.
#include "bench/backoffice_bench.h"
#include "bench/import_bench.h"
#include "bench/load_bench.h"
#include "bench/lookup_bench.h"
#include "bench/report_bench.h"
#include "bench/shop.h"
#include "bench/start_bench.h"
#include "bench/till_bench.h"
#include "bench/window_bench.h"

#include "common/trformat.h"
#include "shell/log/program_log.h"
#include "shell/log/tlog.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void BM_FormatMoney(benchmark::State& state) {
    double v = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(TrFormat::display("#,##0.00", v));
        v += 1.37;
    }
}

void BM_LogWrite(benchmark::State& state) {
    QTemporaryDir dir;
    TLog log;
    log.setBaseDir(dir.path());
    for (auto _ : state)
        log.LogInfo("Satış satırı eklendi: 8690000000001 ŞEKER 1 x 10,00");
}

int iterations(int n) {
    return qEnvironmentVariableIntValue("KAVRUN_BENCH_QUICK") > 0 ? qMin(n, 2) : n;
}

void registerAll() {
    using namespace bench;
    auto paired = [](const char* name, void (*fn)(benchmark::State&), int n) {
        benchmark::RegisterBenchmark(name, fn)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(iterations(n));
    };
    paired("till/scan_main_barcode", BM_ScanMainBarcode, 100);
    paired("till/scan_extra_barcode", BM_ScanExtraBarcode, 100);
    paired("till/name_search_with_finder", BM_NameSearchWithFinder, 30);
    paired("till/sale_lines_read", BM_SaleLinesRead, 100);
    paired("till/cash_completion_20_lines", BM_CashCompletion20Lines, 10);
    paired("till/cash_completion_20_lines_device", BM_CashCompletion20LinesDevice, 10);
    paired("till/memory_1000_sales", BM_TillMemory1000Sales, 1);
    paired("lookup/price_check_main_barcode", BM_PriceCheckMainBarcode, 100);
    paired("lookup/price_check_extra_barcode", BM_PriceCheckExtraBarcode, 100);
    paired("lookup/price_check_main_barcode_warm", BM_PriceCheckMainBarcodeWarm, 100);
    paired("lookup/main_window_price_box", BM_MainWindowPriceBox, 100);
    paired("lookup/wholesale_scan", BM_WholesaleScan, 100);
    paired("lookup/wholesale_scan_warm", BM_WholesaleScanWarm, 100);
    paired("lookup/purchase_barcode_box", BM_PurchaseBarcodeBox, 30);
    paired("lookup/supplier_import_match", BM_SupplierImportMatch, 30);
    paired("lookup/shelf_pool_scan", BM_ShelfPoolScan, 30);
    paired("lookup/branch_transfer_product", BM_BranchTransferProduct, 30);
    paired("lookup/till_remove_box", BM_TillRemoveBox, 30);
    paired("lookup/product_sales_report_barcode", BM_ProductSalesReportBarcode, 30);
    paired("lookup/stock_count_scan", BM_StockCountScan, 30);
    paired("lookup/stock_count_scan_part", BM_StockCountScanPart, 30);
    paired("card/all_products_open", BM_ProductCardAllProducts, 10);
    paired("card/all_products_memory", BM_ProductCardMemory, 5);
    paired("reports/cash_report_month", BM_CashReportMonth, 10);
    paired("reports/product_sales_month", BM_ProductSalesReportMonth, 5);
    paired("reports/sales_report_month", BM_SalesReportMonth, 5);
    paired("reports/sales_report_13_months", BM_SalesReport13Months, 3);
    paired("reports/stock_entries_month", BM_StockEntriesMonth, 5);
    paired("reports/stock_entries_13_months", BM_StockEntries13Months, 3);
    paired("reports/profitability_year", BM_ProfitabilityYear, 3);
    paired("reports/profitability_whole_shop", BM_ProfitabilityWholeShop, 3);
    paired("import/products_5000", BM_ProductImport5000, 3);
    paired("stock/stok_say", BM_StokSay, 5);
    paired("stock/status_list", BM_StockStatusList, 10);
    paired("start/to_login_window", BM_StartToLogin, 10);
    registerWindowBenchmarks(1); // each a process that opens its window six times
    paired("load/three_tills_with_back_office", BM_ThreeTillsWithBackOffice, 3);
    benchmark::RegisterBenchmark("misc/format_money", BM_FormatMoney);
    benchmark::RegisterBenchmark("misc/log_write", BM_LogWrite);
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
        const QString dir = QDir::tempPath() + "/kavrun-xdg-bench";
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", dir.toLocal8Bit());
    }
    QApplication app(argc, argv);
    const QTemporaryDir logDir(QDir::tempPath() + "/kavrun-bench-log-XXXXXX");
    programLog().setBaseDir(logDir.path());
    int rc = 0;
    const QString child = qEnvironmentVariable("KAVRUN_BENCH_CHILD");
    if (child == QLatin1String("card")) {
        rc = bench::productCardChild();
    } else if (child == QLatin1String("window")) {
        rc = bench::windowChild(qEnvironmentVariable("KAVRUN_BENCH_WINDOW"));
    } else if (child == QLatin1String("till-memory")) {
        rc = bench::tillMemoryChild();
    } else if (child == QLatin1String("load-till")) {
        rc = bench::loadTillChild();
    } else if (child == QLatin1String("load-office")) {
        rc = bench::loadOfficeChild();
    } else {
        registerAll();
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    bench::Shop::release();
    return rc;
}
