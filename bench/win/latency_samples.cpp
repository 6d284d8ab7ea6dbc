/*
 * Times single calls with the performance counter and reduces the samples to quantiles, maxima and
 * rates. Quantiles go by nearest rank on a sorted copy, so each result is a sample that was
 * measured, not an interpolated value, and the caller's order is kept. Empty input gives 0
 * throughout.
 */
#include "latency_samples.h"

#include <windows.h>

#include <algorithm>
#include <cmath>

namespace kx::bench {

namespace {

int64_t Ticks() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

double MillisecondsPerTick() {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return 1e3 / static_cast<double>(frequency.QuadPart);
}

// The nearest-rank quantile of samples sorted in ascending order.
double SortedQuantile(const Samples& sorted, double q) {
  if (sorted.empty()) {
    return 0;
  }
  // For 4 samples and q = 0.5 the rank is 2, which is index 1. The clamp keeps a rank of 0 from
  // wrapping around when 1 is subtracted.
  const auto rank = static_cast<size_t>(std::ceil(q * static_cast<double>(sorted.size())));
  return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

}  // namespace

Samples TimeCalls(const TimedCall& call, int calls) {
  const double scale = MillisecondsPerTick();
  Samples samples;
  samples.reserve(static_cast<size_t>(calls));
  for (int i = 0; i < calls; ++i) {
    const int64_t start = Ticks();
    call();
    // The counter is read before the sample is stored, so storing is not timed.
    samples.push_back(static_cast<double>(Ticks() - start) * scale);
  }
  return samples;
}

double Quantile(Samples samples, double q) {
  std::sort(samples.begin(), samples.end());
  return SortedQuantile(samples, q);
}

Distribution Summarise(Samples samples) {
  std::sort(samples.begin(), samples.end());
  Distribution result;
  result.p50 = SortedQuantile(samples, 0.50);
  result.p90 = SortedQuantile(samples, 0.90);
  result.p99 = SortedQuantile(samples, 0.99);
  result.p999 = SortedQuantile(samples, 0.999);
  result.max = samples.empty() ? 0 : samples.back();
  return result;
}

double PerTenThousandOver(const Samples& samples, double threshold) {
  if (samples.empty()) {
    return 0;
  }
  // A sample equal to the threshold does not count. 3 samples over it among 2,000 give 15.
  const auto over = std::count_if(samples.begin(), samples.end(),
                                  [threshold](double sample) { return sample > threshold; });
  return 1e4 * static_cast<double>(over) / static_cast<double>(samples.size());
}

Samples Pooled(const std::vector<Samples>& rounds) {
  Samples pooled;
  for (const Samples& round : rounds) {
    pooled.insert(pooled.end(), round.begin(), round.end());
  }
  return pooled;
}

// For an even count this is the lower of the two middle values: 1, 2, 3, 4 gives 2.
double Median(std::vector<double> values) {
  return Quantile(std::move(values), 0.5);
}

}  // namespace kx::bench
