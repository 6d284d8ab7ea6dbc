// Runs the simulation seed after seed for a while:
//   kxsimulate [seconds] [first seed]
// Seconds 0 runs the first seed alone. A failing seed is printed with its
// failure and the shortest list of its steps that still fails, and the
// program ends with 1.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "simulation.h"

namespace {

// Counts the start steps that StepsOf puts first, one per slot.
constexpr size_t kStepsPerSeed = 300;

// Leaves out one step after the other as long as the rest still fails.
std::vector<kx::sim::Step> Shortest(std::vector<kx::sim::Step> steps) {
  // Going from the last step to the first keeps the indexes still to try valid, since an erase
  // moves only the steps behind it. A list of 3 tries 2, 1, 0.
  for (size_t i = steps.size(); i-- > 0;) {
    std::vector<kx::sim::Step> shorter = steps;
    shorter.erase(shorter.begin() + static_cast<std::ptrdiff_t>(i));
    // Each trial runs in a new world, and any failure counts, even one that differs from the
    // first. A list of n steps costs n runs.
    if (!kx::sim::Run(shorter).failure.empty()) {
      steps = std::move(shorter);
    }
  }
  return steps;
}

int ReportFailure(uint64_t seed, const kx::sim::Outcome& outcome,
                  const std::vector<kx::sim::Step>& steps) {
  std::printf("FAILED seed %llu at step %zu: %s\n", static_cast<unsigned long long>(seed),
              outcome.failedAt, outcome.failure.c_str());
  // Run stops at the failing step, so later ones cannot matter. A failure at index 41 keeps 42
  // steps; one in the final drain has failedAt equal to the list's size, and the cap keeps the
  // range inside the list.
  const std::vector<kx::sim::Step> prefix(
      steps.begin(),
      steps.begin() + static_cast<std::ptrdiff_t>(std::min(outcome.failedAt + 1, steps.size())));
  const std::vector<kx::sim::Step> shortest = Shortest(prefix);
  std::printf("the shortest list of its steps that still fails (%zu):\n", shortest.size());
  for (const kx::sim::Step& step : shortest) {
    std::printf("  %s\n", kx::sim::Describe(step).c_str());
  }
  std::printf("rerun it alone: ./kx simulate 0 %llu\n", static_cast<unsigned long long>(seed));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is not a number reads as 0 and so runs one seed.
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  // Base 0 also takes a hexadecimal seed with 0x in front, and reads a leading 0 as octal.
  const uint64_t first = argc > 2 ? std::strtoull(argv[2], nullptr, 0) : 1;
  const auto start = std::chrono::steady_clock::now();
  kx::sim::Outcome total;
  uint64_t seeds = 0;
  double elapsed = 0;
  // The time is looked at only after a seed has passed, so at least one seed runs, and a seed
  // under way is finished even when the time is up.
  for (uint64_t seed = first;; ++seed) {
    const std::vector<kx::sim::Step> steps = kx::sim::StepsOf(seed, kStepsPerSeed);
    const kx::sim::Outcome outcome = kx::sim::Run(steps);
    if (!outcome.failure.empty()) {
      // The first failing seed ends the program without the summary below.
      return ReportFailure(seed, outcome, steps);
    }
    ++seeds;
    total.posts += outcome.posts;
    total.requests += outcome.requests;
    total.replies += outcome.replies;
    total.kills += outcome.kills;
    total.midWriteKills += outcome.midWriteKills;
    total.damagingKills += outcome.damagingKills;
    total.hostileWords += outcome.hostileWords;
    total.systemMessages += outcome.systemMessages;
    total.heldOperations += outcome.heldOperations;
    total.damagedWords += outcome.damagedWords;
    total.craftedShapes += outcome.craftedShapes;
    total.rejectedShapes += outcome.rejectedShapes;
    total.crossedLinks += outcome.crossedLinks;
    // The counts add up over the seeds, but these are the peak of a single operation, so the
    // largest is kept.
    total.maxHonestReads = std::max(total.maxHonestReads, outcome.maxHonestReads);
    total.maxDamagedReads = std::max(total.maxDamagedReads, outcome.maxDamagedReads);
    elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (elapsed >= seconds) {
      break;
    }
  }
  // Holds because a seed counted here passed, and so ran its whole list.
  const double steps = static_cast<double>(seeds * kStepsPerSeed);
  // int64_t is plain long on some platforms, while %lld needs long long.
  const auto figure = [](int64_t value) { return static_cast<long long>(value); };
  // The last seed is included: 3 seeds from 5 on print as 5 to 7. The rate is 0 when no time was
  // measured, which avoids a division by zero.
  std::printf(
      "seeds %llu to %llu passed: %.0f steps, %lld posts, %lld requests (%lld replied), %lld "
      "kills (%lld in the middle of an operation, %lld of them leaving damage), %lld hostile "
      "words, %lld system messages, %lld operations under a held mutex, %lld damaged words, %lld "
      "crafted shapes (%lld named by "
      "CheckRegion), %lld crossed links; at most %lld words read by one operation on an "
      "undamaged region, %lld on a damaged one; %.0f steps/s\n",
      static_cast<unsigned long long>(first), static_cast<unsigned long long>(first + seeds - 1),
      steps, figure(total.posts), figure(total.requests), figure(total.replies),
      figure(total.kills), figure(total.midWriteKills), figure(total.damagingKills),
      figure(total.hostileWords), figure(total.systemMessages), figure(total.heldOperations),
      figure(total.damagedWords), figure(total.craftedShapes), figure(total.rejectedShapes),
      figure(total.crossedLinks), figure(total.maxHonestReads), figure(total.maxDamagedReads),
      elapsed > 0 ? steps / elapsed : 0.0);
  return 0;
}
