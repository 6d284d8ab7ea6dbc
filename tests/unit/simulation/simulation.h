// A deterministic simulation of many agents on one fake desktop: a seeded
// list of steps (posts, requests, pumps, connects, disconnects, second
// starts, kills between operations and in the middle of one, takeovers of
// dead names, peers that hang or stop, hostile window words and system
// messages, store operations, damaged and crafted region bytes, links
// pointed at another structure's live block) run over the portable layers,
// with the protocol's promises checked after every step. Each step names
// the agents and store entries whose operations it calls; every other
// agent's and entry's data must read after the step as it did before.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kx::sim {

struct Step {
  uint32_t op;
  uint32_t a;
  uint32_t b;
  uint32_t c;
};

// The steps a seed stands for.
std::vector<Step> StepsOf(uint64_t seed, size_t count);

struct Outcome {
  // Empty when every check held.
  std::string failure;
  // The step at which the failure was seen.
  size_t failedAt = 0;
  // What the run did.
  int64_t posts = 0;
  int64_t requests = 0;
  int64_t replies = 0;
  int64_t kills = 0;
  // Agents killed after their k-th region write, and how many of those
  // kills left damage that CheckRegion named.
  int64_t midWriteKills = 0;
  int64_t damagingKills = 0;
  int64_t hostileWords = 0;
  int64_t systemMessages = 0;
  // Operations tried while another process held the mutex past the limit.
  int64_t heldOperations = 0;
  int64_t damagedWords = 0;
  // Crafted shapes, and how many of them CheckRegion named.
  int64_t craftedShapes = 0;
  int64_t rejectedShapes = 0;
  // Links pointed at another structure's live block by a cross step.
  int64_t crossedLinks = 0;
  // The most words one region operation read, on a region that nothing
  // damaged and on one that something did.
  int64_t maxHonestReads = 0;
  int64_t maxDamagedReads = 0;
};

// Runs the steps on a fresh desktop.
Outcome Run(const std::vector<Step>& steps);

// A description of one step, for a failure's step list.
std::string Describe(const Step& step);

}  // namespace kx::sim
