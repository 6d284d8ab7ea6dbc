// Reading and writing the boundary-tag words of a block, named by its block
// offset B (the payload starts at B + 8).
#pragma once

#include <cstdint>

#include "region/layout.h"
#include "region/region_view.h"

namespace kx {

inline constexpr int32_t kSentinelSize = 16;
// A guard is a used block of 8 bytes: size 8 with the in-use bit.
inline constexpr int32_t kGuardTag = 8 | kInUseBit;
// A remainder of this many bytes or more is split off as a free block.
inline constexpr int64_t kMinSplitRemainder = 32;
// No request above the region's size can be met; refusing it early also keeps
// every size computation inside 32 bits.
inline constexpr int64_t kMaxRequest = kRegionSize;

// The size of the block that a request of n bytes (1 <= n <= kMaxRequest)
// is given: its payload and the two tag words, rounded up to 8.
inline constexpr int64_t BlockSizeFor(int64_t n) {
  return (n + 15) & kSizeMask;
}

inline int32_t SizeTag(const RegionView& region, int64_t block) {
  return region.I32(block + kBlockSizeTag);
}
inline int32_t PrevFree(const RegionView& region, int64_t block) {
  return region.I32(block + kBlockPrevFree);
}
inline int32_t NextFree(const RegionView& region, int64_t block) {
  return region.I32(block + kBlockNextFree);
}

// Writes a block's sizeTag and its footer, which lies `tag AND NOT 7` bytes on.
inline void SetBlockTags(RegionView& region, int64_t block, int32_t tag) {
  region.SetI32(block + kBlockSizeTag, tag);
  region.SetI32(block + (tag & kSizeMask), tag);
}

// Whether an offset read from the region can name a block: inside the block
// area, 8-byte aligned as every block is, with its four words in the mapping.
inline bool IsPlausibleBlock(const RegionView& region, int64_t block) {
  return block >= kBlockAreaStart && (block & 7) == 0 && region.Contains(block, 16);
}

// A used block as CheckUsedBlock has just read it: its offset and its
// sizeTag, whose footer was found equal to it; or none, when the check
// failed (a used block's tag is never 0). A release given one reads and
// tests neither word again, so it holds only until the region's next
// write; only the check makes one. Two words, so that it travels in
// registers from the check to the release.
class CheckedBlock {
 public:
  CheckedBlock() = default;

  explicit operator bool() const { return tag_ != 0; }
  int64_t Block() const { return block_; }
  int64_t Size() const { return tag_ & kSizeMask; }

 private:
  friend CheckedBlock CheckUsedBlock(const RegionView& region, int64_t block);
  CheckedBlock(int64_t block, int32_t tag) : block_(block), tag_(tag) {}

  int64_t block_ = 0;
  int32_t tag_ = 0;
};

// The block at `block` when it can name a block, is in use, is at least the
// smallest block size and its footer equals its sizeTag: the tests a
// release makes of the block's own words. A footer outside the mapping
// reads 0, which no used block's tag equals.
inline CheckedBlock CheckUsedBlock(const RegionView& region, int64_t block) {
  if (!IsPlausibleBlock(region, block)) {
    return {};
  }
  const int32_t tag = SizeTag(region, block);
  const int64_t size = tag & kSizeMask;
  if ((tag & kInUseBit) == 0 || size < 8 || region.I32(block + size) != tag) {
    return {};
  }
  return CheckedBlock(block, tag);
}

}  // namespace kx
