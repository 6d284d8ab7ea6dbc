/*
 * Turns the samples and counters of a finished contention run into printed tables and into ratios
 * for the final summary. Both paths read the same results and change nothing in them. The printed
 * rows pool the calls of every round, while the ratios are formed inside each round and then
 * reduced to their median, so a ratio worked out from two printed rows can differ from the one in
 * the summary.
 */
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "contention_results.h"

namespace kx::bench {

namespace {

// Indexed by call kind, and the row names by side as well, so the order must match the kind and
// side constants that index the samples.
constexpr const char* kCallNames[kCallKinds] = {"request", "post", "store set"};
constexpr const char* kRowNames[kCallKinds][kCallSides] = {
    {"AgentSendToIm 64 B", "bare request"},
    {"AgentPostToIm 64 B", "bare post"},
    {"SharedValueSetInt32", "bare store set"}};
// Delays beyond the idle median that a game notices: a millisecond, a
// quarter of a 60 Hz frame, a whole frame.
constexpr double kDelaysMilliseconds[] = {1, 4, 16};

// Targets for the ratios below. With 1.15, for example, a bare p50 of 0.040 ms corresponds to
// 0.046 ms for the library.
constexpr double kLibraryOverBareP50 = 1.15;
constexpr double kLibraryOverBareP99 = 1.30;
constexpr double kTailOverMedian = 2.0;
constexpr double kF8OverF4 = 2.3;
// Unlike the four targets above, which go to Cost, this one goes to Rate.
constexpr double kFairness = 0.95;
// A call's mutex pairs: the pairs of its bare pattern (a request's two in
// the sender and two in the receiver, a post's one on the sender's side, a
// store set's one) plus the time the library's call takes beyond that
// pattern, in units of one mutex pair, at p50 under the same load. A pair
// the library added would cost one more hand-off; a lock held longer
// delays every waiter behind it.
constexpr double kBarePairs[kCallKinds] = {4, 1, 1};
constexpr double kPairsPerCall[kCallKinds] = {5.0, 1.25, 1.10};

const std::vector<Samples>& Rounds(const ContentionResults& results, size_t load, size_t kind,
                                   size_t side) {
  return results.samples[load][kind][side];
}

double MedianOverRounds(const ContentionResults& results,
                        const std::function<double(size_t round)>& ratio) {
  std::vector<double> ratios;
  const size_t rounds = Rounds(results, kIdleLoad, kRequestCall, kLibrarySide).size();
  for (size_t round = 0; round < rounds; ++round) {
    ratios.push_back(ratio(round));
  }
  return Median(ratios);
}

double RoundQuantile(const ContentionResults& results, size_t load, size_t kind, size_t side,
                     size_t round, double q) {
  // at() throws if this cell has fewer rounds than the cell MedianOverRounds counted.
  return Quantile(Rounds(results, load, kind, side).at(round), q);
}

void PrintRow(const ContentionResults& results, size_t load, size_t kind, size_t side) {
  const Samples pooled = Pooled(Rounds(results, load, kind, side));
  const Distribution d = Summarise(pooled);
  // The idle median of the same call and side, so library and bare rows are each measured against
  // their own undisturbed speed. With an idle p50 of 0.05 ms the three limits are 1.05, 4.05 and
  // 16.05 ms.
  const double idle = Quantile(Pooled(Rounds(results, kIdleLoad, kind, side)), 0.5);
  std::printf("  %-21s %-5s %7.3f %7.3f %7.3f %7.3f %7.3f", kRowNames[kind][side],
              kLoads[load].name, d.p50, d.p90, d.p99, d.p999, d.max);
  for (double delay : kDelaysMilliseconds) {
    std::printf(" %7.0f", PerTenThousandOver(pooled, idle + delay));
  }
  std::printf("\n");
}

void PrintTable(const ContentionResults& results) {
  std::printf(
      "  bare request: a mutex pair, SendMessageW whose receiver takes 2 pairs, a pair;\n"
      "  bare post: PostMessageW under a pair, 1 pair in the receiver; bare store set: 1 pair\n"
      "  (all on the region's own mutex; ms per call over every round; the last three columns\n"
      "  count the calls per 10,000 that took over 1, 4 and 16 ms more than their idle p50)\n");
  // The column widths repeat those in PrintRow and have to change together with them.
  std::printf("  %-21s %-5s %7s %7s %7s %7s %7s %7s %7s %7s\n", "call", "load", "p50", "p90", "p99",
              "p99.9", "max", "+1ms", "+4ms", "+16ms");
  for (size_t kind = 0; kind < kCallKinds; ++kind) {
    for (size_t load = 0; load < kLoadCount; ++load) {
      for (size_t side = 0; side < kCallSides; ++side) {
        PrintRow(results, load, kind, side);
      }
    }
  }
}

// Takes the figure from each flood first and the median afterwards, so figures printed side by
// side may come from different rounds.
double MedianOf(const std::vector<FloodWindow>& floods,
                const std::function<double(const FloodWindow&)>& figure) {
  std::vector<double> values;
  for (const FloodWindow& flood : floods) {
    values.push_back(figure(flood));
  }
  return Median(values);
}

// Worked through for one flood of 1 s: 1000 posts made, 875 left queued and 280,000 bytes taken
// give 87.5 % queued, 320 B each and 280,000 B per s. With 1 MiB free, the region would fill after
// 3.7 s. It would then hold about 3277 posts, which at 2000 drained per s take 1.6 s.
void PrintFloods(const ContentionResults& results) {
  const auto& floods = results.floods;
  const double made = MedianOf(floods, [](const auto& f) { return f.postsMade / f.seconds; });
  const double queued =
      MedianOf(floods, [](const auto& f) { return f.queuedGrowth / f.postsMade; });
  // Divided by the posts left queued, not by those made, since this is the space that one waiting
  // post occupies.
  const double bytesPerPost =
      MedianOf(floods, [](const auto& f) { return f.bytesTaken / f.queuedGrowth; });
  const double bytesPerSecond =
      MedianOf(floods, [](const auto& f) { return f.bytesTaken / f.seconds; });
  const double drained = MedianOf(floods, [](const auto& f) { return f.backlog / f.drainSeconds; });
  const double free = results.idleFreeBytes;
  std::printf(
      "\n  flooded IM client (F8 with the game idle, %.2f s per round, median of the rounds):\n"
      "    %.0f posts made per s, %.1f %% of them left queued (%.0f B of region each)\n"
      "    the region's %.2f MiB free fill after %.1f s; the backlog drains at %.0f posts "
      "per s, a full region's in %.1f s\n",
      MedianOf(floods, [](const auto& f) { return f.seconds; }), made, 100 * queued, bytesPerPost,
      free / (1 << 20), free / bytesPerSecond, drained, free / bytesPerPost / drained);
}

// The slowest process's count over the fastest's: 95 against 100 calls gives 0.95, and a single
// process that got nowhere gives 0. If no process made a call the result is 0 as well, which
// avoids dividing by zero.
double Fairness(const Operations& operations) {
  const auto [low, high] = std::minmax_element(operations.begin(), operations.end());
  return *high == 0 ? 0 : static_cast<double>(*low) / static_cast<double>(*high);
}

void AddCallRatios(const ContentionResults& results, size_t kind, RatioTable& ratios) {
  for (size_t load = 0; load < kLoadCount; ++load) {
    const std::string name =
        std::string("contention ") + kCallNames[kind] + " " + kLoads[load].name + " ";
    auto quantileRatio = [&](double q) {
      return MedianOverRounds(results, [&](size_t round) {
        return RoundQuantile(results, load, kind, kLibrarySide, round, q) /
               RoundQuantile(results, load, kind, kBareSide, round, q);
      });
    };
    ratios.Cost(name + "library / bare p50", quantileRatio(0.5), kLibraryOverBareP50);
    ratios.Cost(name + "library / bare p99", quantileRatio(0.99), kLibraryOverBareP99);
    // Both quantiles come from the library side, so this shows how far its own tail stretches
    // under the load, whatever the bare pattern does.
    ratios.Cost(
        name + "p99 / p50",
        MedianOverRounds(results,
                         [&](size_t round) {
                           return RoundQuantile(results, load, kind, kLibrarySide, round, 0.99) /
                                  RoundQuantile(results, load, kind, kLibrarySide, round, 0.5);
                         }),
        kTailOverMedian);
    ratios.Cost(name + "mutex pairs",
                MedianOverRounds(
                    results,
                    [&](size_t round) {
                      // Can be negative when the library's median beats the bare one, which puts
                      // the result below the bare pattern's own pairs.
                      const double beyond =
                          RoundQuantile(results, load, kind, kLibrarySide, round, 0.5) -
                          RoundQuantile(results, load, kind, kBareSide, round, 0.5);
                      // The bare store set is exactly one mutex pair, so its p50 under the same
                      // load and in the same round serves as the unit. For a request at 0.050 ms
                      // against 0.040 ms bare, with a pair at 0.010 ms, this gives 4 + 1 = 5.0,
                      // just the target.
                      return kBarePairs[kind] + beyond / RoundQuantile(results, load, kStoreCall,
                                                                       kBareSide, round, 0.5);
                    }),
                kPairsPerCall[kind]);
  }
  // One ratio per call kind, outside the loop over loads because it compares two of them. A p50
  // growing in step with the flooders, from 4 to 8, would give 2.0.
  ratios.Cost(
      std::string("contention ") + kCallNames[kind] + " p50 F8 / F4",
      MedianOverRounds(results,
                       [&](size_t round) {
                         return RoundQuantile(results, kF8Load, kind, kLibrarySide, round, 0.5) /
                                RoundQuantile(results, kF4Load, kind, kLibrarySide, round, 0.5);
                       }),
      kF8OverF4);
}

}  // namespace

void PrintContention(const ContentionResults& results) {
  PrintTable(results);
  PrintFloods(results);
  std::printf(
      "\n  fairness (min / max of calls per process): 8 store contenders over %.1f s "
      "%.3f, the 8 flooders over the flood windows %.3f\n",
      results.contenderSeconds, Fairness(results.contenderOperations),
      Fairness(results.flooderOperations));
  std::fflush(stdout);
}

void AddContentionRatios(const ContentionResults& results, RatioTable& ratios) {
  for (size_t kind = 0; kind < kCallKinds; ++kind) {
    AddCallRatios(results, kind, ratios);
  }
  ratios.Rate("contention fairness of 8 store contenders", Fairness(results.contenderOperations),
              kFairness);
  // Recorded without a target, unlike the store contenders' figure.
  ratios.Note("contention fairness of 8 flooders", Fairness(results.flooderOperations));
}

}  // namespace kx::bench
