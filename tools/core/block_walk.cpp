/*
 * Totals the used and free blocks by stepping from one block to the next by the size in its tag. A
 * bad size ends the walk early, and the report then holds the figures gathered up to that block.
 */
#include "block_walk.h"

#include <algorithm>

#include "report_notes.h"

namespace kx {

namespace {

bool IsLayoutBlock(int64_t block) {
  return block == kHeadSentinel || block == kLowGuard || block == kHighGuard;
}

}  // namespace

AllocatorReport SummarizeBlocks(const RegionView& region, std::vector<std::string>& notes) {
  AllocatorReport report;
  const int64_t end = std::min<int64_t>(kTailSentinel, region.MappedSize());
  int64_t block = kBlockAreaStart;
  while (block < end) {
    const int32_t sizeTag = region.I32(block + kBlockSizeTag);
    const int64_t size = sizeTag & kSizeMask;
    // A size of 0 would keep the loop on the same block forever, and one larger than the room left
    // would step past the end.
    if (size < 8 || size > end - block) {
      AddReportNote(notes, "allocator: block " + std::to_string(block) + " has size " +
                               std::to_string(size) + ", which does not tile the area");
      report.intact = false;
      return report;
    }
    // Sentinels and guards are part of the tiling, so they are stepped over but counted nowhere.
    if (!IsLayoutBlock(block)) {
      if (sizeTag & kInUseBit) {
        report.usedBytes += size;
        ++report.usedBlocks;
      } else {
        report.freeBytes += size;
        ++report.freeBlocks;
        report.largestFreeBlock = std::max(report.largestFreeBlock, size);
      }
    }
    block += size;
  }
  return report;
}

}  // namespace kx
