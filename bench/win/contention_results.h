// What the contention family measures in its rounds, and the loads it
// measures under; filled by the family's run, read by its report.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "contention_names.h"
#include "latency_samples.h"
#include "ratio_table.h"

namespace kx::bench {

struct Load {
  const char* name;
  int flooders;  // processes flooding posts to the IM client
  int storers;   // processes looping store sets
};

inline constexpr Load kLoads[] = {
    {"idle", 0, 0}, {"F1", 1, 0}, {"F4", 4, 0}, {"F8", 8, 0}, {"S4", 0, 4}};
inline constexpr size_t kLoadCount = std::size(kLoads);
inline constexpr size_t kIdleLoad = 0;
inline constexpr size_t kF4Load = 2;
inline constexpr size_t kF8Load = 3;

// The calls, each made through the library and of bare platform calls.
inline constexpr size_t kRequestCall = 0;
inline constexpr size_t kPostCall = 1;
inline constexpr size_t kStoreCall = 2;
inline constexpr size_t kCallKinds = 3;
inline constexpr size_t kLibrarySide = 0;
inline constexpr size_t kBareSide = 1;
inline constexpr size_t kCallSides = 2;

// One F8 flood with the game idle, and the drain of its backlog after it.
struct FloodWindow {
  double seconds = 0;
  double postsMade = 0;
  double queuedGrowth = 0;
  double bytesTaken = 0;  // region bytes the growth of the backlog took
  double backlog = 0;     // posts queued when the flood stopped
  double drainSeconds = 0;
};

using Operations = std::array<int64_t, kLoadProcesses>;

struct ContentionResults {
  int callsPerCell = 0;
  // samples[load][call][side]: one Samples per round.
  std::array<std::array<std::array<std::vector<Samples>, kCallSides>, kCallKinds>, kLoadCount>
      samples;
  std::vector<FloodWindow> floods;
  // Free region bytes with no post queued at the IM client.
  double idleFreeBytes = 0;
  // Successful calls per process: the eight flooders over the flood
  // windows, the eight store contenders over the fairness windows.
  Operations flooderOperations{};
  Operations contenderOperations{};
  double contenderSeconds = 0;
};

// The table of distributions, the flood figures and the fairness.
void PrintContention(const ContentionResults& results);
void AddContentionRatios(const ContentionResults& results, RatioTable& ratios);

}  // namespace kx::bench
