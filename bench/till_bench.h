// The benchmarks of the retail till (till_bench.cpp).
#pragma once

#include <benchmark/benchmark.h>

namespace bench {
void BM_ScanMainBarcode(benchmark::State& state);
void BM_ScanExtraBarcode(benchmark::State& state);
void BM_NameSearchWithFinder(benchmark::State& state);
void BM_SaleLinesRead(benchmark::State& state);
void BM_CashCompletion20Lines(benchmark::State& state);
void BM_CashCompletion20LinesDevice(benchmark::State& state);
void BM_TillMemory1000Sales(benchmark::State& state);
int tillMemoryChild(); // the memory benchmark's own process
} // namespace bench
