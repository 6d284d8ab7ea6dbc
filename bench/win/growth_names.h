// What the benchmark and its peer agree on for the families that grow the
// work: registries of several sizes and queues of several depths.
#pragma once

#include <cstdint>
#include <string>

#include "agent/agent_names.h"

namespace kx::bench {

// Each registry size has a region of its own, in which the peer registers
// the addressee among `count` agents in all, in a shuffled order.
inline constexpr int kAgentCounts[] = {1, 10, 100};
inline constexpr const char* kAgentsAddressee = kImAgentName;
inline constexpr char kAgentsSender[] = "kxbench_agents_game";

inline std::wstring AgentsRegion(int count) {
  return L"kxbench_agents_" + std::to_wstring(count);
}

inline std::string FillerAgent(int index) {
  return GameAgentName(std::to_string(index));
}

// Each queue depth has an addressee of its own on the benchmark's region,
// whose post queue holds that many posts before every batch.
inline constexpr int kQueueDepths[] = {0, 100, 10000};
// Posts of the queue family go in batches of this size, and the queued
// posts repeat the batch's pattern (the last of every batch ends it), so
// that the end of a batch is still seen when older posts go first.
inline constexpr int64_t kQueueBatch = 100;

inline std::string QueueAgent(int depth) {
  return "kxbench_queue_" + std::to_string(depth);
}

}  // namespace kx::bench
