// A console reporter that also keeps each benchmark's median time, for two
// kinds of ratio: every "<case>/ours/<args>" against its
// "<case>/boost/<args>", every member of a growing series "<series>/<n>"
// against the series' first member, and every "<case>/crafted/<args>"
// against its "<case>/honest/<args>".
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace kx::bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Plain text: the output goes to files and to ./kx bench's summary.
  RatioReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override;
  // Prints every ratio with its target and PASS/MISS; returns the number of
  // misses.
  int PrintRatios() const;

 private:
  int PrintAgainstBoost() const;
  int PrintGrowth() const;
  int PrintCraftedAgainstHonest() const;

  std::map<std::string, double> medians_;
  std::vector<std::string> order_;
};

}  // namespace kx::bench
