// Whether a block that an entry or a registration names is really the one
// it owns, before it is released or rewritten. Any process can rewrite the
// link that names it, and releasing a block on a link's word alone would
// let one word have a healthy call release another agent's queued message
// or stored value.
#pragma once

#include <cstdint>

#include "region/block_words.h"
#include "region/region_view.h"

namespace kx {

// Whether `payload` is the payload of a used block that an allocation of
// `length` bytes can have been given: at least that long, and shorter than
// a block the first fit would have split. Inline: every replace of a store
// value asks it.
inline bool IsUsedBlockFor(const RegionView& region, int64_t payload, int64_t length) {
  const int64_t block = payload - kBlockPayload;
  if (length < 1 || length > kMaxRequest || !IsPlausibleBlock(region, block)) {
    return false;
  }
  const int32_t tag = SizeTag(region, block);
  const int64_t size = tag & kSizeMask;
  const int64_t need = (length + 15) & kSizeMask;
  return (tag & kInUseBit) != 0 && size >= need && size < need + kMinSplitRemainder &&
         region.I32(block + size) == tag;
}

// Whether `cell` is a store entry's own cell of `length` bytes: a used block
// for that length holding one whole value cell of exactly that length.
bool IsOwnCell(const RegionView& region, int64_t cell, int64_t length);

// Whether `record` is the registry node `node`'s own record: a used block
// for a record that no other node of the registry names. Walks the registry
// (bounded); false when the walk breaks.
bool IsOwnRecord(const RegionView& region, int64_t node, int64_t record);

}  // namespace kx
