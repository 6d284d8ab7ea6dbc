// Walks over crafted structures: a free list whose links run backwards, and
// queues whose nodes each sit before a run of used blocks behind a long
// free list. Crafted bytes end a walk instead of making one call walk the
// region once per element; honest structures of the same size are served
// whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "fake_windows.h"
#include "region/agent_registry.h"
#include "region/block_words.h"
#include "region/check_region.h"
#include "region/message_queue.h"
#include "region_fixture.h"

namespace kx::test {
namespace {

bool InUse(RegionFixture& r, RegionOffset payload) {
  return (r.Word(payload - kBlockPayload + kBlockSizeTag) & kInUseBit) != 0;
}

// Room for `count` free 16-byte blocks at the low end of the block area,
// each between two used ones: the payloads, every other one to be released
// by Fragment once the blocks after them are allocated (which then need not
// walk past the fragments).
std::vector<RegionOffset> ReserveFragments(RegionFixture& r, int count) {
  std::vector<RegionOffset> payloads;
  for (int i = 0; i < 2 * count + 1; ++i) {
    payloads.push_back(AllocateBlock(r.view(), 8));
    EXPECT_NE(0, payloads.back());
  }
  return payloads;
}

// Releases the reserved fragments, highest first so that each release finds
// the next free block two blocks on; their block offsets in address order.
std::vector<int64_t> Fragment(RegionFixture& r, const std::vector<RegionOffset>& payloads) {
  std::vector<int64_t> blocks;
  for (size_t i = payloads.size() - 2; i < payloads.size(); i -= 2) {
    EXPECT_TRUE(FreeBlock(r.view(), payloads[i]));
    blocks.push_back(payloads[i] - kBlockPayload);
  }
  std::reverse(blocks.begin(), blocks.end());
  return blocks;
}

// Relinks the free list through `order` between the two sentinels: still a
// doubly linked list of every free block, just not in address order.
void LinkFreeList(RegionFixture& r, const std::vector<int64_t>& order, int64_t last) {
  int64_t prev = kHeadSentinel;
  for (int64_t block : order) {
    r.SetWord(prev + kBlockNextFree, static_cast<int32_t>(block));
    r.SetWord(block + kBlockPrevFree, static_cast<int32_t>(prev));
    prev = block;
  }
  r.SetWord(prev + kBlockNextFree, static_cast<int32_t>(last));
  r.SetWord(last + kBlockPrevFree, static_cast<int32_t>(prev));
}

TEST(FreeListWalk, ALinkThatRunsBackwardsEndsTheWalkAsDamage) {
  RegionFixture r;
  std::vector<int64_t> blocks = Fragment(r, ReserveFragments(r, 5000));
  // The big free block behind the fragments ends the honest list.
  const int64_t tail = r.Word(blocks.back() + kBlockNextFree);
  std::vector<int64_t> shuffled = blocks;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
  shuffled.push_back(tail);
  LinkFreeList(r, shuffled, kTailSentinel);
  const std::vector<uint8_t> crafted = r.bytes();
  EXPECT_EQ(0, AllocateBlock(r.view(), 64));
  EXPECT_EQ(crafted, r.bytes()) << "a refused walk writes nothing";

  blocks.push_back(tail);
  LinkFreeList(r, blocks, kTailSentinel);
  const RegionOffset big = AllocateBlock(r.view(), 64);
  EXPECT_EQ(tail + kBlockPayload, big) << "the same blocks in address order serve the request";
  EXPECT_TRUE(CheckRegion(r.view()).ok) << CheckRegion(r.view()).violation;
}

// A queue of `nodes` posts behind `fragments` free blocks, each post
// followed by `wall` used blocks, as a queue fills while other agents
// allocate between its posts.
struct WalledQueue {
  RegionFixture r;
  FakeWindows windows;
  RegionOffset node = 0;
  RegionOffset head = 0;
  std::vector<RegionOffset> posts;

