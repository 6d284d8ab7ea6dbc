#include "region_filler.h"

#include "region/allocator.h"
#include "region_fixture.h"

namespace kx::test {

RegionFiller::RegionFiller(int64_t spareRequest) {
  region_.Change([this, spareRequest](RegionView& region) {
    // Taken first and given back last, so that it is the one free block
    // left, between used ones.
    const RegionOffset spare = AllocateBlock(region, spareRequest);
    if (spare == 0) {
      return;
    }
    // Falling sizes, first fit: once a request of one byte fails, no free
    // block is left at all.
    for (int64_t n = int64_t{1} << 22; n >= 1; n /= 2) {
      for (RegionOffset block = AllocateBlock(region, n); block != 0;
           block = AllocateBlock(region, n)) {
        blocks_.push_back(block);
      }
    }
    FreeBlock(region, spare);
    freeBytes_ = test::FreeBytes(region);
  });
}

void RegionFiller::Release() {
  region_.Change([this](RegionView& region) {
    for (RegionOffset block : blocks_) {
      FreeBlock(region, block);
    }
  });
  blocks_.clear();
}

}  // namespace kx::test
