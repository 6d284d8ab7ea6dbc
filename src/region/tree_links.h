// Checked access to the links of name-tree nodes read from the region.
#pragma once

#include <cstdint>

#include "region/layout.h"
#include "region/region_view.h"

namespace kx {

// Whether an offset read from a link can name a node: a payload offset of
// the block area (block + 8, 8-byte aligned) whose 24 bytes are in the mapping.
inline bool IsNodeOffset(const RegionView& region, int64_t node) {
  return node >= kBlockAreaStart + kBlockPayload && (node & 7) == 0 &&
         region.Contains(node, kNameNodeSize);
}

// Offset of the word in the node's parent that links to the node (the
// parent's left or right), or -1 when the parent links to it by neither.
inline int64_t ParentSlot(const RegionView& region, int64_t node) {
  const int64_t parent = region.I32(node + kNodeParent);
  if (parent != kStoreRoot && parent != kAgentRoot && !IsNodeOffset(region, parent)) {
    return -1;
  }
  if (region.I32(parent + kNodeLeft) == node) {
    return parent + kNodeLeft;
  }
  if (region.I32(parent + kNodeRight) == node) {
    return parent + kNodeRight;
  }
  return -1;
}

}  // namespace kx
