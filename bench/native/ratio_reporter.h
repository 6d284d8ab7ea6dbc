// A console reporter that also keeps each benchmark's median time, so that
// every "<case>/ours/<args>" can be set against its "<case>/boost/<args>".
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace kx::bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;
  // Prints ours / boost per pair with the target (no slower: <= 1.00) and
  // PASS/MISS; returns the number of misses.
  int PrintRatios() const;

 private:
  std::map<std::string, double> medians_;
  std::vector<std::string> order_;
};

}  // namespace kx::bench
