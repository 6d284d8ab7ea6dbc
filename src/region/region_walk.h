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
  int32_t left = 0;
  int32_t right = 0;
  int32_t parent = 0;  // as stored
  int32_t name = 0;
  int32_t value = 0;
  int32_t valueLength = 0;
  bool keyReadable = false;
  std::string_view key;  // into the region; empty when not readable
};

// Bytes that reading a key at `block` with `budget` left may scan.
inline int64_t KeyScanCost(const RegionView& region, int64_t block, int64_t budget) {
  if (block <= 0 || block >= region.MappedSize()) {
    return 0;
  }
  const int64_t available = region.MappedSize() - block;
  return available < budget + 1 ? available : budget + 1;
}

// Visits the nodes of the tree under `root` in key order (in-order). Breaks
// at a link that names no node, at a node whose parent link does not name the
// node it was reached from, at a node that links one child from both sides,
// and after MaxWalkSteps nodes. Together these visit no node twice. The keys
// of a valid tree lie in distinct blocks, so all of them together are shorter
// than the mapping; key reading stops once that much has been scanned, and
// the keys after that are reported unreadable.
template <typename Visit>
WalkResult WalkTree(const RegionView& region, RegionOffset root, Visit&& visit) {
  std::vector<int64_t> stack;
  int64_t cur = region.I32(int64_t{root} + kNodeLeft);
  int64_t from = root;
  int64_t steps = region.MaxWalkSteps();
  int64_t keyBudget = region.MappedSize();
  while (cur != 0 || !stack.empty()) {
    while (cur != 0) {
      if (--steps < 0 || !IsNodeOffset(region, cur) || region.I32(cur + kNodeParent) != from ||
          (region.I32(cur + kNodeLeft) != 0 &&
           region.I32(cur + kNodeLeft) == region.I32(cur + kNodeRight))) {
        return {WalkStatus::kBroken, cur};
      }
      stack.push_back(cur);
      from = cur;
      cur = region.I32(cur + kNodeLeft);
    }
    const int64_t top = stack.back();
    stack.pop_back();
    TreeNodeInfo info;
    info.offset = top;
    info.left = region.I32(top + kNodeLeft);
    info.right = region.I32(top + kNodeRight);
    info.parent = region.I32(top + kNodeParent);
    info.name = region.I32(top + kNodeName);
    info.value = region.I32(top + kNodeValue);
    info.valueLength = region.I32(top + kNodeValueLength);
    info.keyReadable = ReadKey(region, info.name, keyBudget, info.key);
    keyBudget -= info.keyReadable ? static_cast<int64_t>(info.key.size()) + 1
                                  : KeyScanCost(region, info.name, keyBudget);
    if (!visit(info)) {
      return {WalkStatus::kStopped, top};
    }
    cur = info.right;
    from = top;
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
  int64_t cur = region.I32(int64_t{head} + kQueueNext);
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
