// The view's range test, at the edges where a signed offset, a length past
// the mapping or an empty range could slip through.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "region/region_view.h"

namespace kx::test {
namespace {

TEST(RegionRange, ContainsOnlyRangesInsideTheMapping) {
  constexpr int64_t kMapped = 64;
  const struct {
    int64_t offset;
    int64_t length;
    bool inside;
  } cases[] = {
      {0, 0, true},
      {0, kMapped, true},
      {kMapped, 0, true},
      {kMapped - 4, 4, true},
      {kMapped - 3, 4, false},
      {kMapped, 1, false},
      {0, kMapped + 1, false},
      {-1, 0, false},
      {-1, 4, false},
      {INT64_MIN, 4, false},
      {4, -1, false},
      {0, INT64_MIN, false},
      {INT64_MAX, 4, false},
      {4, INT64_MAX, false},
  };
  std::vector<uint8_t> bytes(kMapped);
  const RegionView view(bytes.data(), bytes.size());
  for (const auto& c : cases) {
    EXPECT_EQ(c.inside, view.Contains(c.offset, c.length)) << c.offset << " + " << c.length;
  }
}

TEST(RegionRange, AnEmptyMappingContainsOnlyTheEmptyRangeAtZero) {
  const RegionView view(nullptr, 0);
  EXPECT_TRUE(view.Contains(0, 0));
  EXPECT_FALSE(view.Contains(0, 1));
  EXPECT_FALSE(view.Contains(1, 0));
  EXPECT_EQ(0, view.I32(0));
}

}  // namespace
}  // namespace kx::test
