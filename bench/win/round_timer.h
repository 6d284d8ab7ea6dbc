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

// The order in which a group's cases are timed: a short warm-up of every
// case, then the rounds, every case once in each.
class RoundSchedule {
 public:
  RoundSchedule(const TimingPlan& plan, size_t cases) : plan_(plan), cases_(cases) {}
  // The next case to time and for how long; `counted` is false during the
  // warm-up. False once the last round is over.
  bool Next(size_t& index, double& seconds, bool& counted);

 private:
  TimingPlan plan_;
  size_t cases_;
  // Round 0 is the warm-up.
  int round_ = 0;
  size_t next_ = 0;
};

class CaseGroup {
 public:
  // Adds a case; returns its index for the queries below.
  size_t Add(std::string name, MeasuredStep step);
  // Adds a case that another runtime times (a binding's loop in its own
  // language), whose rounds are given to Record.
  size_t AddTimedElsewhere(std::string name);
  // Warms every case up, then runs the rounds and prints each case's median.
  void Run(const TimingPlan& plan);

  size_t Size() const { return cases_.size(); }
  bool TimedElsewhere(size_t index) const { return !cases_.at(index).step.step; }
  // Times case `index` (not one timed elsewhere) for `seconds`, unrecorded:
  // nanoseconds per operation.
  double TimeRound(size_t index, double seconds) const;
  // Adds a round's nanoseconds per operation to case `index`.
  void Record(size_t index, double nanosPerOperation);
  void PrintMedians() const;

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
