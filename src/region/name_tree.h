// Unbalanced binary search trees of NUL-terminated keys inside the region,
// named by the offset of their root pseudo-node (kStoreRoot or kAgentRoot).
// Keys compare byte by byte as signed 8-bit numbers, NUL included.
#pragma once

#include <string_view>

#include "region/region_view.h"

namespace kx {

// Signed-byte comparison of two keys given without their NUL: <0, 0 or >0,
// as if each were followed by its terminating NUL.
int CompareKeys(std::string_view a, std::string_view b);

// The key held in a key block: its bytes up to the NUL. False when the block
// lies outside the mapping or holds no NUL within maxLength + 1 bytes before
// the mapping ends.
bool ReadKey(const RegionView& region, int64_t block, int64_t maxLength, std::string_view& key);

RegionOffset FindNode(const RegionView& region, RegionOffset root, const char* key);

// The node for the key, inserted (value 0, valueLength 0) when missing; 0
// when the region is full or the search path holds a self-link.
RegionOffset FindOrInsertNode(RegionView& region, RegionOffset root, const char* key);

// Detaches the node and releases its key and node blocks, not its value.
// False, changing nothing, when the links around the node do not allow it.
bool RemoveNode(RegionView& region, RegionOffset node);

// The two-child step of RemoveNode: the in-order predecessor takes the
// node's place.
void ReplaceWithPredecessor(RegionView& region, RegionOffset node, RegionOffset predecessor);

}  // namespace kx
