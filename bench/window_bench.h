// The benchmarks of opening the shop's windows (window_bench.cpp).
#pragma once

#include <QString>

#include <benchmark/benchmark.h>

namespace bench {
// One benchmark per window ("windows/till", ...), each run in processes of its own.
void registerWindowBenchmarks(int iterations);
// The process of its own: opens the named window again and again, prints its figures.
int windowChild(const QString& name);
} // namespace bench
