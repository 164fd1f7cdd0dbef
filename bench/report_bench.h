// The reports of a month and of a year on the large shop (report_bench.cpp).
#pragma once

#include <benchmark/benchmark.h>

namespace bench {
void BM_SalesReportMonth(benchmark::State& state);
void BM_SalesReport13Months(benchmark::State& state);
void BM_StockEntriesMonth(benchmark::State& state);
void BM_StockEntries13Months(benchmark::State& state);
void BM_ProfitabilityYear(benchmark::State& state);
void BM_ProfitabilityWholeShop(benchmark::State& state);
} // namespace bench
