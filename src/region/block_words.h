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

}  // namespace kx
