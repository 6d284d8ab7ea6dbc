// The region's invariants, checked in full: for tests, fuzzers and the
// inspector. Never writes, never reads outside the mapping, always ends.
#pragma once

#include <string>

#include "region/region_view.h"

namespace kx {

struct RegionCheckResult {
  bool ok = true;
  // The first violation found, in words; empty when ok.
  std::string violation;
};

RegionCheckResult CheckRegion(const RegionView& region);

}  // namespace kx
