// The start-up benchmark (start_bench.cpp).
#pragma once

#include <benchmark/benchmark.h>

namespace bench {
void BM_StartToLogin(benchmark::State& state);
} // namespace bench
