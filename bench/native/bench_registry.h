// Registration of the benchmark cases. Every case is repeated and reported
// by its aggregates, so that the ratios compare medians.
#pragma once

#include <benchmark/benchmark.h>

namespace kx::bench {

inline constexpr int kRepetitions = 5;

inline benchmark::internal::Benchmark* Repeated(benchmark::internal::Benchmark* benchmark) {
  return benchmark->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
}

void RegisterAllocatorBenchmarks();
void RegisterStoreBenchmarks();
void RegisterMessageBenchmarks();
void RegisterWalkBenchmarks();

}  // namespace kx::bench
