#include "region/region_copy.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace kx::test {
namespace {

// Every byte arrives and nothing around the destination changes, for sizes
// on both sides of the streaming threshold and destinations at every
// alignment the head of a streamed copy must handle.
TEST(CopyIntoRegion, CopiesExactlyTheBytesAtAnyAlignment) {
  constexpr size_t kGuard = 64;
  constexpr uint8_t kUntouched = 0xA5;
  const size_t sizes[] = {0,
                          1,
                          63,
                          kStreamingCopyBytes - 1,
                          kStreamingCopyBytes,
                          kStreamingCopyBytes + 1,
                          kStreamingCopyBytes + 63,
                          300007};
  for (size_t size : sizes) {
    std::vector<uint8_t> source(size);
    for (size_t i = 0; i < size; ++i) {
      source[i] = static_cast<uint8_t>(i * 131 + size);
    }
    for (size_t misalignment : {0, 1, 7, 15}) {
      std::vector<uint8_t> buffer(size + 2 * kGuard + 16, kUntouched);
      uint8_t* destination = buffer.data() + kGuard + misalignment;
      CopyIntoRegion(destination, source.data(), size);
      const std::vector<uint8_t> copied(destination, destination + size);
      EXPECT_EQ(copied, source) << size << " bytes at +" << misalignment;
      for (uint8_t* p = buffer.data(); p < destination; ++p) {
        ASSERT_EQ(*p, kUntouched) << size << " bytes at +" << misalignment << ": before";
      }
      for (uint8_t* p = destination + size; p < buffer.data() + buffer.size(); ++p) {
        ASSERT_EQ(*p, kUntouched) << size << " bytes at +" << misalignment << ": after";
      }
    }
  }
}

}  // namespace
}  // namespace kx::test
