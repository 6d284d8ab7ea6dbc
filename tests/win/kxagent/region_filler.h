// Fills the desktop's region from the test process, beside the DLL's own
// connection: under the region's mutex one block for a request of
// `spareRequest` bytes is taken, then blocks until nothing fits, and the
// first one is given back, so that the region is full to within that block.
#pragma once

#include <cstdint>
#include <vector>

#include "region_probe.h"

namespace kx::test {

class RegionFiller {
 public:
  // Fills the region of the center name; Filled() is false when no process
  // holds the region.
  explicit RegionFiller(int64_t spareRequest = 1);
  // Releases every block still taken.
  ~RegionFiller() { Release(); }
  RegionFiller(const RegionFiller&) = delete;
  RegionFiller& operator=(const RegionFiller&) = delete;

  bool Filled() const { return !blocks_.empty(); }
  // The bytes left free between the taken blocks.
  int64_t FreeBytes() const { return freeBytes_; }
  // Gives every taken block back.
  void Release();

 private:
  RegionProbe region_{true};
  std::vector<RegionOffset> blocks_;
  int64_t freeBytes_ = 0;
};

}  // namespace kx::test
