// Times benchmark cases in interleaved rounds: each round runs every case of
// a group once, each for the round's length, so that a change in the
// machine's load falls on all of them alike. Results are medians over the
// rounds, so that one disturbed round does not move them.
#pragma once

#include <string>
#include <vector>

#include "measured_step.h"

namespace kx::bench {

struct TimingPlan {
  double roundSeconds = 0.3;
  int rounds = 9;
};

class CaseGroup {
 public:
  // Adds a case; returns its index for the queries below.
  size_t Add(std::string name, MeasuredStep step);
  // Warms every case up, then runs the rounds and prints each case's median.
  void Run(const TimingPlan& plan);

  double MedianNanos(size_t index) const;
  // The median over the rounds of case `a`'s time divided by case `b`'s
  // time in the same round.
  double MedianRatio(size_t a, size_t b) const;
  // The same with sums of cases' times in each round on either side, less
  // the times of `lessDenominator` below: a floor built of separately
  // measured steps.
  double MedianRatioOfSums(const std::vector<size_t>& numerator,
                           const std::vector<size_t>& denominator,
                           const std::vector<size_t>& lessDenominator = {}) const;

 private:
  struct Case {
    std::string name;
    MeasuredStep step;
    std::vector<double> nanosPerRound;
  };
  double RoundSum(const std::vector<size_t>& indices, size_t round) const;

  std::vector<Case> cases_;
};

}  // namespace kx::bench
