/*
 * Tests a whole region against the rules the allocator, the store tree and the agent registry
 * depend on, without writing to it, and reports the first broken rule as text. Each stage relies
 * on the ones before it: the header words come first, then the walk over the blocks, which records
 * used and free blocks in address order. The free list is then compared with the recorded free
 * blocks. Last, the two trees and the agents' queues are walked, and what they point at is looked
 * up among the recorded used blocks.
 */
#include "region/check_region.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "region/block_words.h"
#include "region/region_walk.h"

namespace kx {

namespace {

// Digits are put in front, lowest first, so 56 gives 0x38. A negative value keeps its sign
// outside, -16 giving -0x10, and the do loop makes 0 come out as 0x0.
std::string Hex(int64_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  if (value < 0) {
    return "-" + Hex(-value);
  }
  std::string out;
  do {
    out.insert(out.begin(), kDigits[value & 15]);
    value >>= 4;
  } while (value != 0);
  return "0x" + out;
}

class Checker {
 public:
  explicit Checker(const RegionView& region) : region_(region) {}

  // Good for one call per Checker: the block lists are only appended to, and the text is moved out
  // on failure.
  RegionCheckResult Run() {
    if (CheckHeader() && CheckBlocks() && CheckFreeList() && CheckTree(kStoreRoot, "store") &&
        CheckTree(kAgentRoot, "registry")) {
      return {};
    }
    return {false, std::move(violation_)};
  }

 private:
  // Returns false so that a test can record its text and end its stage in one statement.
  bool Fail(std::string words) {
    violation_ = std::move(words);
    return false;
  }

  bool CheckWord(int64_t offset, int32_t expected, const char* what) {
    const int32_t actual = region_.I32(offset);
    if (actual != expected) {
      return Fail(std::string(what) + " at " + Hex(offset) + " is " + Hex(actual) + ", not " +
                  Hex(expected));
    }
    return true;
  }

  bool CheckHeader() {
    // The later tests use fixed offsets up to the tail sentinel, so the mapping's size is settled
    // before them.
    if (region_.MappedSize() < kRegionSize) {
      return Fail("the mapping of " + Hex(region_.MappedSize()) +
                  " bytes is smaller than the region");
    }
    return CheckWord(kRegionSizeField, static_cast<int32_t>(kRegionSize), "regionSize") &&
           CheckWord(kFreeListHeadField, kHeadSentinel, "freeListHead") &&
           CheckWord(kAllocLimitField, kHighGuard, "allocLimit") &&
           CheckWord(kHeadSentinel + kBlockSizeTag, kSentinelSize, "head sentinel sizeTag") &&
           CheckWord(kHeadSentinel + kBlockPrevFree, 0, "head sentinel prevFree") &&
           CheckWord(kLowGuard + kBlockSizeTag, kGuardTag, "low guard sizeTag") &&
           CheckWord(kHighGuard + kBlockSizeTag, kGuardTag, "high guard sizeTag") &&
           CheckWord(kTailSentinel + kBlockSizeTag, kSentinelSize, "tail sentinel sizeTag");
  }

  bool CheckBlock(const BlockInfo& block, bool previousFree) {
    if (block.footer != block.sizeTag) {
      return Fail("block " + Hex(block.offset) + " has footer " + Hex(block.footer) +
                  " but sizeTag " + Hex(block.sizeTag));
    }
    // A release merges with free neighbours at once, so two free blocks in a row mean a broken
    // merge. The head sentinel's tag has no in-use bit either, so it counts as free for the block
    // after it.
    if (!block.inUse && previousFree && block.offset != kHeadSentinel) {
      return Fail("free block " + Hex(block.offset) + " follows another free block");
    }
    return true;
  }

