// One word rewritten by another process, then a healthy call: the call
// fails or leaves the word's target alone, and never writes into or releases
// a block that some other entry owns.
#include <gtest/gtest.h>

#include <string>

#include "region/agent_registry.h"
#include "region/allocator.h"
#include "region/message_queue.h"
#include "region/name_tree.h"
#include "region/shared_store.h"
#include "region_builder.h"
#include "sound_region.h"

namespace kx::test {
namespace {

constexpr char kText[] = "welcome to the attack server";

// Two agents, a queued post to the first and a stored text: the targets
// that a rewritten link points a healthy call at.
class HostileWordTest : public ::testing::Test, protected RegionBuilder {
 protected:
  void SetUp() override {
    game_ = Agent("kx_vngame_1_name_", 0x10);
    im_ = Agent("kx_im_name_", 0x20);
    post_ = Post(game_, PostPacket());
    Store("motd", CellValue::Narrow(kText, sizeof kText - 1));
    Store("count", CellValue::Int32(7));
    ASSERT_TRUE(IsSoundRegion(r.view()));
  }

  static Packet PostPacket() {
    Packet packet;
    packet.command = 5;
    packet.WriteInt32(55);
    return packet;
  }
  std::string Text(const char* key) {
    const auto value = StoreLookup(r.view(), key);
    return value ? value->narrow : "<absent>";
  }
  // The post is still queued to the game, whole.
  void ExpectPostIntact() {
    Packet out;
    ASSERT_EQ(post_, DequeueMessage(r.view(), post_, &out));
    EXPECT_EQ(PostPacket().bytes, out.bytes);
    EXPECT_EQ(5, out.command);
  }

  RegionOffset game_ = 0;
  RegionOffset im_ = 0;
  RegionOffset post_ = 0;
};

TEST_F(HostileWordTest, AnAppendToAQueueWhosePrevLinkNamesAStoredTextWritesNothing) {
  const RegionOffset head = PostQueueOf(Record(im_));
  r.SetWord(head + kQueuePrev, Cell("motd"));
  const std::vector<uint8_t> before = r.bytes();
  for (int32_t check : {0, im_}) {
    EXPECT_EQ(0, EnqueueMessage(r.view(), head, check, PostPacket()));
  }
  EXPECT_EQ(before, r.bytes());
  EXPECT_EQ(kText, Text("motd"));
}

TEST_F(HostileWordTest, AnAppendToAnEmptyQueueWithAForeignPrevLinkIsRefused) {
  // The head's next still names the head: the prev link alone was rewritten
  // to the game's queued post.
  const RegionOffset head = DirectQueueOf(Record(im_));
  r.SetWord(head + kQueuePrev, post_);
  EXPECT_EQ(0, EnqueueMessage(r.view(), head, im_, PostPacket()));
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
    RegionFixture saved = r;
    const RegionOffset node = StoreNode("count");
    r.SetWord(node + kNodeValue, post_);
    if (c.length != 0) {
      r.SetWord(node + kNodeValueLength, c.length);
    }
    EXPECT_TRUE(StoreSet(r.view(), "count", CellValue::Int32(8)));
    EXPECT_EQ(8, StoreLookup(r.view(), "count")->number);
    ExpectPostIntact();
    EXPECT_TRUE(IsSoundRegion(r.view()));
    r = saved;
  }
}

TEST_F(HostileWordTest, RemovingAnEntryWhoseLinkNamesAnotherEntrysCellKeepsThatCell) {
  const RegionOffset node = StoreNode("count");
  r.SetWord(node + kNodeValue, Cell("motd"));
  EXPECT_TRUE(StoreRemove(r.view(), "count"));
  EXPECT_FALSE(StoreExists(r.view(), "count"));
  EXPECT_EQ(kText, Text("motd"));
  // Had the cell been released, the next allocation would reuse it.
  ASSERT_TRUE(StoreSet(r.view(), "fresh", CellValue::Narrow("0123456789abcdef0123", 20)));
  EXPECT_EQ(kText, Text("motd"));
  EXPECT_TRUE(IsSoundRegion(r.view()));
}

TEST_F(HostileWordTest, AnHonestReplaceAndRemoveStillReleaseTheOldCell) {
  const RegionOffset old = Cell("motd");
  ASSERT_TRUE(StoreSet(r.view(), "motd", CellValue::Int32(1)));
  EXPECT_EQ(0, r.Word(old - kBlockPayload + kBlockSizeTag) & kInUseBit);
  const RegionOffset cell = Cell("count");
  ASSERT_TRUE(StoreRemove(r.view(), "count"));
  EXPECT_EQ(0, r.Word(cell - kBlockPayload + kBlockSizeTag) & kInUseBit);
}

TEST_F(HostileWordTest, ADisconnectWhoseNodeNamesAnotherAgentsRecordLeavesThatRecord) {
  const RegionOffset imRecord = Record(im_);
  const RegionOffset imPost = EnqueueMessage(r.view(), PostQueueOf(imRecord), 0, PostPacket());
  ASSERT_NE(0, imPost);
  r.SetWord(game_ + kNodeValue, imRecord);
  EXPECT_FALSE(UnregisterAgent(r.view(), game_, windows));
  EXPECT_TRUE(windows.destroyed.empty());
  EXPECT_EQ(0, FindAgentNode(r.view(), "kx_vngame_1_name_")) << "the name was its own";
  EXPECT_EQ(imRecord, Record(im_));
  EXPECT_EQ(0x20u, RecordWindow(r.view(), imRecord));
  EXPECT_TRUE(QueueHoldsNode(r.view(), PostQueueOf(imRecord), imPost));
  EXPECT_TRUE(IsSoundRegion(r.view()));
}

TEST_F(HostileWordTest, ATakeoverWhoseNodeNamesAnotherAgentsRecordFails) {
  // The game died; its node now names the IM client's record.
  windows.live.erase(0x10);
  const RegionOffset imRecord = Record(im_);
  r.SetWord(game_ + kNodeValue, imRecord);
  windows.live.erase(0x20);
  RegionOffset node = 0;
  EXPECT_EQ(ConnectResult::kFailed, RegisterAgent(r.view(), "kx_vngame_1_name_", windows, node));
  EXPECT_EQ(0x20u, RecordWindow(r.view(), imRecord));
  EXPECT_EQ(imRecord, Record(im_));
}

TEST_F(HostileWordTest, AValueLinkNamingABlockOfAnotherSizeIsNotTakenForAValue) {
  // A record-sized block is no 5-byte cell.
  const RegionOffset gameRecord = Record(game_);
  r.SetWord(StoreNode("count") + kNodeValue, gameRecord);
  ASSERT_TRUE(StoreSet(r.view(), "count", CellValue::Int32(2)));
  EXPECT_EQ(gameRecord, Record(game_));
  EXPECT_TRUE(QueueHoldsNode(r.view(), PostQueueOf(gameRecord), post_));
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
  EXPECT_TRUE(IsSoundRegion(view));
  // The key's neighbours, its old place and the node's merged with the rest
  // of the area into one free block.
  const int64_t merged = blocks[2] - kBlockPayload;
  EXPECT_EQ(kHighGuard - merged, r.Word(merged + kBlockSizeTag));
}

}  // namespace
}  // namespace kx::test
