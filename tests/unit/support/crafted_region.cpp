/*
 * Builds a region through its normal operations, then rewrites link words so that lists and trees
 * take an unusual shape. Fragments take two stages: ReserveFragments claims blocks while the space
 * is fresh, and Fragment frees every other one once later allocations are done. The relinking
 * helpers write both directions of each link, so that forward and backward walks agree.
 * WalledQueue runs the stages in that order and sets built only at the end.
 */
#include "crafted_region.h"

#include <algorithm>
#include <random>

#include "fake_window_system.h"
#include "region/agent_registry.h"
#include "region/allocator.h"
#include "region/block_words.h"
#include "region/message_queue.h"

namespace kx::crafted {

std::vector<RegionOffset> ReserveFragments(RegionView& region, int64_t count) {
  std::vector<RegionOffset> payloads;
  for (int64_t i = 0; i < 2 * count + 1; ++i) {
    const RegionOffset payload = AllocateBlock(region, 8);
    if (payload == 0) {
      return {};
    }
    payloads.push_back(payload);
  }
  return payloads;
}

std::vector<int64_t> Fragment(RegionView& region, const std::vector<RegionOffset>& reserved) {
  std::vector<int64_t> blocks;
  // Three fragments mean 7 reserved payloads, so i takes 5, 3 and 1; the next subtraction wraps
  // size_t to a huge value, which ends the loop. An empty list wraps at once and frees nothing.
  for (size_t i = reserved.size() - 2; i < reserved.size(); i -= 2) {
    if (FreeBlock(region, reserved[i])) {
      blocks.push_back(reserved[i] - kBlockPayload);
    }
  }
  std::reverse(blocks.begin(), blocks.end());
  return blocks;
}

void LinkFreeList(RegionView& region, const std::vector<int64_t>& order, int64_t last) {
  int64_t prev = kHeadSentinel;
  for (const int64_t block : order) {
    region.SetI32(prev + kBlockNextFree, static_cast<int32_t>(block));
    region.SetI32(block + kBlockPrevFree, static_cast<int32_t>(prev));
    prev = block;
  }
  region.SetI32(prev + kBlockNextFree, static_cast<int32_t>(last));
  region.SetI32(last + kBlockPrevFree, static_cast<int32_t>(prev));
}

void ShuffleFragments(RegionView& region, const std::vector<int64_t>& fragments, uint32_t seed) {
  // Needs at least one fragment and one free block after them, which gets linked straight to the
  // tail sentinel. It is read first because relinking overwrites the last fragment's next link.
  const int64_t rest = NextFree(region, fragments.back());
  std::vector<int64_t> order = Shuffled(fragments, seed);
  order.push_back(rest);
  LinkFreeList(region, order, kTailSentinel);
}

void RelinkQueue(RegionView& region, RegionOffset head, const std::vector<RegionOffset>& order) {
  int64_t prev = head;
  for (const RegionOffset node : order) {
    region.SetI32(prev + kQueueNext, node);
    region.SetI32(node + kQueuePrev, static_cast<int32_t>(prev));
    prev = node;
  }
  // Closes the ring; with an empty order the head links to itself both ways.
  region.SetI32(prev + kQueueNext, head);
  region.SetI32(head + kQueuePrev, static_cast<int32_t>(prev));
}

std::vector<RegionOffset> NodesNamingOneRecord(RegionView& region, RegionOffset node,
                                               int64_t count) {
  // Here link is the offset of the word to fill, not of a node: the root's left word while the
  // tree is empty, otherwise the right word of the rightmost node.
  int64_t link = kAgentRoot + kNodeLeft;
  int64_t parent = kAgentRoot;
  while (region.I32(link) != 0) {
    parent = region.I32(link);
    link = parent + kNodeRight;
  }
  std::vector<RegionOffset> added;
  for (int64_t i = 0; i < count; ++i) {
    const RegionOffset made = AllocateBlock(region, kNameNodeSize);
    if (made == 0) {
      return {};
    }
    region.SetI32(made + kNodeLeft, 0);
    region.SetI32(made + kNodeRight, 0);
    region.SetI32(made + kNodeParent, static_cast<int32_t>(parent));
    for (const int32_t field : {kNodeName, kNodeValue, kNodeValueLength}) {
      region.SetI32(made + field, region.I32(int64_t{node} + field));
    }
    region.SetI32(link, made);
    added.push_back(made);
    parent = made;
    link = made + kNodeRight;
  }
  return added;
}

int64_t NodesInBytes(int64_t bytes) {
  return bytes / (kBlockPayload + kNameNodeSize);
}

WalledQueue::WalledQueue(int64_t fragments, int64_t posts, int wall)
    : bytes(static_cast<size_t>(kRegionSize), 0), view(bytes.data(), bytes.size()) {
  InitializeRegion(view);
  test::FakeWindowSystem windows;
  RegionOffset node = 0;
  if (RegisterAgent(view, "agent", windows, node) != ConnectResult::kConnected) {
    return;
  }
  head = PostQueueOf(ResolveAgentRecord(view, node));
  const std::vector<RegionOffset> reserved = ReserveFragments(view, fragments);
  if (reserved.empty()) {
    return;
  }
  for (int64_t i = 0; i < posts; ++i) {
    queued.push_back(EnqueueMessage(view, head, 0, Packet{}));
    for (int w = 0; w < wall; ++w) {
      if (queued.back() == 0 || AllocateBlock(view, 8) == 0) {
        return;
      }
    }
  }
  // Released only now, so that neither the posts nor their walls could settle in the fragments.
  fragmentBlocks = Fragment(view, reserved);
  built = static_cast<int64_t>(fragmentBlocks.size()) == fragments;
}

std::vector<int64_t> Shuffled(std::vector<int64_t> items, uint32_t seed) {
  std::shuffle(items.begin(), items.end(), std::mt19937(seed));
  return items;
}

std::vector<RegionOffset> Shuffled(std::vector<RegionOffset> items, uint32_t seed) {
  std::shuffle(items.begin(), items.end(), std::mt19937(seed));
  return items;
}

}  // namespace kx::crafted
