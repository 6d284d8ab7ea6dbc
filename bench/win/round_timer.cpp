/*
 * Runs benchmark steps against the performance counter and reduces the per-round times to medians.
 * Run asks RoundSchedule for the next case, times it, and stores the result unless it belongs to
 * the warm-up. Entry n of every case's nanosPerRound must come from the same round, because the
 * ratio queries pair cases by that position.
 */
#include "round_timer.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

namespace kx::bench {

namespace {

// With the default plan a warm-up turn lasts 0.3 s * 0.2 = 0.06 s.
constexpr double kWarmUpShare = 0.2;

int64_t Ticks() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

double TicksPerSecond() {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(frequency.QuadPart);
}

// Repeats the step until `seconds` have passed; nanoseconds per operation.
double TimeOneRound(const MeasuredStep& measured, double seconds) {
  // Runs before the clock is read, so its time stays out of the result.
  if (measured.prepare) {
    measured.prepare();
  }
  const double frequency = TicksPerSecond();
  const auto roundTicks = static_cast<int64_t>(seconds * frequency);
  const int64_t start = Ticks();
  int64_t steps = 0;
  int64_t elapsed = 0;
  // The step runs at least once, so the division below never sees zero steps, however short the
  // round.
  do {
    measured.step();
    ++steps;
    elapsed = Ticks() - start;
  } while (elapsed < roundTicks);
  return static_cast<double>(elapsed) * 1e9 / frequency /
         static_cast<double>(steps * measured.operations);
}

// Sorts its own copy, which leaves the caller's rounds in order; it needs at least one value. For
// 4, 1, 3, 2 it returns (2 + 3) / 2 = 2.5.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

bool RoundSchedule::Next(size_t& index, double& seconds, bool& counted) {
  // Two cases and nine rounds yield 2 warm-up turns, then 18 counted ones, then false.
  if (next_ == cases_) {
    next_ = 0;
    ++round_;
  }
  if (cases_ == 0 || round_ > plan_.rounds) {
    return false;
  }
  index = next_++;
  counted = round_ > 0;
  seconds = counted ? plan_.roundSeconds : plan_.roundSeconds * kWarmUpShare;
  return true;
}

size_t CaseGroup::Add(std::string name, MeasuredStep step) {
  cases_.push_back({std::move(name), std::move(step), {}});
  return cases_.size() - 1;
}

size_t CaseGroup::AddTimedElsewhere(std::string name) {
  // The null step is the mark that TimedElsewhere and TimeRound test for.
  return Add(std::move(name), MeasuredStep(nullptr, 1));
}

void CaseGroup::Run(const TimingPlan& plan) {
  RoundSchedule schedule(plan, cases_.size());
  size_t index = 0;
  double seconds = 0;
  bool counted = false;
  while (schedule.Next(index, seconds, counted)) {
    const double nanos = TimeRound(index, seconds);
    if (counted) {
      Record(index, nanos);
    }
  }
  PrintMedians();
}

double CaseGroup::TimeRound(size_t index, double seconds) const {
  const MeasuredStep& measured = cases_.at(index).step;
  Require(static_cast<bool>(measured.step), "a case timed elsewhere, timed here");
  return TimeOneRound(measured, seconds);
}

void CaseGroup::Record(size_t index, double nanosPerOperation) {
  cases_.at(index).nanosPerRound.push_back(nanosPerOperation);
}

void CaseGroup::PrintMedians() const {
  for (size_t i = 0; i < cases_.size(); ++i) {
    std::printf("  %-40s %12.0f ns/op\n", cases_[i].name.c_str(), MedianNanos(i));
  }
  std::fflush(stdout);
}

double CaseGroup::MedianNanos(size_t index) const {
  return Median(cases_.at(index).nanosPerRound);
}

double CaseGroup::MedianRatio(size_t a, size_t b) const {
  return MedianRatioOfSums({a}, {b});
}

double CaseGroup::RoundSum(const std::vector<size_t>& indices, size_t round) const {
  double sum = 0;
  for (size_t index : indices) {
    sum += cases_.at(index).nanosPerRound.at(round);
  }
  return sum;
}

double CaseGroup::MedianRatioOfSums(const std::vector<size_t>& numerator,
                                    const std::vector<size_t>& denominator,
                                    const std::vector<size_t>& lessDenominator) const {
  std::vector<double> ratios;
  // The first case sets the number of rounds; at() throws if a case named here has fewer.
  const size_t rounds = cases_.empty() ? 0 : cases_.front().nanosPerRound.size();
  for (size_t round = 0; round < rounds; ++round) {
    // With 12 over 5 + 4 less 3, the round's ratio is 12 / (9 - 3) = 2.
    ratios.push_back(RoundSum(numerator, round) /
                     (RoundSum(denominator, round) - RoundSum(lessDenominator, round)));
  }
  return Median(ratios);
}

}  // namespace kx::bench
