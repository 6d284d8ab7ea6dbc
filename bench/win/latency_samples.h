// Latencies of single calls, in milliseconds, and what the contention
// family reads from them.
#pragma once

#include <cstdint>
#include <vector>

#include "contention_cases.h"

namespace kx::bench {

using Samples = std::vector<double>;

struct Distribution {
  double p50 = 0;
  double p90 = 0;
  double p99 = 0;
  double p999 = 0;
  double max = 0;
};

// Makes `calls` calls one after another, timing each.
Samples TimeCalls(const TimedCall& call, int calls);

// The nearest-rank quantile q (0 < q <= 1) of the samples.
double Quantile(Samples samples, double q);
Distribution Summarise(Samples samples);
// How many of every 10,000 samples lie above `threshold`.
double PerTenThousandOver(const Samples& samples, double threshold);
// All rounds' samples in one.
Samples Pooled(const std::vector<Samples>& rounds);

double Median(std::vector<double> values);

}  // namespace kx::bench
