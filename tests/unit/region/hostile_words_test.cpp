// One word rewritten by another process, then a healthy call: the call
// fails or leaves the word's target alone, and never writes into or releases
// a block that some other entry owns.
#include <gtest/gtest.h>

#include <string>

#include "fake_windows.h"
#include "region/agent_registry.h"
#include "region/allocator.h"
#include "region/check_region.h"
#include "region/message_queue.h"
#include "region/name_tree.h"
#include "region/shared_store.h"
#include "region_fixture.h"

namespace kx::test {
namespace {

constexpr char kText[] = "welcome to the attack server";

// Two agents, a queued post to the first and a stored text: the targets
// that a rewritten link points a healthy call at.
class HostileWordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_ = Register("kx_vngame_1_name_", 0x10);
    im_ = Register("kx_im_name_", 0x20);
    post_ = EnqueueMessage(r_.view(), PostQueueOf(Record(game_)), 0, PostPacket());
    ASSERT_NE(0, post_);
    ASSERT_TRUE(StoreSet(r_.view(), "motd", CellValue::Narrow(kText, sizeof kText - 1)));
    ASSERT_TRUE(StoreSet(r_.view(), "count", CellValue::Int32(7)));
    ASSERT_TRUE(CheckRegion(r_.view()).ok);
  }

  RegionOffset Register(const char* name, uint64_t window) {
    RegionOffset node = 0;
    EXPECT_EQ(ConnectResult::kConnected, RegisterAgent(r_.view(), name, windows_, node));
    PublishRecordWindow(r_.view(), ResolveAgentRecord(r_.view(), node), window);
    windows_.live.insert(window);
    return node;
  }
  RegionOffset Record(RegionOffset node) { return ResolveAgentRecord(r_.view(), node); }
  RegionOffset StoreNode(const char* key) { return FindNode(r_.view(), kStoreRoot, key); }
  RegionOffset Cell(const char* key) { return r_.Word(StoreNode(key) + kNodeValue); }
  static Packet PostPacket() {
    Packet packet;
    packet.command = 5;
    packet.WriteInt32(55);
    return packet;
  }
  std::string Text(const char* key) {
    const auto value = StoreLookup(r_.view(), key);
    return value ? value->narrow : "<absent>";
  }
  // The post is still queued to the game, whole.
  void ExpectPostIntact() {
    Packet out;
    ASSERT_EQ(post_, DequeueMessage(r_.view(), post_, &out));
    EXPECT_EQ(PostPacket().bytes, out.bytes);
    EXPECT_EQ(5, out.command);
  }

  RegionFixture r_;
  FakeWindows windows_;
  RegionOffset game_ = 0;
  RegionOffset im_ = 0;
  RegionOffset post_ = 0;
};

TEST_F(HostileWordTest, AnAppendToAQueueWhosePrevLinkNamesAStoredTextWritesNothing) {
  const RegionOffset head = PostQueueOf(Record(im_));
  r_.SetWord(head + kQueuePrev, Cell("motd"));
  const std::vector<uint8_t> before = r_.bytes();
  for (int32_t check : {0, im_}) {
    EXPECT_EQ(0, EnqueueMessage(r_.view(), head, check, PostPacket()));
  }
  EXPECT_EQ(before, r_.bytes());
  EXPECT_EQ(kText, Text("motd"));
}

TEST_F(HostileWordTest, AnAppendToAnEmptyQueueWithAForeignPrevLinkIsRefused) {
  // The head's next still names the head: the prev link alone was rewritten
  // to the game's queued post.
  const RegionOffset head = DirectQueueOf(Record(im_));
  r_.SetWord(head + kQueuePrev, post_);
  EXPECT_EQ(0, EnqueueMessage(r_.view(), head, im_, PostPacket()));
  ExpectPostIntact();
}

TEST_F(HostileWordTest, ReplacingAValueWhoseLinkNamesAQueuedPostLeavesThePost) {
  const struct {
    const char* what;
    int32_t length;
  } lengths[] = {
      {"length kept", 0},
      {"length of the post's block", 24 + 5},
  };
  for (const auto& c : lengths) {
    SCOPED_TRACE(c.what);
    RegionFixture saved = r_;
    const RegionOffset node = StoreNode("count");
    r_.SetWord(node + kNodeValue, post_);
    if (c.length != 0) {
      r_.SetWord(node + kNodeValueLength, c.length);
    }
    EXPECT_TRUE(StoreSet(r_.view(), "count", CellValue::Int32(8)));
    EXPECT_EQ(8, StoreLookup(r_.view(), "count")->number);
    ExpectPostIntact();
    EXPECT_TRUE(CheckRegion(r_.view()).ok) << CheckRegion(r_.view()).violation;
    r_ = saved;
  }
}

TEST_F(HostileWordTest, RemovingAnEntryWhoseLinkNamesAnotherEntrysCellKeepsThatCell) {
  const RegionOffset node = StoreNode("count");
  r_.SetWord(node + kNodeValue, Cell("motd"));
  EXPECT_TRUE(StoreRemove(r_.view(), "count"));
  EXPECT_FALSE(StoreExists(r_.view(), "count"));
  EXPECT_EQ(kText, Text("motd"));
  // Had the cell been released, the next allocation would reuse it.
  ASSERT_TRUE(StoreSet(r_.view(), "fresh", CellValue::Narrow("0123456789abcdef0123", 20)));
  EXPECT_EQ(kText, Text("motd"));
  EXPECT_TRUE(CheckRegion(r_.view()).ok) << CheckRegion(r_.view()).violation;
}

