// Read-only walks over the region's structures, for the invariant check and
// for tools that show a region: the blocks in address order, a name tree in
// key order, a queue from oldest to newest. Every walk is bounded and stops
// at the first link that leads outside the mapping, so it ends on any bytes.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "region/block_words.h"
#include "region/layout.h"
#include "region/name_tree.h"
#include "region/region_view.h"
#include "region/tree_links.h"

namespace kx {

enum class WalkStatus {
  kComplete,  // every element was visited
  kStopped,   // the visitor asked to stop
  kBroken,    // a link or size led outside the structure; see WalkResult::at
};

struct WalkResult {
  WalkStatus status = WalkStatus::kComplete;
  int64_t at = 0;  // the offset where the walk broke
};

struct BlockInfo {
  int64_t offset = 0;  // block offset B; the payload starts at B + 8
  int32_t sizeTag = 0;
  int64_t size = 0;
  bool inUse = false;
  int32_t footer = 0;  // the word at B + size
};

// Visits the blocks from the start of the block area up to, not including,
// the tail sentinel. Breaks at a block of size below 8, one outside the
// mapping, or one reaching past the tail sentinel.
template <typename Visit>
WalkResult WalkBlocks(const RegionView& region, Visit&& visit) {
  int64_t cur = kBlockAreaStart;
  while (cur < kTailSentinel) {
    BlockInfo block;
    block.offset = cur;
    block.sizeTag = SizeTag(region, cur);
    block.size = block.sizeTag & kSizeMask;
    if (!region.Contains(cur, 8) || block.size < 8 || block.size > kTailSentinel - cur) {
      return {WalkStatus::kBroken, cur};
    }
    block.inUse = (block.sizeTag & kInUseBit) != 0;
    block.footer = region.I32(cur + block.size);
    if (!visit(block)) {
      return {WalkStatus::kStopped, cur};
    }
    cur += block.size;
  }
  return {};
}

struct TreeNodeInfo {
  int64_t offset = 0;
  int64_t reachedFrom = 0;  // the node (or root pseudo-node) whose link led here
  int32_t left = 0;
  int32_t right = 0;
  int32_t parent = 0;  // as stored
  int32_t name = 0;
  int32_t value = 0;
  int32_t valueLength = 0;
  bool keyReadable = false;
  std::string_view key;  // into the region; empty when not readable
};

// Visits the nodes of the tree under `root` in key order (in-order). Breaks
// at a link that names no node and after MaxWalkSteps nodes (a cycle).
template <typename Visit>
WalkResult WalkTree(const RegionView& region, RegionOffset root, Visit&& visit) {
  struct Pending {
    int64_t node;
    int64_t from;
  };
  std::vector<Pending> stack;
  int64_t cur = region.I32(root + kNodeLeft);
  int64_t from = root;
  int64_t steps = region.MaxWalkSteps();
  while (cur != 0 || !stack.empty()) {
    while (cur != 0) {
      if (--steps < 0 || !IsNodeOffset(region, cur)) {
        return {WalkStatus::kBroken, cur};
      }
      stack.push_back({cur, from});
      from = cur;
      cur = region.I32(cur + kNodeLeft);
    }
    const Pending top = stack.back();
    stack.pop_back();
    TreeNodeInfo info;
    info.offset = top.node;
    info.reachedFrom = top.from;
    info.left = region.I32(top.node + kNodeLeft);
    info.right = region.I32(top.node + kNodeRight);
    info.parent = region.I32(top.node + kNodeParent);
    info.name = region.I32(top.node + kNodeName);
    info.value = region.I32(top.node + kNodeValue);
    info.valueLength = region.I32(top.node + kNodeValueLength);
    info.keyReadable = ReadKey(region, info.name, info.key);
    if (!visit(info)) {
      return {WalkStatus::kStopped, top.node};
    }
    cur = info.right;
    from = top.node;
  }
  return {};
}

struct QueueNodeInfo {
  int64_t offset = 0;
  int64_t reachedFrom = 0;  // the element whose next led here
  int32_t check = 0;
  int32_t checkComplement = 0;
  int32_t prev = 0;
  int32_t next = 0;
  int32_t length = 0;
  int32_t command = 0;
};

// Visits the nodes of the queue whose head is at `head`, oldest first. Breaks
// at a link that leaves the block area or the mapping, and after
// MaxWalkSteps nodes (a cycle that misses the head).
template <typename Visit>
WalkResult WalkQueue(const RegionView& region, RegionOffset head, Visit&& visit) {
  int64_t from = head;
  int64_t cur = region.I32(head + kQueueNext);
  for (int64_t steps = region.MaxWalkSteps(); cur != head; --steps) {
    if (steps == 0 || cur < kBlockAreaStart || !region.Contains(cur, kQueuePayload)) {
      return {WalkStatus::kBroken, cur};
    }
    QueueNodeInfo info;
    info.offset = cur;
    info.reachedFrom = from;
    info.check = region.I32(cur + kQueueCheck);
    info.checkComplement = region.I32(cur + kQueueCheckComplement);
    info.prev = region.I32(cur + kQueuePrev);
    info.next = region.I32(cur + kQueueNext);
    info.length = region.I32(cur + kQueueLength);
    info.command = region.I32(cur + kQueueCommand);
    if (!visit(info)) {
      return {WalkStatus::kStopped, cur};
    }
    from = cur;
    cur = info.next;
  }
  return {};
}

}  // namespace kx
