// kxbench_store [Google Benchmark flags]: the store and allocator against
// Boost.Interprocess, and the walks over crafted regions against honest
// ones, each case repeated and reported by its median, then every ratio
// next to its target.
#include <benchmark/benchmark.h>

#include "bench_registry.h"
#include "ratio_reporter.h"

int main(int argc, char** argv) {
  kx::bench::RegisterAllocatorBenchmarks();
  kx::bench::RegisterStoreBenchmarks();
  kx::bench::RegisterMessageBenchmarks();
  kx::bench::RegisterWalkBenchmarks();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 2;
  }
  kx::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
