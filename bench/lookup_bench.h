// The barcode look-ups outside the till (lookup_bench.cpp).
#pragma once

#include <benchmark/benchmark.h>

namespace bench {
// The main-barcode look-up, on the price-check screen's button, until the price and stock are
// shown; the price check fails the run if the screen's label says nothing was found.
void BM_PriceCheckMainBarcode(benchmark::State& state);
void BM_PriceCheckExtraBarcode(benchmark::State& state);
// Same as the main-barcode price check, but each scan's product and ledger rows are first read
// untimed on the bare connection.
void BM_PriceCheckMainBarcodeWarm(benchmark::State& state);
void BM_MainWindowPriceBox(benchmark::State& state);
void BM_WholesaleScan(benchmark::State& state);
void BM_WholesaleScanWarm(benchmark::State& state);
void BM_PurchaseBarcodeBox(benchmark::State& state);
void BM_SupplierImportMatch(benchmark::State& state);
void BM_ShelfPoolScan(benchmark::State& state);
void BM_BranchTransferProduct(benchmark::State& state);
void BM_TillRemoveBox(benchmark::State& state);
void BM_StockCountScan(benchmark::State& state);
// Scans each main barcode without its first character, so the run passes when at least one product
// is found rather than exactly one.
void BM_StockCountScanPart(benchmark::State& state);
void BM_ProductSalesReportBarcode(benchmark::State& state);
} // namespace bench
