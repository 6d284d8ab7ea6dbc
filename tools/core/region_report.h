// What kxinspect shows of a region image: the registered agents, the store's
// entries, the allocator's figures and the invariant check. Built from a
// private copy of the region; every walk is bounded, so a corrupt image gives
// a report with notes about the damage, never a crash or a hang.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "packet_text.h"
#include "region/check_region.h"
#include "region/region_view.h"

namespace kx {

// Whether a window handle found in a record still names a window. On Windows
// it is IsWindow; the unit tests pass their own.
using WindowLivenessTest = std::function<bool(uint64_t window)>;

struct QueueDepth {
  int64_t depth = 0;
  // False when the walk met a link outside the region or never came back to
  // the head: `depth` then counts the nodes seen before that.
  bool intact = true;
  // In a watch, the change of `depth` since the frame before.
  int64_t delta = 0;
};

struct AgentReport {
  std::string name;
  RegionOffset node = 0;
  // 0 when the node fails the registry's validity test; the fields below are
  // then not read.
  RegionOffset record = 0;
  uint64_t window = 0;
  bool alive = false;
  // The process that owns a live window, and its executable's full path
  // (empty when the process cannot be asked); 0 and empty otherwise.
  uint32_t ownerProcessId = 0;
  std::string ownerImage;
  QueueDepth postQueue;
  QueueDepth directQueue;
};

struct StoreEntryReport {
  std::string key;
  RegionOffset node = 0;
  RegionOffset cell = 0;
  int32_t cellLength = 0;
  // Nothing when the cell does not decode within its stated length.
  std::optional<TypedValue> value;
};

struct AllocatorReport {
  // Sums over the blocks of the area, by block size; the two sentinels and
  // the two guards are part of the layout and counted in neither.
  int64_t usedBytes = 0;
  int64_t usedBlocks = 0;
  int64_t freeBytes = 0;
  int64_t freeBlocks = 0;
  int64_t largestFreeBlock = 0;
  // False when the block walk met a size that does not tile the area; the
  // figures then cover the blocks before that offset.
  bool intact = true;
  // In a watch, the change of `usedBytes` since the frame before.
  int64_t usedBytesDelta = 0;
};

struct RegionReport {
  int64_t mappedSize = 0;
  int64_t storedRegionSize = 0;
  std::vector<AgentReport> agents;
  std::vector<StoreEntryReport> store;
  AllocatorReport allocator;
  RegionCheckResult check;
  // Damage met while walking, and whatever the caller adds (for instance that
  // the copy was taken without the lock).
  std::vector<std::string> notes;
  // The frame of a watch, counted from 1; 0 outside a watch.
  int64_t frame = 0;
  // How many frames the watch draws; 0 when it runs until Ctrl-C.
  int64_t frames = 0;
};

RegionReport InspectRegion(const RegionView& region, const WindowLivenessTest& isWindow);

}  // namespace kx
