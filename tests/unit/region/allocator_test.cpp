#include "region/allocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "region_fixture.h"
#include "sound_region.h"

namespace kx::test {
namespace {

struct WordCase {
  int64_t offset;
  int32_t value;
};

TEST(InitialImage, HoldsExactlyTheHeaderAndBlockWords) {
  const std::vector<uint8_t> image = InitialImage();
  const std::array<WordCase, 18> words = {{
      {0, 0x800000},
      {4, 64},
      {8, 0x7FFFE8},
      {68, 16},
      {72, 0},
      {76, 88},
      {80, 16},
      {84, 9},
      {88, 9},
      {92, 0x7FFF90},
      {96, 64},
      {100, 0x7FFFF0},
      {0x7FFFE8, 0x7FFF90},
      {0x7FFFEC, 9},
      {0x7FFFF0, 9},
      {0x7FFFF4, 16},
      {0x7FFFF8, 88},
      {0x7FFFFC, 0},
  }};
  std::vector<uint8_t> expected(kRegionSize, 0);
  RegionView view(expected.data(), expected.size());
  for (const WordCase& w : words) {
    view.SetI32(w.offset, w.value);
  }
  EXPECT_TRUE(image == expected);
}

TEST(AllocateBlock, OneByteSplitsTheInitialBlock) {
  RegionFixture r;
  EXPECT_EQ(AllocateBlock(r.view(), 1), 96);
  EXPECT_EQ(r.Word(92), 16 | 1);
  EXPECT_EQ(r.Word(104), 16 | 1);  // footer of block 88
  EXPECT_EQ(r.Word(108), 8388480);
  EXPECT_EQ(r.Word(112), 64);
  EXPECT_EQ(r.Word(116), 0x7FFFF0);
  EXPECT_EQ(r.Word(0x7FFFE8), 8388480);
  EXPECT_EQ(r.Word(76), 104);
  EXPECT_EQ(r.Word(0x7FFFF8), 104);
}

TEST(AllocateBlock, ConsecutiveRequestsFollowEachOther) {
  RegionFixture r;
  EXPECT_EQ(AllocateBlock(r.view(), 1), 96);
  EXPECT_EQ(AllocateBlock(r.view(), 24), 112);
  EXPECT_EQ(AllocateBlock(r.view(), 56), 144);
  EXPECT_EQ(r.Word(108), 32 | 1);
  EXPECT_EQ(r.Word(140), 64 | 1);
}

TEST(FreeBlock, ReleasingThreeBlocksInAnyOrderRestoresTheInitialImage) {
  std::array<int, 3> order = {0, 1, 2};
  const std::vector<uint8_t> initial = InitialImage();
  do {
    RegionFixture r;
    const std::array<RegionOffset, 3> blocks = {
        AllocateBlock(r.view(), 1), AllocateBlock(r.view(), 24), AllocateBlock(r.view(), 56)};
    for (int i : order) {
      FreeBlock(r.view(), blocks[i]);
    }
    EXPECT_TRUE(CanonicalImage(r.bytes()) == initial)
        << "order " << order[0] << order[1] << order[2];
  } while (std::next_permutation(order.begin(), order.end()));
}

struct SizeCase {
  int64_t request;
  RegionOffset expected;
};

TEST(AllocateBlock, WholeRegionRequestFitsExactlyOnce) {
  const std::array<SizeCase, 2> cases = {{{8388488, 96}, {8388489, 0}}};
  for (const SizeCase& c : cases) {
    RegionFixture r;
    EXPECT_EQ(AllocateBlock(r.view(), c.request), c.expected) << c.request;
  }
  RegionFixture r;
  ASSERT_EQ(AllocateBlock(r.view(), 8388488), 96);
  EXPECT_EQ(r.Word(92), 0x7FFF90 | 1);
  EXPECT_EQ(r.Word(0x7FFFE8), 0x7FFF90 | 1);
  EXPECT_EQ(r.Word(76), 0x7FFFF0);
  EXPECT_EQ(r.Word(0x7FFFF8), 64);
}

TEST(AllocateBlock, OnlySentinelsFreeRefusesEveryRequest) {
  RegionFixture r;
  ASSERT_EQ(AllocateBlock(r.view(), 8388488), 96);
  const std::vector<uint8_t> before = r.bytes();
  for (int64_t n : {1, 8, 16, 100}) {
    EXPECT_EQ(AllocateBlock(r.view(), n), 0) << n;
  }
  EXPECT_TRUE(r.bytes() == before);
}

// A free block of 64 bytes at 88 (between two used blocks) serves requests
// whose remainder decides between a split and taking the whole block.
struct SplitCase {
  int64_t request;
  int32_t takenTag;      // sizeTag of block 88 afterwards
  int32_t headNextFree;  // first free block afterwards
};

TEST(AllocateBlock, SplitsOnlyRemaindersOfThirtyTwoBytesOrMore) {
  const std::array<SplitCase, 4> cases = {{
      {1, 16 | 1, 104},   // remainder 48: split
      {24, 32 | 1, 120},  // remainder 32: split
      {25, 64 | 1, 168},  // remainder 24: whole block
      {56, 64 | 1, 168},  // remainder 0: whole block
  }};
  for (const SplitCase& c : cases) {
    RegionFixture r;
    const RegionOffset hole = AllocateBlock(r.view(), 56);  // block 88, 64 bytes
    const RegionOffset wall = AllocateBlock(r.view(), 1);   // block 152
    ASSERT_EQ(hole, 96);
    ASSERT_EQ(wall, 160);
    FreeBlock(r.view(), hole);
    ASSERT_EQ(r.Word(92), 64);
    EXPECT_EQ(AllocateBlock(r.view(), c.request), 96) << c.request;
    EXPECT_EQ(r.Word(92), c.takenTag) << c.request;
    EXPECT_EQ(r.Word(76), c.headNextFree) << c.request;
  }
}

TEST(AllocateBlock, FirstFitTakesTheLowestLargeEnoughBlock) {
  RegionFixture r;
  const RegionOffset small = AllocateBlock(r.view(), 8);   // block 88, 16 bytes
  EXPECT_NE(0, AllocateBlock(r.view(), 1));                // wall
  const RegionOffset large = AllocateBlock(r.view(), 40);  // block 120, 48 bytes
  EXPECT_NE(0, AllocateBlock(r.view(), 1));                // wall
  FreeBlock(r.view(), small);
  FreeBlock(r.view(), large);
  EXPECT_EQ(AllocateBlock(r.view(), 16), large);
  EXPECT_EQ(AllocateBlock(r.view(), 8), small);
}

TEST(FreeBlock, ZeroAndRepeatedReleasesChangeNothing) {
  RegionFixture r;
  const RegionOffset a = AllocateBlock(r.view(), 10);
  EXPECT_NE(0, AllocateBlock(r.view(), 10));
  FreeBlock(r.view(), a);
  const std::vector<uint8_t> before = r.bytes();
  FreeBlock(r.view(), 0);
  FreeBlock(r.view(), a);
  EXPECT_TRUE(r.bytes() == before);
}

// Blocks A, B, C of 32 bytes at 88, 120, 152, then a wall at 184; B is
// released last, with its neighbours free or in use as the case says.
struct ReleaseCase {
  const char* name;
  bool freeA;
  bool freeC;
  int64_t mergedBlock;
  int32_t mergedSize;
  std::vector<int32_t> freeList;  // after the release, sentinels excluded
};

TEST(FreeBlock, CoalescesInTheFourNeighbourCases) {
  const std::vector<ReleaseCase> cases = {
      {"neither", false, false, 120, 32, {120, 216}},
      {"preceding", true, false, 88, 64, {88, 216}},
      {"following", false, true, 120, 64, {120, 216}},
      {"both", true, true, 88, 96, {88, 216}},
  };
  for (const ReleaseCase& c : cases) {
    RegionFixture r;
    const RegionOffset a = AllocateBlock(r.view(), 24);
    const RegionOffset b = AllocateBlock(r.view(), 24);
    const RegionOffset cc = AllocateBlock(r.view(), 24);
    EXPECT_NE(0, AllocateBlock(r.view(), 24));  // wall at 184
    if (c.freeA) {
      FreeBlock(r.view(), a);
    }
    if (c.freeC) {
      FreeBlock(r.view(), cc);
    }
    FreeBlock(r.view(), b);
    EXPECT_EQ(r.Word(c.mergedBlock + 4), c.mergedSize) << c.name;
    EXPECT_EQ(r.Word(c.mergedBlock + c.mergedSize), c.mergedSize) << c.name;
    std::vector<int32_t> list;
    int32_t prev = kHeadSentinel;
    for (int32_t cur = r.Word(kHeadSentinel + 12); cur != kTailSentinel && list.size() < 10;
         cur = r.Word(cur + 12)) {
      EXPECT_EQ(r.Word(cur + 8), prev) << c.name << " prevFree of " << cur;
      list.push_back(cur);
      prev = cur;
    }
    EXPECT_EQ(r.Word(kTailSentinel + 8), prev) << c.name;
    EXPECT_EQ(list, c.freeList) << c.name;
  }
}

TEST(FreeBlock, BetweenUsedBlocksJoinsTheListInAddressOrder) {
  RegionFixture r;
  std::vector<RegionOffset> blocks;
  for (int i = 0; i < 6; ++i) {
    blocks.push_back(AllocateBlock(r.view(), 8));
  }
  FreeBlock(r.view(), blocks[4]);
  FreeBlock(r.view(), blocks[0]);
  FreeBlock(r.view(), blocks[2]);
  std::vector<int32_t> list;
  for (int32_t cur = r.Word(76); cur != kTailSentinel && list.size() < 10; cur = r.Word(cur + 12)) {
    list.push_back(cur);
  }
  EXPECT_EQ(list,
            (std::vector<int32_t>{blocks[0] - 8, blocks[2] - 8, blocks[4] - 8, blocks[5] + 8}));
}

// The free list from the head sentinel, at most `limit` elements.
std::vector<int32_t> FreeList(const RegionFixture& r, size_t limit) {
  std::vector<int32_t> list;
  for (int32_t cur = r.Word(kHeadSentinel + 12); cur != 0 && list.size() < limit;
       cur = r.Word(cur + 12)) {
    list.push_back(cur);
  }
  return list;
}

// A release between used blocks finds its place in the free list by two
// walks in turn (over the used blocks that follow, along the free list from
// its head); whichever arrives first, the list must come out the same.
TEST(FreeBlock, BetweenUsedBlocksFindsItsPlaceByTheShorterWalk) {
  struct Case {
    const char* name;
    std::vector<int> freedFirst;  // indices of the 200 blocks freed before
    int released;                 // then this one, between used blocks
  };
  std::vector<int> manyFreeBefore;
  for (int i = 0; i <= 188; i += 2) {
    manyFreeBefore.push_back(i);
  }
  const Case cases[] = {
      {"many used blocks after it, few free before", {0}, 100},
      {"few used blocks after it, many free before", manyFreeBefore, 196},
  };
  for (const Case& c : cases) {
    RegionFixture r;
    std::vector<RegionOffset> blocks;
    for (int i = 0; i < 200; ++i) {
      blocks.push_back(AllocateBlock(r.view(), 8));
    }
    for (int index : c.freedFirst) {
      FreeBlock(r.view(), blocks[static_cast<size_t>(index)]);
    }
    FreeBlock(r.view(), blocks[static_cast<size_t>(c.released)]);
    std::vector<int32_t> expected;
    for (int index : c.freedFirst) {
      expected.push_back(blocks[static_cast<size_t>(index)] - 8);
    }
    expected.push_back(blocks[static_cast<size_t>(c.released)] - 8);
    expected.push_back(blocks.back() + 8);
    expected.push_back(kTailSentinel);
    EXPECT_EQ(FreeList(r, 200), expected) << c.name;
    EXPECT_TRUE(IsSoundRegion(r.view())) << c.name;
  }
}

// A free list whose first element beyond the released block is a used
// block cannot name the place of the release, even when that block's words
// look like list links: the walk over the blocks decides, and it finds the
// list damaged, so the release is refused and the region stays as it was.
TEST(FreeBlock, BetweenUsedBlocksTakesNoUsedBlockFromTheList) {
  RegionFixture r;
  std::vector<RegionOffset> blocks;
  for (int i = 0; i < 40; ++i) {
    blocks.push_back(AllocateBlock(r.view(), 8));
  }
  FreeBlock(r.view(), blocks[30]);
  const int32_t used = blocks[20] - 8;
  r.SetWord(kHeadSentinel + 12, used);
  r.SetWord(used + 8, kHeadSentinel);
  const std::vector<uint8_t> before = r.bytes();
  EXPECT_FALSE(FreeBlock(r.view(), blocks[5]));
  EXPECT_EQ(r.bytes(), before);
}

}  // namespace
}  // namespace kx::test
