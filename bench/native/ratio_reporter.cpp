#include "ratio_reporter.h"

#include <cstdio>

namespace kx::bench {

namespace {

constexpr char kOurs[] = "/ours/";
constexpr char kBoost[] = "/boost/";
constexpr char kRepeats[] = "/repeats:";
constexpr double kTarget = 1.0;

}  // namespace

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median" || run.error_occurred) {
      continue;
    }
    const std::string name = run.run_name.str();
    if (medians_.emplace(name, run.GetAdjustedRealTime()).second) {
      order_.push_back(name);
    }
  }
}

int RatioReporter::PrintRatios() const {
  std::printf("\nratios (median of repetitions, ours / Boost.Interprocess)\n");
  int misses = 0;
  for (const std::string& name : order_) {
    const size_t at = name.find(kOurs);
    if (at == std::string::npos) {
      continue;
    }
    std::string boostName = name;
    boostName.replace(at, sizeof kOurs - 1, kBoost);
    const auto boost = medians_.find(boostName);
    if (boost == medians_.end()) {
      std::printf("  %-44s no Boost counterpart measured\n", name.c_str());
      ++misses;
      continue;
    }
    const double ratio = medians_.at(name) / boost->second;
    const bool pass = ratio <= kTarget;
    misses += pass ? 0 : 1;
    std::string label = name;
    label.erase(label.find(kRepeats));
    label.erase(at, sizeof kOurs - 2);
    std::printf("  4 %-42s %6.3f  target <= %.2f  %s\n", label.c_str(), ratio, kTarget,
                pass ? "PASS" : "MISS");
  }
  std::printf("\n%d of the ratios missed their targets\n", misses);
  return misses;
}

}  // namespace kx::bench