  WalledQueue(int fragments, int nodes, int wall) {
    EXPECT_EQ(ConnectResult::kConnected, RegisterAgent(r.view(), "agent", windows, node));
    head = PostQueueOf(ResolveAgentRecord(r.view(), node));
    const std::vector<RegionOffset> reserved = ReserveFragments(r, fragments);
    for (int i = 0; i < nodes; ++i) {
      posts.push_back(EnqueueMessage(r.view(), head, 0, Packet{}));
      EXPECT_NE(0, posts.back());
      for (int w = 0; w < wall; ++w) {
        EXPECT_NE(0, AllocateBlock(r.view(), 8));
      }
    }
    Fragment(r, reserved);
  }

  // Links the same nodes in another order: a well-formed queue whose
  // releases no longer come in address order.
  void Relink(const std::vector<RegionOffset>& order) {
    int64_t prev = head;
    for (RegionOffset post : order) {
      r.SetWord(prev + kQueueNext, post);
      r.SetWord(post + kQueuePrev, static_cast<int32_t>(prev));
      prev = post;
    }
    r.SetWord(prev + kQueueNext, head);
    r.SetWord(head + kQueuePrev, static_cast<int32_t>(prev));
  }

  int64_t Purge() {
    int64_t released = 0;
    EXPECT_TRUE(PurgeQueue(r.view(), head, &released));
    InitQueueHead(r.view(), head);
    return released;
  }
};

TEST(PurgeWalk, AnHonestQueueBehindALongFreeListIsReleasedWhole) {
  struct Case {
    const char* what;
    bool shuffled;
    bool reversed;
  };
  for (const Case& c : {Case{"address order", false, false}, Case{"newest first", false, true},
                        Case{"shuffled", true, false}}) {
    SCOPED_TRACE(c.what);
    WalledQueue q(20000, 20000, 2);
    std::vector<RegionOffset> order = q.posts;
    if (c.reversed) {
      std::reverse(order.begin(), order.end());
    }
    if (c.shuffled) {
      std::shuffle(order.begin(), order.end(), std::mt19937(11));
    }
    q.Relink(order);
    EXPECT_EQ(20000, q.Purge());
    EXPECT_TRUE(CheckRegion(q.r.view()).ok) << CheckRegion(q.r.view()).violation;
  }
}

TEST(PurgeWalk, APurgeStopsAtTheFirstNodeItCannotRelease) {
  WalledQueue q(0, 3, 1);
  // The middle post's footer no longer matches its tag.
  const int64_t block = q.posts[1] - kBlockPayload;
  const int32_t tag = q.r.Word(block + kBlockSizeTag);
  q.r.SetWord(block + (tag & kSizeMask), tag + 8);
  int64_t released = 0;
  EXPECT_FALSE(PurgeQueue(q.r.view(), q.head, &released));
  EXPECT_EQ(1, released);
  EXPECT_FALSE(InUse(q.r, q.posts[0]));
  EXPECT_TRUE(InUse(q.r, q.posts[1]));
  EXPECT_TRUE(InUse(q.r, q.posts[2])) << "the purge went on past the node it could not release";
}

TEST(PurgeWalk, ACraftedPurgeEndsWithinOneOperationsBudget) {
  // Every node's release would walk the fragments or the walls; one budget
  // for the whole purge ends it early instead, releasing only whole blocks.
  WalledQueue q(40000, 40000, 4);
  std::vector<RegionOffset> order = q.posts;
  std::shuffle(order.begin(), order.end(), std::mt19937(3));
  q.Relink(order);
  ReleaseWalk walk(q.r.view());
  int64_t released = 0;
  const bool whole = PurgeQueue(q.r.view(), q.head, walk, &released);
  EXPECT_TRUE(whole || walk.budget.Spent());
  InitQueueHead(q.r.view(), q.head);
  EXPECT_TRUE(CheckRegion(q.r.view()).ok) << CheckRegion(q.r.view()).violation;
}

}  // namespace
}  // namespace kx::test
