// Boundary-tag, first-fit block allocator over the region's block area, with
// one address-ordered free list and immediate coalescing. Callers hold the
// named mutex.
#pragma once

#include <cstdint>

#include "region/block_words.h"
#include "region/region_view.h"
#include "region/walk_budget.h"

namespace kx {

// Writes the initial image into a zero-filled region.
void InitializeRegion(RegionView& region);

// Payload offset of a block with at least n payload bytes (n >= 1), or 0 when
// no free block is large enough. The payload is not cleared. The walk takes
// only list links that run forward in address, as the allocator lays them:
// one that runs backwards ends it, 0, as damage.
[[nodiscard]] RegionOffset AllocateBlock(RegionView& region, int64_t n);

// Whether the free blocks hold at least `bytes` bytes together, the
// sentinels left aside. The walk runs down the free list from its high end,
// where a region's untouched room lies, so that in a region with room it
// ends at the first element; it stops as soon as the blocks seen hold
// enough. It takes only links that run backwards in address, as the
// allocator lays them: one that does not, or a listed block in use, ends it
// as damage, false.
bool HasFreeBytes(const RegionView& region, int64_t bytes);

// Releases a payload offset that AllocateBlock returned; true when the block
// is free and in the free list afterwards. 0 does nothing, and so does an
// offset whose block is not in use or whose footer is wrong, or whose free
// neighbours' tags or list links do not agree: false, changing nothing.
bool FreeBlock(RegionView& region, RegionOffset payload);

// The same for one of several releases of one operation, which share the
// walk's budget: false, changing nothing, also once that is spent.
[[nodiscard]] bool FreeBlock(RegionView& region, RegionOffset payload, ReleaseWalk& walk);

// The same for a block whose sizeTag and footer a check has just read and
// tested as FreeBlock would: the release reads neither again. Only for a
// release that follows its check with no write to the region in between.
bool FreeCheckedBlock(RegionView& region, CheckedBlock used);

}  // namespace kx
