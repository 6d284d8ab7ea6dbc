// The room that the store leaves for messages: a store filled by keys
// until no write succeeds still carries thousands of posts, and writes at
// the reserve are refused only when they would take more than they give.
#include <gtest/gtest.h>

#include <string>

#include "region/message_queue.h"
#include "region/name_tree.h"
#include "region/shared_store.h"
#include "region_fixture.h"
#include "sound_region.h"

namespace kx::test {
namespace {

std::string FillKey(int keys) {
  return "fill." + std::to_string(keys);
}

// Writes new keys with texts of falling sizes, then 32-bit values, until
// none is stored: as a process that fills the store would. The key count.
int FillStore(RegionView& region) {
  int keys = 0;
  for (int64_t size = int64_t{1} << 16; size >= 1; size /= 2) {
    const std::string text(static_cast<size_t>(size), 's');
    while (StoreSet(region, FillKey(keys).c_str(),
                    CellValue::Narrow(text.data(), static_cast<int32_t>(size)))) {
      ++keys;
    }
  }
  while (StoreSet(region, FillKey(keys).c_str(), CellValue::Int32(keys))) {
    ++keys;
  }
  return keys;
}

// A post whose queue node takes a 256-byte block: 24 bytes of node words
// and a 218-byte text in a 224-byte cell.
Packet LargestPostOf256Bytes() {
  Packet post;
  post.command = 7;
  post.WriteNarrow(std::string(218, 'p'));
  return post;
}

class StoreReserveTest : public ::testing::Test {
 protected:
  StoreReserveTest() : head_(AllocateBlock(r_.view(), kQueueHeadSize)) {
    InitQueueHead(r_.view(), head_);
  }

