/*
 * Gathers its results by walking all blocks, with callbacks that return true so that the walk goes
 * on to the end.
 */
#include "region_fixture.h"

#include <algorithm>

#include "region/region_walk.h"

namespace kx::test {

std::vector<uint8_t> CanonicalImage(const std::vector<uint8_t>& region) {
  std::vector<uint8_t> copy = region;
  RegionView view(copy.data(), copy.size());
  WalkBlocks(view, [&](const BlockInfo& block) {
    if (!block.inUse && block.size > 16) {
      const auto start = copy.begin() + static_cast<std::ptrdiff_t>(block.offset);
      // A free block of 48 bytes at offset 1000 is cleared from 1016 to 1047; one of 16 bytes has
      // nothing to clear.
      std::fill(start + 16, start + static_cast<std::ptrdiff_t>(block.size), 0);
    }
    return true;
  });
  return copy;
}

int64_t FreeBytes(const RegionView& region) {
  int64_t free = 0;
  WalkBlocks(region, [&](const BlockInfo& block) {
    if (!block.inUse && block.offset != kHeadSentinel) {
      // Counts whole blocks, including the bytes before each payload.
      free += block.size;
    }
    return true;
  });
  return free;
}

BlockUse UsedBlocks(const RegionView& region) {
  BlockUse use;
  WalkBlocks(region, [&](const BlockInfo& block) {
    if (block.inUse) {
      ++use.blocks;
      use.bytes += block.size;
    }
    return true;
  });
  return use;
}

}  // namespace kx::test
