/*
 * Writes damage and crafted shapes straight into the region's words. DamageWord cuts one 64-bit
 * choice into the place and the new value, so the same number damages the same region alike.
 * CraftFreeList and CraftQueue first lengthen a list, then walk it, shuffle what they found by
 * `seed` and relink it. Both walks are bounded, so they also end on links that run in a circle.
 */
#include "region_damage.h"

#include "crafted_region.h"
#include "region/block_words.h"
#include "region/message_queue.h"

namespace kx::sim {

namespace {

// The blocks of the free list between the sentinels, as linked; empty when
// the walk does not reach the tail.
std::vector<int64_t> FreeBlocks(const RegionView& region) {
  std::vector<int64_t> blocks;
  int64_t block = NextFree(region, kHeadSentinel);
  while (block != kTailSentinel) {
    // The block is checked before its own link is read.
    if (!IsPlausibleBlock(region, block) ||
        static_cast<int64_t>(blocks.size()) > region.MaxWalkSteps()) {
      return {};
    }
    blocks.push_back(block);
    block = NextFree(region, block);
  }
  return blocks;
}

int64_t DamagedOffset(const RegionView& region, const std::vector<RegionOffset>& targets,
                      uint64_t choice) {
  // Bits 8 to 23 give the place, bits 4 and 5 the kind of value, and the upper 32 bits its random
  // part.
  const auto word = static_cast<int64_t>(choice >> 8 & 0xFFFF);
  switch (choice % 3) {
    case 0:
      return 4 * (word % (kBlockAreaStart / 4));
    case 1:
      if (!targets.empty()) {
        // One number picks both the target and one of its first 16 words: 37 with 3 targets takes
        // target 1, 20 bytes in.
        return targets[static_cast<size_t>(word) % targets.size()] + 4 * (word % 16);
      }
      [[fallthrough]];
    default:
      // A 128th of the mapping's size, counted in 4-byte words, is its lowest 32nd: 32 KiB of a 1
      // MiB mapping.
      return kBlockAreaStart + 4 * (word % (region.MappedSize() / 128));
  }
}

int32_t DamagedValue(const RegionView& region, int64_t offset, uint64_t choice) {
  const auto random = static_cast<uint32_t>(choice >> 32);
  switch (choice >> 4 & 3) {
    case 0:
      return static_cast<int32_t>(random);
    case 1:
      return 0;
    case 2:
      // Multiples of 8 from the area's start, up to 262136 bytes past it.
      return static_cast<int32_t>(kBlockAreaStart + 8 * (random % 0x8000));
    default:
      return region.I32(offset) ^ static_cast<int32_t>(1u << (random % 32));
  }
}

}  // namespace

std::vector<RegionOffset> QueueNodes(const RegionView& region, RegionOffset head) {
  std::vector<RegionOffset> nodes;
  RegionOffset node = region.I32(int64_t{head} + kQueueNext);
  while (node != head) {
    // An empty queue's head links to itself and skips the loop, so callers get the same empty
    // result for it as for a broken one.
    if (node <= 0 || static_cast<int64_t>(nodes.size()) > region.MaxWalkSteps()) {
      return {};
    }
    nodes.push_back(node);
    node = region.I32(int64_t{node} + kQueueNext);
  }
  return nodes;
}

void DamageWord(RegionView& region, const std::vector<RegionOffset>& targets, uint64_t choice) {
  const int64_t offset = DamagedOffset(region, targets, choice);
  region.SetI32(offset, DamagedValue(region, offset, choice));
}

bool CraftFreeList(RegionView& region, int64_t count, uint32_t seed) {
  const std::vector<RegionOffset> reserved = crafted::ReserveFragments(region, count);
  if (reserved.empty()) {
    return false;
  }
  (void)crafted::Fragment(region, reserved);
  // The walk comes after the fragments are made, so it gathers them together with the blocks that
  // were free before.
  const std::vector<int64_t> blocks = FreeBlocks(region);
  if (blocks.empty()) {
    return false;
  }
  crafted::LinkFreeList(region, crafted::Shuffled(blocks, seed), kTailSentinel);
  return true;
}

bool CraftQueue(RegionView& region, RegionOffset head, int64_t count, uint32_t seed) {
  // An odd check: every node offset is a multiple of 8, so no agent's
  // request can be taken for one of these, nor can they pass for a wake.
  constexpr int32_t kNobodysCheck = 1;
  const Packet empty;
  for (int64_t i = 0; i < count; ++i) {
    if (EnqueueMessage(region, head, kNobodysCheck, empty) == 0) {
      return false;
    }
  }
  // Nodes that were queued before the call are gathered and shuffled too.
  const std::vector<RegionOffset> nodes = QueueNodes(region, head);
  if (nodes.empty()) {
    return false;
  }
  crafted::RelinkQueue(region, head, crafted::Shuffled(nodes, seed));
  return true;
}

}  // namespace kx::sim
