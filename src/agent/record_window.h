// The window published in an agent's registry record.
#pragma once

#include <cstdint>

#include "region/agent_registry.h"

namespace kx {

// The record's window handle, or 0 when the node does not resolve to a valid
// record. The caller holds the region lock.
inline uint64_t RecordWindow(const RegionView& region, RegionOffset node) {
  const RegionOffset record = node == 0 ? 0 : ResolveAgentRecord(region, node);
  return record == 0 ? 0 : region.U64(record + kRecordWindow);
}

}  // namespace kx
