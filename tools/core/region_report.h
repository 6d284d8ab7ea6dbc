// What kxinspect shows of a region image: the registered agents, the store's
// entries, the allocator's figures and the invariant check. Built from a
// private copy of the region; every walk is bounded, so a corrupt image gives
// a report with notes about the damage, never a crash or a hang.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "packet_text.h"
#include "region/check_region.h"
#include "region/region_view.h"
#include "trace/window_owners.h"

namespace kx {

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

// The report of a region image. `windows` tells whether the windows that
// records name live and who owns them (on Windows the platform's answers, in
// the unit tests their own); it is asked about each distinct window once,
// however many nodes name it. The queue walks of one report together take
// at most two region walks' steps: a queue that many nodes name is walked
// for each only while steps are left, and the depths past that are marked
// not intact, with a note.
RegionReport InspectRegion(const RegionView& region, WindowOwnerPort& windows);

}  // namespace kx
