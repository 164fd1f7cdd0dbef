// The benchmarks of the back office and reports (backoffice_bench.cpp).
#pragma once

#include <benchmark/benchmark.h>

namespace bench {
void BM_ProductCardAllProducts(benchmark::State& state);
void BM_ProductCardMemory(benchmark::State& state);
int productCardChild(); // the memory benchmark's own process
void BM_CashReportMonth(benchmark::State& state);
void BM_ProductSalesReportMonth(benchmark::State& state);
void BM_StokSay(benchmark::State& state);
void BM_StockStatusList(benchmark::State& state);
} // namespace bench
