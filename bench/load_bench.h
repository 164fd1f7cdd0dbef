// The load benchmark: three tills and the back office on one server (load_bench.cpp).
#pragma once

#include <benchmark/benchmark.h>

namespace bench {
void BM_ThreeTillsWithBackOffice(benchmark::State& state);
// The processes the benchmark starts; each prints its figures on stdout.
int loadTillChild();
int loadOfficeChild();
} // namespace bench
