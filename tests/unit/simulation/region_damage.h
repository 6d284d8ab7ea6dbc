// What the simulation does to the region's bytes behind the agents' backs:
// words overwritten as a crashed or hostile process leaves them, and shapes
// that honest operations never build but a hostile process can (a long free
// list out of address order, a queue of many crafted nodes out of address
// order).
#pragma once

#include <cstdint>
#include <vector>

#include "region/layout.h"
#include "region/region_view.h"

namespace kx::sim {

// The nodes of the queue at `head`, as its next links reach them; empty
// when the walk does not come back to the head.
std::vector<RegionOffset> QueueNodes(const RegionView& region, RegionOffset head);

// Overwrites one word: a header word, a word of one of `targets` (records
// and queue nodes of live agents) or of the low block area, with a random
// value, 0, another block's offset or the word with one bit flipped. All
// chosen by `choice`.
void DamageWord(RegionView& region, const std::vector<RegionOffset>& targets, uint64_t choice);

// Frees `count` small blocks between used ones and relinks the whole free
// list in an order fixed by `seed`; false when the region could not hold
// them.
bool CraftFreeList(RegionView& region, int64_t count, uint32_t seed);

// Queues `count` empty nodes whose check no agent's node has in the queue
// at `head`, and relinks the whole queue in an order fixed by `seed`; false
// when the region could not hold them.
bool CraftQueue(RegionView& region, RegionOffset head, int64_t count, uint32_t seed);

}  // namespace kx::sim
