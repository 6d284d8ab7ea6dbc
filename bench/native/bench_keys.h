// Fixtures shared by the store and allocator benchmarks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "region/region_view.h"

namespace kx::bench {

// Keys "key_00000" .. for n keys, in ascending order or shuffled with a
// fixed seed (the same order on every run).
enum class KeyOrder { kSorted, kShuffled };
std::vector<std::string> MakeKeys(int64_t count, KeyOrder order);
const char* KeyOrderName(KeyOrder order);

// The indices 0 .. count-1 shuffled with a fixed seed.
std::vector<int64_t> ShuffledIndices(int64_t count);

// A zero-filled region of the shared region's size with its initial image.
class ScratchRegion {
 public:
  ScratchRegion();
  RegionView& View() { return view_; }

 private:
  std::vector<uint8_t> bytes_;
  RegionView view_;
};

// The size of the Boost.Interprocess segment: the region's size.
inline constexpr size_t kSegmentSize = static_cast<size_t>(kRegionSize);

}  // namespace kx::bench
