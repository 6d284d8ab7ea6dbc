// Removals from the name tree stopped after each of their word writes, as a
// process killed in the middle of one leaves them: for each tree shape and
// each k, the removal of a store key stops before its (k+1)-th write; then
// either CheckRegion names the damage, or every other key is still found.
// Built over the region's access seam (region_access.h).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "region/check_region.h"
#include "region/region_access.h"
#include "region/shared_store.h"
#include "region_fixture.h"
#include "sound_region.h"

namespace kx::test {
namespace {

struct Stopped {};

// Lets `left` writes through, then stops the writer; with a negative
// count it only counts.
class StopAfter : public region_access::Observer {
 public:
  explicit StopAfter(int64_t left) : left_(left) { region_access::SetObserver(this); }
  StopAfter(const StopAfter&) = delete;
  StopAfter& operator=(const StopAfter&) = delete;
  ~StopAfter() override { region_access::SetObserver(nullptr); }

  void Writing(int64_t) override {
    ++written_;
    if (left_ >= 0 && written_ > left_) {
      throw Stopped{};
    }
  }
  void ReadLimitPassed() override {}
  int64_t Written() const { return written_; }

 private:
  int64_t left_;
  int64_t written_ = 0;
};

struct Shape {
  const char* what;
  std::vector<const char*> inserted;
  const char* removed;
};

const Shape kShapes[] = {
    {"two children, the predecessor the left child", {"m", "f", "t"}, "m"},
    {"two children, a deeper predecessor", {"m", "f", "t", "h"}, "m"},
    {"two children, a deeper predecessor with a left child", {"m", "f", "t", "h", "g", "a"}, "m"},
    {"two children below the root", {"d", "m", "f", "t", "h", "g"}, "m"},
    {"one child", {"m", "f", "a"}, "m"},
    {"a leaf", {"m", "f", "t"}, "t"},
};

RegionFixture Built(const Shape& shape) {
  RegionFixture r;
  for (const char* key : shape.inserted) {
    EXPECT_TRUE(StoreSet(r.view(), key, CellValue::Int32(1))) << key;
  }
  return r;
}

std::string Lost(RegionFixture& r, const Shape& shape) {
  std::string lost;
  for (const char* key : shape.inserted) {
    if (std::string(key) != shape.removed && !StoreLookup(r.view(), key)) {
      lost += key;
    }
  }
  return lost;
}

TEST(InterruptedRemoval, EveryPrefixKeepsTheOtherNamesOrIsNamedByCheckRegion) {
  for (const Shape& shape : kShapes) {
    RegionFixture whole = Built(shape);
    int64_t writes = 0;
    {
      StopAfter counter(-1);
      ASSERT_TRUE(StoreRemove(whole.view(), shape.removed)) << shape.what;
      writes = counter.Written();
    }
    ASSERT_TRUE(IsSoundRegion(whole.view())) << shape.what;
    EXPECT_EQ("", Lost(whole, shape)) << shape.what;
    for (int64_t k = 0; k < writes; ++k) {
      RegionFixture r = Built(shape);
      try {
        const StopAfter stop(k);
        (void)StoreRemove(r.view(), shape.removed);
        ADD_FAILURE() << shape.what << ": the removal ended before its write " << k + 1;
      } catch (const Stopped&) {
      }
      if (CheckRegion(r.view()).ok) {
        EXPECT_EQ("", Lost(r, shape)) << shape.what << ", stopped after " << k << " of " << writes
                                      << " writes: names lost unnoticed";
      }
    }
  }
}

}  // namespace
}  // namespace kx::test
