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

// The used block whose payload is `payload` when an allocation of `length`
// bytes can have been given it: at least that long, and shorter than a
// block the first fit would have split. Inline: every replace of a store
// value asks it.
inline CheckedBlock UsedBlockFor(const RegionView& region, int64_t payload, int64_t length) {
  if (length < 1 || length > kMaxRequest) {
    return {};
  }
  const CheckedBlock used = CheckUsedBlock(region, payload - kBlockPayload);
  const int64_t need = BlockSizeFor(length);
  if (!used || used.Size() < need || used.Size() >= need + kMinSplitRemainder) {
    return {};
  }
  return used;
}

// The block of `cell` when it is a store entry's own cell of `length`
// bytes: a used block for that length holding one whole value cell of
// exactly that length; none when it is not. What it returns is for
// releasing the cell at once.
CheckedBlock OwnCell(const RegionView& region, int64_t cell, int64_t length);

// Whether `record` is the registry node `node`'s own record: a used block
// for a record that no other node of the registry names. Walks the registry
// (bounded); false when the walk breaks.
bool IsOwnRecord(const RegionView& region, int64_t node, int64_t record);

}  // namespace kx
