/*
 * Turns the medians of a benchmark run into ratios and judges them against fixed limits.
 * ReportRuns passes each batch on to the console and files the medians, in seconds, under plain
 * names. PrintRatios then finds partners by swapping a name segment or by cutting off the last
 * one, so it has to be called after the benchmarks have run. In the Boost and crafted sections a
 * missing counterpart counts as a miss, so a run limited to some cases can report misses although
 * nothing was slow.
 */
#include "ratio_reporter.h"

#include <cstdio>

namespace kx::bench {

namespace {

constexpr char kOurs[] = "/ours/";
constexpr char kCrafted[] = "/crafted/";
constexpr char kHonest[] = "/honest/";
// A call over crafted region bytes may cost this many times the same call
// over an honest region of the same size, plus kCraftedSlackSeconds: the
// bound that one operation's walk budget puts on it.
constexpr double kCraftedAgainstHonest = 3.0;
constexpr double kCraftedSlackSeconds = 0.005;
constexpr char kBoost[] = "/boost/";
constexpr double kAgainstBoost = 1.0;

// The growing series and how much their last member may cost against the
// first; a limit of 0 marks a series shown without a target.
struct GrowthTarget {
  // The prefix selects a series by the start of its name and is then cut from the printed label,
  // where family stands in for it.
  const char* prefix;
  const char* family;
  double limit;
};

constexpr GrowthTarget kGrowthTargets[] = {
    {"agents/", "agents", 1.2},
    {"queue/", "queue", 1.2},
    {"store/ours/", "store", 6.0},
    {"store_sorted/ours/", "store sorted keys", 0},
};

// The benchmark's name without the suffixes Google Benchmark appends.
std::string PlainName(const std::string& name) {
  std::string plain = name;
  // Cutting at the first suffix drops what follows it too: "queue/post/100/repeats:5/manual_time"
  // becomes "queue/post/100".
  for (const char* suffix : {"/repeats:", "/manual_time"}) {
    const size_t at = plain.find(suffix);
    if (at != std::string::npos) {
      plain.erase(at);
    }
  }
  return plain;
}

void PrintLine(const std::string& label, double ratio, double limit, int& misses) {
  if (limit <= 0) {
    std::printf("  %-50s %6.3f  (no target)\n", label.c_str(), ratio);
    return;
  }
  // A ratio equal to the limit passes. The caller's miss count grows only here, so a series
  // without a target cannot add to it.
  const bool pass = ratio <= limit;
  misses += pass ? 0 : 1;
  std::printf("  %-50s %6.3f  target <= %.2f  %s\n", label.c_str(), ratio, limit,
              pass ? "PASS" : "MISS");
}

}  // namespace

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    // Only medians are kept. A case that ended in an error stores nothing and is treated later as
    // not measured.
    if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median" || run.error_occurred) {
      continue;
    }
    const std::string name = PlainName(run.run_name.str());
    // Seconds, whatever unit the case reports in.
    const double seconds =
        run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    // The first median under a name wins. order_ keeps the order of arrival, which the map loses
    // and PrintGrowth needs to find the first member of a series.
    if (medians_.emplace(name, seconds).second) {
      order_.push_back(name);
    }
  }
}

int RatioReporter::PrintAgainstBoost() const {
  std::printf("\nratios (median of repetitions, ours / Boost.Interprocess)\n");
  int misses = 0;
  for (const std::string& name : order_) {
    const size_t at = name.find(kOurs);
    if (at == std::string::npos || name.rfind("store_sorted/", 0) == 0) {
      continue;
    }
    std::string boostName = name;
    // sizeof counts the terminating zero, so one is taken off to replace exactly the six
    // characters of "/ours/".
    boostName.replace(at, sizeof kOurs - 1, kBoost);
    const auto boost = medians_.find(boostName);
    std::string label = "boost " + name;
    // One character less than the whole marker is erased, which leaves a slash: "boost
    // store/ours/get/10" becomes "boost store/get/10". The marker is searched for again because
    // the added word has shifted it.
    label.erase(label.find(kOurs), sizeof kOurs - 2);
    if (boost == medians_.end()) {
      std::printf("  %-50s no Boost counterpart measured  MISS\n", label.c_str());
      ++misses;
      continue;
    }
    PrintLine(label, medians_.at(name) / boost->second, kAgainstBoost, misses);
  }
  return misses;
}

int RatioReporter::PrintCraftedAgainstHonest() const {
  std::printf(
      "\nratios (median of repetitions, crafted region / honest region of the same size;"
      " target %.2f plus %.0f ms)\n",
      kCraftedAgainstHonest, kCraftedSlackSeconds * 1000);
  int misses = 0;
  for (const std::string& name : order_) {
    const size_t at = name.find(kCrafted);
    if (at == std::string::npos) {
      continue;
    }
    std::string honestName = name;
    honestName.replace(at, sizeof kCrafted - 1, kHonest);
    const auto honest = medians_.find(honestName);
    std::string label = name;
    label.replace(at, sizeof kCrafted - 1, " ");
    if (honest == medians_.end()) {
      std::printf("  %-50s no honest counterpart measured  MISS\n", label.c_str());
      ++misses;
      continue;
    }
    const double crafted = medians_.at(name);
    // With an honest median of 2 ms the limit is 3 * 2 + 5 = 11 ms, so a crafted median of 10 ms
    // passes although the printed ratio is 5.000. The slack keeps very short cases from failing on
    // noise.
    const double limit = kCraftedAgainstHonest * honest->second + kCraftedSlackSeconds;
    const bool pass = crafted <= limit;
    misses += pass ? 0 : 1;
    std::printf("  %-50s %8.3f  (%.3f ms against %.3f ms)  %s\n", label.c_str(),
                crafted / honest->second, crafted * 1000, honest->second * 1000,
                pass ? "PASS" : "MISS");
  }
  return misses;
}

int RatioReporter::PrintGrowth() const {
  std::printf("\nratios (median of repetitions, size n / the smallest size)\n");
  int misses = 0;
  std::map<std::string, std::string> firstOfSeries;
  for (const std::string& name : order_) {
    for (const GrowthTarget& target : kGrowthTargets) {
      if (name.rfind(target.prefix, 0) != 0) {
        continue;
      }
      const std::string series = name.substr(0, name.rfind('/'));
      // emplace leaves an existing entry alone, so this is the first name reported for the series.
      // It is the smallest size because the cases are registered in ascending order. For
      // "queue/post/100" the series is "queue/post", its first member "queue/post/0" and the label
      // "queue native post 100 / 0".
      const auto first = firstOfSeries.emplace(series, name).first->second;
      if (first == name) {
        break;
      }
      const std::string what = series.substr(std::string(target.prefix).size());
      const std::string label = std::string(target.family) + " native " + what + " " +
                                name.substr(name.rfind('/') + 1) + " / " +
                                first.substr(first.rfind('/') + 1);
      PrintLine(label, medians_.at(name) / medians_.at(first), target.limit, misses);
      break;
    }
  }
  return misses;
}

int RatioReporter::PrintRatios() const {
  const int misses = PrintAgainstBoost() + PrintGrowth() + PrintCraftedAgainstHonest();
  std::printf("\n%d of the ratios missed their targets\n", misses);
  return misses;
}

}  // namespace kx::bench