TEST_F(HostileWordTest, AnHonestReplaceAndRemoveStillReleaseTheOldCell) {
  const RegionOffset old = Cell("motd");
  ASSERT_TRUE(StoreSet(r_.view(), "motd", CellValue::Int32(1)));
  EXPECT_EQ(0, r_.Word(old - kBlockPayload + kBlockSizeTag) & kInUseBit);
  const RegionOffset cell = Cell("count");
  ASSERT_TRUE(StoreRemove(r_.view(), "count"));
  EXPECT_EQ(0, r_.Word(cell - kBlockPayload + kBlockSizeTag) & kInUseBit);
}

TEST_F(HostileWordTest, ADisconnectWhoseNodeNamesAnotherAgentsRecordLeavesThatRecord) {
  const RegionOffset imRecord = Record(im_);
  const RegionOffset imPost = EnqueueMessage(r_.view(), PostQueueOf(imRecord), 0, PostPacket());
  ASSERT_NE(0, imPost);
  r_.SetWord(game_ + kNodeValue, imRecord);
  EXPECT_FALSE(UnregisterAgent(r_.view(), game_, windows_));
  EXPECT_TRUE(windows_.destroyed.empty());
  EXPECT_EQ(0, FindAgentNode(r_.view(), "kx_vngame_1_name_")) << "the name was its own";
  EXPECT_EQ(imRecord, Record(im_));
  EXPECT_EQ(0x20u, RecordWindow(r_.view(), imRecord));
  EXPECT_TRUE(QueueHoldsNode(r_.view(), PostQueueOf(imRecord), imPost));
  EXPECT_TRUE(CheckRegion(r_.view()).ok) << CheckRegion(r_.view()).violation;
}

TEST_F(HostileWordTest, ATakeoverWhoseNodeNamesAnotherAgentsRecordFails) {
  // The game died; its node now names the IM client's record.
  windows_.live.erase(0x10);
  const RegionOffset imRecord = Record(im_);
  r_.SetWord(game_ + kNodeValue, imRecord);
  windows_.live.erase(0x20);
  RegionOffset node = 0;
  EXPECT_EQ(ConnectResult::kFailed, RegisterAgent(r_.view(), "kx_vngame_1_name_", windows_, node));
  EXPECT_EQ(0x20u, RecordWindow(r_.view(), imRecord));
  EXPECT_EQ(imRecord, Record(im_));
}

TEST_F(HostileWordTest, AValueLinkNamingABlockOfAnotherSizeIsNotTakenForAValue) {
  // A record-sized block is no 5-byte cell.
  const RegionOffset gameRecord = Record(game_);
  r_.SetWord(StoreNode("count") + kNodeValue, gameRecord);
  ASSERT_TRUE(StoreSet(r_.view(), "count", CellValue::Int32(2)));
  EXPECT_EQ(gameRecord, Record(game_));
  EXPECT_TRUE(QueueHoldsNode(r_.view(), PostQueueOf(gameRecord), post_));
}

// A key block released between two free neighbours merges into them and
// keeps its own tags, which still read as a used block inside the new free
// block. A remove whose value link names that key block, with bytes that
// read as a whole cell, finds such a block after the detach and must not
// release it a second time.
TEST(StaleBlockTest, RemovingAnEntryWhoseLinkNamesItsOwnKeyBlockReleasesItOnce) {
  RegionFixture r;
  RegionView& view = r.view();
  // Five 16-byte blocks in a row; the entry's cell and key go into the
  // second and the fourth, between the others.
  RegionOffset blocks[5] = {};
  for (RegionOffset& block : blocks) {
    block = AllocateBlock(view, 8);
    ASSERT_NE(0, block);
  }
  ASSERT_TRUE(FreeBlock(view, blocks[1]));
  ASSERT_TRUE(FreeBlock(view, blocks[3]));
  // 02 and four bytes: a whole 32-bit cell of 5 bytes, the entry's length.
  const char key[] =
      "\x02"
      "abcd";
  ASSERT_TRUE(StoreSet(view, key, CellValue::Int32(7)));
  const RegionOffset node = FindNode(view, kStoreRoot, key);
  ASSERT_EQ(blocks[1], r.Word(node + kNodeValue));
  ASSERT_EQ(blocks[3], r.Word(node + kNodeName));
  ASSERT_TRUE(FreeBlock(view, blocks[2]));
  ASSERT_TRUE(FreeBlock(view, blocks[4]));
  r.SetWord(node + kNodeValue, blocks[3]);

  EXPECT_TRUE(StoreRemove(view, key));
  EXPECT_FALSE(StoreExists(view, key));
  const RegionCheckResult check = CheckRegion(view);
  EXPECT_TRUE(check.ok) << check.violation;
  // The key's neighbours, its old place and the node's merged with the rest
  // of the area into one free block.
  const int64_t merged = blocks[2] - kBlockPayload;
  EXPECT_EQ(kHighGuard - merged, r.Word(merged + kBlockSizeTag));
}

}  // namespace
}  // namespace kx::test
