/*
 * Checks that a block named by a link belongs to the namer, by size and decoded contents for a
 * cell or by a registry walk for a record; doubt means no.
 */
#include "region/owned_blocks.h"

#include <new>

#include "packet/value_cell.h"
#include "region/region_walk.h"

namespace kx {

CheckedBlock OwnCell(const RegionView& region, int64_t cell, int64_t length) {
  const CheckedBlock used = UsedBlockFor(region, cell, length);
  if (!used) {
    return {};
  }
  DecodedCell decoded;
  if (!DecodeValueCell(region.Span(cell, length), 0, static_cast<size_t>(length), decoded) ||
      decoded.size != static_cast<size_t>(length)) {
    return {};
  }
  return used;
}

bool IsOwnRecord(const RegionView& region, int64_t node, int64_t record) {
  if (!UsedBlockFor(region, record, kAgentRecordSize)) {
    return false;
  }
  bool shared = false;
  try {
    const WalkResult walk = WalkTree(region, kAgentRoot, [&](const TreeNodeInfo& info) {
      shared = info.offset != node && info.value == record;
      return !shared;
    });
    // Another node naming the record ends the walk as kStopped, a bad link as kBroken; both give
    // false.
    return walk.status == WalkStatus::kComplete;
  } catch (const std::bad_alloc&) {
    // Not shown to be its own: kept.
    return false;
  }
}

}  // namespace kx
