// Region images as a hostile process could leave them, built from honest
// operations and then relinked: the tests and the benchmarks time or check
// the same images.
#pragma once

#include <cstdint>
#include <vector>

#include "region/layout.h"
#include "region/region_view.h"

namespace kx::crafted {

// Allocates room for `count` free 16-byte fragments, each between two used
// blocks: the payloads, every other one for Fragment to release once the
// blocks after them are allocated (which then need not walk past them).
// Empty when the region cannot hold them.
std::vector<RegionOffset> ReserveFragments(RegionView& region, int64_t count);

// Releases the reserved fragments, highest first so that each release finds
// a free block two blocks on; their block offsets in address order.
std::vector<int64_t> Fragment(RegionView& region, const std::vector<RegionOffset>& reserved);

// Relinks the free list from the head sentinel through `order` to `last`:
// still a doubly linked list of the same blocks, in any order.
void LinkFreeList(RegionView& region, const std::vector<int64_t>& order, int64_t last);

// Lists the fragments (in address order, as Fragment gives them) in a
// shuffled order fixed by `seed`, followed by the rest of the free list as it
// was: the same free blocks, listed out of address order.
void ShuffleFragments(RegionView& region, const std::vector<int64_t>& fragments, uint32_t seed);

// Relinks the queue at `head` through `order`: a well-formed queue of the
// same nodes whose order is no longer their address order.
void RelinkQueue(RegionView& region, RegionOffset head, const std::vector<RegionOffset>& order);

// Hangs `count` registry nodes below the rightmost node of the agent tree,
// each the right child of the one before, all naming the key and the record
// of registry node `node`: a well-linked tree whose every added entry is that
// one agent. The nodes added; empty when the region cannot hold them all
// (it then keeps those that fitted).
std::vector<RegionOffset> NodesNamingOneRecord(RegionView& region, RegionOffset node,
                                               int64_t count);
// How many of those nodes `bytes` of the block area hold.
int64_t NodesInBytes(int64_t bytes);

// An 8 MiB region holding `fragments` fragments low in the block area, then
// `posts` posts queued to one agent, each followed by `wall` used blocks (as
// a queue fills while other agents allocate between its posts), then the
// rest free.
struct WalledQueue {
  WalledQueue(int64_t fragments, int64_t posts, int wall);

  std::vector<uint8_t> bytes;
  RegionView view;
  RegionOffset head = 0;
  std::vector<RegionOffset> queued;
  std::vector<int64_t> fragmentBlocks;
  bool built = false;
};

// The items in an order fixed by `seed`.
std::vector<int64_t> Shuffled(std::vector<int64_t> items, uint32_t seed);
std::vector<RegionOffset> Shuffled(std::vector<RegionOffset> items, uint32_t seed);

}  // namespace kx::crafted