  RegionFixture r_;
  RegionOffset head_;
};

TEST_F(StoreReserveTest, AFilledStoreLeavesTheReserveToMessages) {
  const int keys = FillStore(r_.view());
  EXPECT_GT(keys, 100);
  const int64_t free = FreeBytes(r_.view());
  EXPECT_GE(free, kMessageReserveBytes);
  // The last refused write asked for a 32-bit cell, a key and a node.
  EXPECT_LT(free, kMessageReserveBytes + 128);

  const Packet post = LargestPostOf256Bytes();
  ASSERT_EQ(224u, post.bytes.size());
  int64_t posts = 0;
  while (EnqueueMessage(r_.view(), head_, 0, post) != 0) {
    ++posts;
  }
  EXPECT_GE(posts, 4096) << "the reserve holds 4,096 posts of 224 bytes";
  EXPECT_EQ(posts, free / 256) << "posts may take the reserve to its last block";
  EXPECT_TRUE(IsSoundRegion(r_.view()));

  // Once the messages are taken, the region is as the store left it.
  while (const RegionOffset oldest = OldestMessage(r_.view(), head_)) {
    ASSERT_NE(0, DequeueMessage(r_.view(), oldest, nullptr));
  }
  EXPECT_EQ(free, FreeBytes(r_.view()));
}

TEST_F(StoreReserveTest, AtTheReserveAWriteMayTakeNoMoreThanItGivesBack) {
  ASSERT_TRUE(StoreSet(r_.view(), "small", CellValue::Int32(1)));
  FillStore(r_.view());
  const std::string text(1 << 16, 'r');
  const auto bigText = CellValue::Narrow(text.data(), static_cast<int32_t>(text.size()));
  struct Case {
    const char* what;
    std::string key;
    CellValue value;
    bool stored;
  };
  // In order; the fill's first keys hold 64 KiB texts.
  const Case cases[] = {
      {"a new key", "new", CellValue::Int32(2), false},
      {"a value grown from 16 bytes to 64 KiB", "small", bigText, false},
      {"a value of the same size", FillKey(0), bigText, true},
      {"a smaller value", FillKey(1), CellValue::Int32(4), true},
      {"a new key in the room that gave back", "new", CellValue::Int32(2), true},
      {"a value grown within that room", "small", CellValue::Int64(3), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int64_t before = FreeBytes(r_.view());
    EXPECT_EQ(c.stored, StoreSet(r_.view(), c.key.c_str(), c.value));
    if (!c.stored) {
      EXPECT_EQ(before, FreeBytes(r_.view())) << "a refused write takes nothing";
    }
    EXPECT_GE(FreeBytes(r_.view()), kMessageReserveBytes);
  }
  EXPECT_EQ(3, StoreLookup(r_.view(), "small")->number);
  EXPECT_EQ(text, StoreLookup(r_.view(), FillKey(0).c_str())->narrow);
  EXPECT_EQ(4, StoreLookup(r_.view(), FillKey(1).c_str())->number);
  EXPECT_EQ(2, StoreLookup(r_.view(), "new")->number);
  EXPECT_TRUE(IsSoundRegion(r_.view()));
}

TEST(HasFreeBytes, CountsEveryFreeBlockAndStopsAtDamage) {
  RegionFixture r;
  EXPECT_TRUE(HasFreeBytes(r.view(), kInitialFreeSize));
  EXPECT_FALSE(HasFreeBytes(r.view(), kInitialFreeSize + 1));

  // Three free blocks of 64 bytes between used ones, and the rest.
  RegionOffset blocks[6];
  for (RegionOffset& block : blocks) {
    block = AllocateBlock(r.view(), 56);
  }
  for (int i = 0; i < 6; i += 2) {
    ASSERT_TRUE(FreeBlock(r.view(), blocks[i]));
  }
  const int64_t free = FreeBytes(r.view());
  EXPECT_TRUE(HasFreeBytes(r.view(), free));
  EXPECT_FALSE(HasFreeBytes(r.view(), free + 1));

  // A prev link that runs up the region instead of down is damage.
  const int64_t firstFree = blocks[0] - kBlockPayload;
  const int64_t secondFree = blocks[2] - kBlockPayload;
  r.SetWord(secondFree + kBlockPrevFree, static_cast<int32_t>(secondFree + 64));
  EXPECT_FALSE(HasFreeBytes(r.view(), free));
  r.SetWord(secondFree + kBlockPrevFree, static_cast<int32_t>(firstFree));
  EXPECT_TRUE(HasFreeBytes(r.view(), free));
  // So is a listed block that is in use.
  r.SetWord(firstFree + kBlockSizeTag, 64 | kInUseBit);
  EXPECT_FALSE(HasFreeBytes(r.view(), free));
}

// A value that the filled store cannot hold in its new form keeps its old
// one, a new key is refused, and once the keys are gone the new form fits.
TEST_F(StoreReserveTest, AFilledStoreKeepsTheOldValueUntilRoomIsGivenBack) {
  const std::string old = "old value";
  ASSERT_TRUE(StoreSet(r_.view(), "victim", CellValue::Narrow(old.data(), 9)));
  const int keys = FillStore(r_.view());
  ASSERT_GT(keys, 8);

  const std::string larger(4096, 'n');
  const CellValue largerValue = CellValue::Narrow(larger.data(), 4096);
  EXPECT_FALSE(StoreSet(r_.view(), "victim", largerValue));
  EXPECT_EQ(StoreLookup(r_.view(), "victim")->narrow, old);
  EXPECT_FALSE(StoreSet(r_.view(), "victim.new", CellValue::Int64(1)));
  EXPECT_FALSE(StoreExists(r_.view(), "victim.new"));

  for (int key = 0; key < keys; ++key) {
    ASSERT_TRUE(StoreRemove(r_.view(), FillKey(key).c_str())) << FillKey(key);
  }
  EXPECT_TRUE(StoreSet(r_.view(), "victim", largerValue));
  EXPECT_EQ(StoreLookup(r_.view(), "victim")->narrow, larger);
  EXPECT_TRUE(IsSoundRegion(r_.view()));
}

}  // namespace
}  // namespace kx::test
