// The allocator's figures of a region image, from one walk over the blocks
// in address order (the tiling), which needs no trust in the free list.
#pragma once

#include <string>
#include <vector>

#include "region/region_view.h"
#include "region_report.h"

namespace kx {

// Walks from the head sentinel to the tail sentinel by block sizes. A size
// that is below 8 or runs past the tail ends the walk, with a note.
AllocatorReport SummarizeBlocks(const RegionView& region, std::vector<std::string>& notes);

}  // namespace kx