  bool CheckBlocks() {
    bool previousFree = false;
    int64_t last = 0;
    const WalkResult walk = WalkBlocks(region_, [&](const BlockInfo& block) {
      if (!CheckBlock(block, previousFree)) {
        return false;
      }
      previousFree = !block.inUse;
      last = block.offset;
      if (block.inUse) {
        usedBlocks_.emplace_back(block.offset, block.size);
      } else if (block.offset != kHeadSentinel) {
        freeBlocks_.push_back(block.offset);
      }
      return true;
    });
    // A stopped walk means CheckBlock has already stored its text; a broken one has none yet, so
    // it is written here.
    if (walk.status == WalkStatus::kStopped) {
      return false;
    }
    if (walk.status == WalkStatus::kBroken) {
      return Fail("the blocks do not tile the area: block " + Hex(walk.at) + " has size tag " +
                  Hex(SizeTag(region_, walk.at)));
    }
    if (last != kHighGuard) {
      return Fail("the last block before the tail sentinel is " + Hex(last) +
                  ", not the high guard");
    }
    return true;
  }

  bool CheckFreeList() {
    int64_t prev = kHeadSentinel;
    // One turn more than there are free blocks, for the link to the tail sentinel: two free blocks
    // make three links. A free block that is unlisted, listed twice or out of address order shows
    // up as a mismatch.
    for (size_t i = 0; i <= freeBlocks_.size(); ++i) {
      const int64_t expected = i < freeBlocks_.size() ? freeBlocks_[i] : kTailSentinel;
      const int64_t actual = NextFree(region_, prev);
      if (actual != expected) {
        return Fail("free list: after " + Hex(prev) + " comes " + Hex(actual) + ", not " +
                    Hex(expected));
      }
      if (PrevFree(region_, actual) != prev) {
        return Fail("free list: prevFree of " + Hex(actual) + " is " +
                    Hex(PrevFree(region_, actual)) + ", not " + Hex(prev));
      }
      // Only a link that matched a recorded block is followed, so a damaged list cannot lead the
      // loop astray.
      prev = actual;
    }
    return CheckWord(kTailSentinel + kBlockNextFree, 0, "tail sentinel nextFree");
  }

  // The size of the used block whose payload starts at `payload`, or 0.
  int64_t UsedBlockSize(int64_t payload) const {
    const int64_t block = payload - kBlockPayload;
    // Size 0 sorts before any real size, so the search lands on the block's own pair. The result
    // includes 8 bytes of tag words, which callers add to their payload: 56 bytes need 64. They
    // test for at least that, since an allocation keeps a remainder under 32 bytes.
    const auto it =
        std::lower_bound(usedBlocks_.begin(), usedBlocks_.end(), std::make_pair(block, int64_t{0}));
    return it != usedBlocks_.end() && it->first == block ? it->second : 0;
  }

  bool CheckNode(const TreeNodeInfo& node, const char* tree) {
    const auto where = [&] { return std::string(tree) + " node " + Hex(node.offset); };
    if (UsedBlockSize(node.offset) < kNameNodeSize + 8) {
      return Fail(where() + " is not a used block of 24 bytes");
    }
    // The 9 is 8 bytes of tag words and the NUL, so a key of 3 characters needs a block of 12 or
    // more; the allocator gives 16.
    if (!node.keyReadable || UsedBlockSize(node.name) < static_cast<int64_t>(node.key.size()) + 9) {
      return Fail(where() + " has no key block with its NUL at " + Hex(node.name));
    }
    // Keys must rise strictly, so a duplicate fails as well.
    if (havePreviousKey_ && CompareKeys(previousKey_, node.key) >= 0) {
      return Fail(where() + " is out of key order");
    }
    havePreviousKey_ = true;
    previousKey_ = node.key;
    return true;
  }

  bool CheckStoreValue(const TreeNodeInfo& node) {
    // Widened before the 8 is added, so a damaged length near the 32-bit limit cannot overflow.
    if (node.valueLength <= 0 || UsedBlockSize(node.value) < int64_t{node.valueLength} + 8) {
      return Fail("store node " + Hex(node.offset) + " has no value block of " +
                  Hex(node.valueLength) + " bytes at " + Hex(node.value));
    }
    return true;
  }

