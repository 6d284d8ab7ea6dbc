// The one assertion that a region holds its invariants:
// EXPECT_TRUE(IsSoundRegion(view)) prints the first violation CheckRegion
// found when it fails.
#pragma once

#include <gtest/gtest.h>

#include "region/check_region.h"
#include "region/region_view.h"

namespace kx::test {

inline ::testing::AssertionResult IsSoundRegion(const RegionView& region) {
  const RegionCheckResult check = CheckRegion(region);
  if (check.ok) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "the region is unsound: " << check.violation;
}

}  // namespace kx::test
