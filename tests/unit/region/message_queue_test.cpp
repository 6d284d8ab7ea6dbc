/*
 * Exercises the message queues kept inside the region: doubly linked lists of packet nodes whose
 * two ends link to a head. The tests start from a fresh QueueFixture, enqueue small packets and
 * read the raw link and header words to see what the calls wrote. Others overwrite a link or a
 * length by hand and expect walks to end and damaged nodes to be refused. Nodes come from the
 * region's block allocator, so several tests finish with IsSoundRegion or an image comparison to
 * show that released nodes went back to it.
 */
#include "region/message_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "region_fixture.h"
#include "sound_region.h"

namespace kx::test {
namespace {

// A queue head inside a used block, as in an agent record.
class QueueFixture : public RegionFixture {
 public:
  // The RegionFixture base is constructed before head_, so view() can be used in the initialiser.
  // InitQueueHead has to run before the first enqueue, because an empty queue is one whose two
  // head links name the head itself.
  QueueFixture() : head_(AllocateBlock(view(), kQueueHeadSize)) { InitQueueHead(view(), head_); }
  RegionOffset head() const { return head_; }

 private:
  RegionOffset head_;
};

// WriteInt32 appends a tag byte and the four bytes of the number, so a packet made here carries 5
// bytes.
Packet MakePacket(int32_t command, int32_t value) {
  Packet p;
  p.command = command;
  p.WriteInt32(value);
  return p;
}

TEST(EnqueueMessage, FirstNodeLinksBothWaysToTheHead) {
  QueueFixture q;
  const RegionOffset node = EnqueueMessage(q.view(), q.head(), 0, MakePacket(7, 5));
  ASSERT_NE(node, 0);
  EXPECT_EQ(q.Word(node + kQueuePrev), q.head());
  EXPECT_EQ(q.Word(node + kQueueNext), q.head());
  EXPECT_EQ(q.Word(q.head() + kQueuePrev), node);
  EXPECT_EQ(q.Word(q.head() + kQueueNext), node);
  // The stored length counts the 4 bytes of the command and the 5 packet bytes, 9 together.
  EXPECT_EQ(q.Word(node + kQueueLength), 4 + 5);
  EXPECT_EQ(q.Word(node + kQueueCommand), 7);
  // The check value is kept as its bitwise complement, so the 0 of a post is stored as -1.
  EXPECT_EQ(q.Word(node + kQueueCheckComplement), -1);
  EXPECT_EQ(q.bytes()[node + kQueuePayload], 2);
}

TEST(DequeueMessage, PostsComeOutInEnqueueOrder) {
  QueueFixture q;
  for (int32_t i = 1; i <= 3; ++i) {
    ASSERT_NE(EnqueueMessage(q.view(), q.head(), 0, MakePacket(i, 10 * i)), 0);
  }
  for (int32_t i = 1; i <= 3; ++i) {
    Packet out;
    // A cursor away from 0 shows that the dequeue leaves readPos alone; it must go back to 0
    // before the number can be read from the start.
    out.readPos = 3;
    const RegionOffset oldest = OldestMessage(q.view(), q.head());
    ASSERT_NE(oldest, 0);
    EXPECT_EQ(DequeueMessage(q.view(), oldest, &out), oldest);
    EXPECT_EQ(out.command, i);
    EXPECT_EQ(out.readPos, 3u);  // the cursor is not the queue's business
    out.readPos = 0;
    EXPECT_EQ(out.ReadInt32(), 10 * i);
  }
  EXPECT_EQ(q.Word(q.head() + kQueueNext), q.head());
  EXPECT_TRUE(QueueIsEmpty(q.view(), q.head()));
  EXPECT_TRUE(IsSoundRegion(q.view()));
}

TEST(OldestMessage, IsTheFirstNodeAndNoneForAnEmptyQueue) {
  QueueFixture q;
  EXPECT_TRUE(QueueIsEmpty(q.view(), q.head()));
  EXPECT_EQ(OldestMessage(q.view(), q.head()), 0);
  const RegionOffset first = EnqueueMessage(q.view(), q.head(), 0, MakePacket(1, 1));
  ASSERT_NE(EnqueueMessage(q.view(), q.head(), 0, MakePacket(2, 2)), 0);
  EXPECT_FALSE(QueueIsEmpty(q.view(), q.head()));
  EXPECT_EQ(OldestMessage(q.view(), q.head()), first);
}

// A queue is empty only if both head links name the head, and an oldest node needs a next link
// that can name a node. These heads meet neither condition, so a 0 from OldestMessage does not by
// itself mean that the queue is empty.
TEST(OldestMessage, HeadsWithBrokenLinksAreNeitherEmptyNorHaveAnOldestNode) {
  struct Case {
    const char* what;
    int32_t next;  // 1 stands for the head itself
    int32_t prev;
  };
  const Case cases[] = {
      {"next names the head, prev does not", 1, 200},
      {"prev names the head, next is 0", 0, 1},
      {"next is negative", -8, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QueueFixture q;
    q.SetWord(q.head() + kQueueNext, c.next == 1 ? q.head() : c.next);
    q.SetWord(q.head() + kQueuePrev, c.prev == 1 ? q.head() : c.prev);
    EXPECT_FALSE(QueueIsEmpty(q.view(), q.head()));
    EXPECT_EQ(OldestMessage(q.view(), q.head()), 0);
  }
}

TEST(DequeueMessage, EmptyPacketUsesA32ByteBlock) {
  QueueFixture q;
  Packet empty;
  empty.command = 42;
  const RegionOffset node = EnqueueMessage(q.view(), q.head(), 0, empty);
  // Without packet bytes the length is just the command's 4. The fixed part of a node takes 24
  // bytes and the block header 8, which gives the 32-byte block below.
  EXPECT_EQ(q.Word(node + kQueueLength), 4);
  EXPECT_EQ(q.Word(node - 4), 32 | kInUseBit);
  Packet out;
  // Gives the receiving packet old content; otherwise the check for empty bytes would pass even if
  // the dequeue never replaced them.
  out.WriteInt32(1);
  EXPECT_EQ(DequeueMessage(q.view(), node, &out), node);
  EXPECT_EQ(out.command, 42);
  EXPECT_TRUE(out.bytes.empty());
}

TEST(DequeueMessage, LengthBelowFourStaysQueued) {
  QueueFixture q;
  const RegionOffset node = EnqueueMessage(q.view(), q.head(), 0, MakePacket(1, 1));
  // A length of 3 cannot cover the 4 command bytes it has to include, so no packet can be read.
  // The refusal keeps the node linked, and a dequeue with a null packet is the way to get rid of
  // it.
  q.SetWord(node + kQueueLength, 3);
  Packet out;
  EXPECT_EQ(DequeueMessage(q.view(), node, &out), 0);
  EXPECT_EQ(out.command, kInvalidCommand);
  EXPECT_EQ(q.Word(q.head() + kQueueNext), node);
  EXPECT_EQ(DequeueMessage(q.view(), node, nullptr), node);  // discarding needs no length
  EXPECT_EQ(q.Word(q.head() + kQueueNext), q.head());
}

// Pairs the check value a node is queued with and the one it is tested for. A post carries 0 and a
// request the node offset of its addressee, so a request to 112 fails the test made by node 144.
struct CheckCase {
  const char* name;
  int32_t stored;    // check value of the queued node
  int32_t expected;  // value the receiver tests for
  bool passes;
};

TEST(CheckMessageOffset, MatchesOnlyTheAddresseesCheckValue) {
  const std::vector<CheckCase> cases = {
      {"post tested as post", 0, 0, true},
      {"request tested by its addressee", 112, 112, true},
      {"post tested as request", 0, 112, false},
      {"request tested as wake", 112, 0, false},
      {"request tested by another node", 112, 144, false},
  };
  for (const CheckCase& c : cases) {
    QueueFixture q;
    const RegionOffset node = EnqueueMessage(q.view(), q.head(), c.stored, MakePacket(1, 1));
    EXPECT_EQ(CheckMessageOffset(q.view(), node, c.expected), c.passes) << c.name;
  }
}

TEST(CheckMessageOffset, RefusesHeadsDequeuedNodesAndOffsetsOutOfRange) {
  QueueFixture q;
  const RegionOffset node = EnqueueMessage(q.view(), q.head(), 0, MakePacket(1, 1));
  ASSERT_EQ(DequeueMessage(q.view(), node, nullptr), node);
  // The values include 0, with which the node was queued, and the offsets that its links held, so
  // words left behind in a released block cannot pass for a match.
  for (int32_t expected : {0, -1, 1, q.head(), node}) {
    EXPECT_FALSE(CheckMessageOffset(q.view(), node, expected)) << expected;
    EXPECT_FALSE(CheckMessageOffset(q.view(), q.head(), expected)) << expected;
  }
  // At kRegionSize - 20 a node would start inside the region, but its 24-byte fixed part would end
  // 4 bytes beyond it.
  for (int64_t offset : {int64_t{0}, int64_t{-8}, kRegionSize - 20, kRegionSize}) {
    EXPECT_FALSE(CheckMessageOffset(q.view(), offset, 0)) << offset;
  }
}

TEST(QueueHoldsNode, FindsOnlyTheNodesLinkedInThatQueue) {
  QueueFixture q;
  // A second queue in the same region: its node is intact and linked, yet must not count as a
  // member of the first queue.
  const RegionOffset other = AllocateBlock(q.view(), kQueueHeadSize);
  InitQueueHead(q.view(), other);
  std::vector<RegionOffset> own;
  for (int32_t i = 0; i < 3; ++i) {
    own.push_back(EnqueueMessage(q.view(), q.head(), 0, MakePacket(i, i)));
  }
  const RegionOffset foreign = EnqueueMessage(q.view(), other, 0, MakePacket(9, 9));
  const RegionOffset taken = EnqueueMessage(q.view(), q.head(), 0, MakePacket(4, 4));
  ASSERT_EQ(DequeueMessage(q.view(), taken, nullptr), taken);
  for (RegionOffset node : own) {
    EXPECT_TRUE(QueueHoldsNode(q.view(), q.head(), node)) << node;
  }
  for (int64_t node : {int64_t{foreign}, int64_t{taken}, int64_t{q.head()}, int64_t{0},
                       int64_t{-24}, kRegionSize}) {
    EXPECT_FALSE(QueueHoldsNode(q.view(), q.head(), node)) << node;
  }
  EXPECT_TRUE(QueueHoldsNode(q.view(), other, foreign));
}

TEST(QueueHoldsNode, EndsOnACycleThatMissesTheHead) {
  QueueFixture q;
  const RegionOffset first = EnqueueMessage(q.view(), q.head(), 0, MakePacket(1, 1));
  const RegionOffset second = EnqueueMessage(q.view(), q.head(), 0, MakePacket(2, 2));
  // first and second now name each other as next, so the walk never returns to the head. A node on
  // the cycle is still found; the search for an offset that is not on it has to end by itself.
  q.SetWord(second + kQueueNext, first);
  EXPECT_TRUE(QueueHoldsNode(q.view(), q.head(), second));
  EXPECT_FALSE(QueueHoldsNode(q.view(), q.head(), q.head() + 8));
}

TEST(CountQueuedMessages, CountsTheNodesBeforeTheFirstDamage) {
  struct Case {
    const char* what;
    int32_t secondNext;  // 0 keeps the link
    int64_t expected;
  };
  const Case cases[] = {
      {"an intact queue", 0, 3},
      {"a cycle that misses the head", -1, 2},
      {"a link out of the mapping", static_cast<int32_t>(kRegionSize), 2},
      {"a link into the region header", 8, 2},
  };
  for (const Case& c : cases) {
    QueueFixture q;
    const RegionOffset first = EnqueueMessage(q.view(), q.head(), 0, MakePacket(1, 1));
    const RegionOffset second = EnqueueMessage(q.view(), q.head(), 0, MakePacket(2, 2));
    ASSERT_NE(0, EnqueueMessage(q.view(), q.head(), 0, MakePacket(3, 3)));
    if (c.secondNext != 0) {
      // A negative secondNext stands for first, whose offset is known only after the enqueue. The
      // prev link of first names the head and not second, so the cycle ends the count at 2.
      q.SetWord(second + kQueueNext, c.secondNext < 0 ? first : c.secondNext);
    }
    WalkBudget budget(q.view());
    EXPECT_EQ(c.expected, CountQueuedMessages(q.view(), q.head(), budget)) << c.what;
  }
}

TEST(CountQueuedMessages, AQueueInWhichPrevLinksDoNotLeadBackEndsTheCount) {
  QueueFixture q;
  const RegionOffset first = EnqueueMessage(q.view(), q.head(), 0, MakePacket(1, 1));
  const RegionOffset second = EnqueueMessage(q.view(), q.head(), 0, MakePacket(2, 2));
  // second is still reached through the next link of first, but its own prev skips first, so only
  // first is counted.
  q.SetWord(second + kQueuePrev, q.head());
  WalkBudget budget(q.view());
  EXPECT_EQ(1, CountQueuedMessages(q.view(), q.head(), budget));
  q.SetWord(second + kQueuePrev, first);
  EXPECT_EQ(2, CountQueuedMessages(q.view(), q.head(), budget));
}

TEST(CountQueuedMessages, OneBudgetServesEveryQueueOfAnOperation) {
  QueueFixture q;
  for (int32_t i = 0; i < 3; ++i) {
    ASSERT_NE(0, EnqueueMessage(q.view(), q.head(), 0, MakePacket(i, i)));
  }
  WalkBudget budget(q.view());
  // Leaves 4 units. A counted node costs one and the return to the head costs none: the first
  // count takes 3, the second stops after the 1 that is left, and the third finds nothing to
  // spend.
  budget.Charge(budget.Left() - 4);
  EXPECT_EQ(3, CountQueuedMessages(q.view(), q.head(), budget));
  EXPECT_EQ(1, CountQueuedMessages(q.view(), q.head(), budget));
  EXPECT_EQ(0, CountQueuedMessages(q.view(), q.head(), budget));
}

TEST(DiscardNewestMessage, TakesBackOnlyTheNewest) {
  QueueFixture q;
  const std::vector<uint8_t> before = q.bytes();
  DiscardNewestMessage(q.view(), q.head());
  EXPECT_TRUE(q.bytes() == before);
  const RegionOffset older = EnqueueMessage(q.view(), q.head(), 0, MakePacket(1, 1));
  const RegionOffset newer = EnqueueMessage(q.view(), q.head(), 0, MakePacket(2, 2));
  DiscardNewestMessage(q.view(), q.head());
  EXPECT_EQ(q.Word(q.head() + kQueueNext), older);
  EXPECT_EQ(q.Word(q.head() + kQueuePrev), older);
  EXPECT_EQ(q.Word(older + kQueueNext), q.head());
  // The released node is refused even for 0, the check value it was queued with.
  EXPECT_FALSE(CheckMessageOffset(q.view(), newer, 0));
  EXPECT_TRUE(IsSoundRegion(q.view()));
}

TEST(PurgeQueue, ReleasesEveryNodeBackToTheFreeList) {
  QueueFixture q;
  const std::vector<uint8_t> empty = CanonicalImage(q.bytes());
  Packet big;
  // Long texts alternate with 5-byte packets, so the purge has to give back blocks of different
  // sizes.
  big.WriteNarrow(std::string(300, 'x'));
  for (int i = 0; i < 5; ++i) {
    EXPECT_NE(0, EnqueueMessage(q.view(), q.head(), i, i % 2 == 0 ? big : MakePacket(i, i)));
  }
  PurgeQueue(q.view(), q.head());
  // Resets the head so that the comparison does not depend on the links PurgeQueue leaves in it.
  InitQueueHead(q.view(), q.head());
  EXPECT_TRUE(CanonicalImage(q.bytes()) == empty);
}

TEST(EnqueueMessage, FullRegionLeavesTheQueueUnchanged) {
  QueueFixture q;
  EXPECT_NE(0, AllocateBlock(q.view(), 8388488 - 32 - 32));  // leaves one 32-byte free block
  Packet p = MakePacket(1, 1);                               // needs a 40-byte block
  // The packet needs 24 + 5 bytes and an 8-byte block header, 37 rounded up to 40, which the 32
  // free bytes cannot hold. Raw bytes are compared because a failed enqueue may not write at all.
  const std::vector<uint8_t> before = q.bytes();
  EXPECT_EQ(EnqueueMessage(q.view(), q.head(), 0, p), 0);
  EXPECT_TRUE(q.bytes() == before);
}

}  // namespace
}  // namespace kx::test