  bool CheckQueue(int64_t head, const char* queue, std::string_view agent) {
    const auto where = [&] { return "agent " + std::string(agent) + " " + queue; };
    if (region_.I32(head + kQueueCheck) != 0 || region_.I32(head + kQueueCheckComplement) != 0 ||
        region_.I32(head + kQueueLength) != 0) {
      return Fail(where() + ": head " + Hex(head) + " has non-zero check or length words");
    }
    // Starts at the head, so an empty queue passes only when the head's prev names the head
    // itself.
    int64_t last = head;
    const WalkResult walk =
        WalkQueue(region_, static_cast<RegionOffset>(head), [&](const QueueNodeInfo& n) {
          const auto at = [&] { return where() + ": node " + Hex(n.offset); };
          if (n.prev != n.reachedFrom) {
            return Fail(at() + " has prev " + Hex(n.prev) + ", not " + Hex(n.reachedFrom));
          }
          if (n.checkComplement != ~n.check) {
            return Fail(at() + " has a check complement that does not match");
          }
          // Of the 28 bytes, 8 are the block's tag words and 20 are payload that the length does
          // not count, so the smallest length, 4, needs a block of 32.
          if (n.length < 4 || UsedBlockSize(n.offset) < int64_t{n.length} + 28) {
            return Fail(at() + " has length " + Hex(n.length) + " beyond its block");
          }
          last = n.offset;
          return true;
        });
    if (walk.status == WalkStatus::kStopped) {
      return false;
    }
    if (walk.status == WalkStatus::kBroken) {
      return Fail(where() + ": the queue breaks at " + Hex(walk.at));
    }
    if (region_.I32(head + kQueuePrev) != last) {
      return Fail(where() + ": head prev is " + Hex(region_.I32(head + kQueuePrev)) + ", not " +
                  Hex(last));
    }
    return true;
  }

  bool CheckAgentRecord(const TreeNodeInfo& node) {
    const auto where = [&] { return "agent " + std::string(node.key); };
    if (node.valueLength != kAgentRecordSize || UsedBlockSize(node.value) < kAgentRecordSize + 8) {
      return Fail(where() + " has no 56-byte record");
    }
    // Read only after the size test, so the eight bytes lie inside a used block.
    if (region_.U64(node.value + kRecordMagic) != kAgentMagic) {
      return Fail(where() + " has a record without the magic");
    }
    return CheckQueue(node.value + kRecordPostQueue, "post queue", node.key) &&
           CheckQueue(node.value + kRecordDirectQueue, "direct queue", node.key);
  }

  bool CheckTree(RegionOffset root, const char* tree) {
    // Key order holds within one tree; without the reset, the registry's first key would be
    // compared with the store's last.
    havePreviousKey_ = false;
    const WalkResult walk = WalkTree(region_, root, [&](const TreeNodeInfo& node) {
      if (!CheckNode(node, tree)) {
        return false;
      }
      // Runs after CheckNode, so a value is looked at only once its node and key have passed.
      return root == kAgentRoot ? CheckAgentRecord(node) : CheckStoreValue(node);
    });
    if (walk.status == WalkStatus::kStopped) {
      return false;
    }
    if (walk.status == WalkStatus::kBroken) {
      return Fail(std::string(tree) + " tree breaks at " + Hex(walk.at) +
                  ": a link names no node, a parent link does not lead back, or a cycle");
    }
    return true;
  }

  const RegionView& region_;
  std::string violation_;
  // UsedBlockSize searches this by halves, so it must stay in the address order in which the block
  // walk fills it.
  std::vector<std::pair<int64_t, int64_t>> usedBlocks_;  // (block, size), ascending
  std::vector<int64_t> freeBlocks_;                      // ascending, head sentinel excluded
  bool havePreviousKey_ = false;
  std::string_view previousKey_;
};

}  // namespace

RegionCheckResult CheckRegion(const RegionView& region) {
  return Checker(region).Run();
}

}  // namespace kx
