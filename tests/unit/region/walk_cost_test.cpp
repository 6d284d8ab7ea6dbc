// Walks over crafted structures: a free list whose links run backwards, and
// queues whose nodes each sit before a run of used blocks behind a long
// free list. Crafted bytes end a walk instead of making one call walk the
// region once per element; honest structures of the same size are served
// whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "crafted_region.h"
#include "region/allocator.h"
#include "region/block_words.h"
#include "region/message_queue.h"
#include "region_fixture.h"
#include "sound_region.h"

namespace kx::test {
namespace {

using crafted::Shuffled;
using crafted::WalledQueue;

bool InUse(const RegionView& region, RegionOffset payload) {
  return (region.I32(payload - kBlockPayload + kBlockSizeTag) & kInUseBit) != 0;
}

TEST(FreeListWalk, ALinkThatRunsBackwardsEndsTheWalkAsDamage) {
  RegionFixture r;
  std::vector<int64_t> blocks =
      crafted::Fragment(r.view(), crafted::ReserveFragments(r.view(), 5000));
  ASSERT_EQ(5000u, blocks.size());
  // The big free block behind the fragments ends the honest list.
  const int64_t tail = r.Word(blocks.back() + kBlockNextFree);
  crafted::ShuffleFragments(r.view(), blocks, 7);
  const std::vector<uint8_t> before = r.bytes();
  EXPECT_EQ(0, AllocateBlock(r.view(), 64));
  EXPECT_EQ(before, r.bytes()) << "a refused walk writes nothing";

  blocks.push_back(tail);
  crafted::LinkFreeList(r.view(), blocks, kTailSentinel);
  EXPECT_EQ(tail + kBlockPayload, AllocateBlock(r.view(), 64))
      << "the same blocks in address order serve the request";
  EXPECT_TRUE(IsSoundRegion(r.view()));
}

TEST(PurgeWalk, AnHonestQueueBehindALongFreeListIsReleasedWhole) {
  struct Case {
    const char* what;
    bool shuffled;
    bool reversed;
  };
  for (const Case& c : {Case{"address order", false, false}, Case{"newest first", false, true},
                        Case{"shuffled", true, false}}) {
    SCOPED_TRACE(c.what);
    WalledQueue q(40000, 40000, 4);
    ASSERT_TRUE(q.built);
    std::vector<RegionOffset> order = q.queued;
    if (c.reversed) {
      std::reverse(order.begin(), order.end());
    }
    if (c.shuffled) {
      order = Shuffled(order, 11);
    }
    crafted::RelinkQueue(q.view, q.head, order);
    int64_t released = 0;
    EXPECT_TRUE(PurgeQueue(q.view, q.head, &released));
    EXPECT_EQ(40000, released);
    InitQueueHead(q.view, q.head);
    EXPECT_TRUE(IsSoundRegion(q.view));
  }
}

TEST(PurgeWalk, APurgeStopsAtTheFirstNodeItCannotRelease) {
  WalledQueue q(0, 3, 1);
  ASSERT_TRUE(q.built);
  // The middle post's footer no longer matches its tag.
  const int64_t block = q.queued[1] - kBlockPayload;
  const int32_t tag = q.view.I32(block + kBlockSizeTag);
  q.view.SetI32(block + (tag & kSizeMask), tag + 8);
  int64_t released = 0;
  EXPECT_FALSE(PurgeQueue(q.view, q.head, &released));
  EXPECT_EQ(1, released);
  EXPECT_FALSE(InUse(q.view, q.queued[0]));
  EXPECT_TRUE(InUse(q.view, q.queued[1]));
  EXPECT_TRUE(InUse(q.view, q.queued[2])) << "the purge went on past the node it could not release";
}

TEST(PurgeWalk, ACycleThatMissesTheHeadEndsAtTheLinkThatBreaks) {
  WalledQueue q(0, 1000, 1);
  ASSERT_TRUE(q.built);
  // The newest node leads back to the oldest instead of to the head; the
  // oldest's prev link still names the head, so the walk breaks there.
  q.view.SetI32(q.queued.back() + kQueueNext, q.queued.front());
  int64_t released = 0;
  EXPECT_FALSE(PurgeQueue(q.view, q.head, &released));
  EXPECT_EQ(1000, released) << "the nodes up to the broken link are released";
  InitQueueHead(q.view, q.head);
  EXPECT_TRUE(IsSoundRegion(q.view));
}

}  // namespace
}  // namespace kx::test
