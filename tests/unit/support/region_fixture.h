// A fresh 8 MiB region on the heap, with word access for the tests.
#pragma once

#include <cstdint>
#include <vector>

#include "region/allocator.h"
#include "region/layout.h"
#include "region/region_view.h"

namespace kx::test {

class RegionFixture {
 public:
  RegionFixture() : bytes_(kRegionSize, 0), view_(bytes_.data(), bytes_.size()) {
    InitializeRegion(view_);
  }
  RegionFixture(const RegionFixture& other)
      : bytes_(other.bytes_), view_(bytes_.data(), bytes_.size()) {}
  RegionFixture& operator=(const RegionFixture& other) {
    bytes_ = other.bytes_;
    view_ = RegionView(bytes_.data(), bytes_.size());
    return *this;
  }

  RegionView& view() { return view_; }
  std::vector<uint8_t>& bytes() { return bytes_; }
  int32_t Word(int64_t offset) const { return view_.I32(offset); }
  void SetWord(int64_t offset, int32_t value) { view_.SetI32(offset, value); }

 private:
  std::vector<uint8_t> bytes_;
  RegionView view_;
};

// The initial image, for byte comparisons.
inline std::vector<uint8_t> InitialImage() {
  std::vector<uint8_t> bytes(kRegionSize, 0);
  RegionView view(bytes.data(), bytes.size());
  InitializeRegion(view);
  return bytes;
}

// The region with the unused payload bytes of free blocks (everything past
// their two list links) zeroed: freed blocks keep stale bytes that no
// structure reads, and this form lets a test compare every other byte.
std::vector<uint8_t> CanonicalImage(const std::vector<uint8_t>& region);

// The bytes of the free blocks that requests can get (the head sentinel,
// never handed out, left aside).
int64_t FreeBytes(const RegionView& region);

// Blocks in use in the block area and their bytes, the guards included.
struct BlockUse {
  int64_t blocks = 0;
  int64_t bytes = 0;
  bool operator==(const BlockUse&) const = default;
};
BlockUse UsedBlocks(const RegionView& region);

}  // namespace kx::test
