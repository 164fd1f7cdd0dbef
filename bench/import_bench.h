// The Excel product import on the large shop (import_bench.cpp).
#pragma once

#include <benchmark/benchmark.h>

namespace bench {
void BM_ProductImport5000(benchmark::State& state);
} // namespace bench
