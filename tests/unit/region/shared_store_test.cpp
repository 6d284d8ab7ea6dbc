/*
 * Writes values through StoreSet, then checks what StoreLookup and StoreExists report and what is
 * left in the region's words and blocks. The layout checks go from kStoreRoot to a key's node with
 * FindNode and follow its value word to the cell, so they depend on the node and block layout too.
 * Further tests use up the free space until an allocation fails, or damage a stored cell, and
 * expect a refusal.
 */
#include "region/shared_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "region/name_tree.h"
#include "region_fixture.h"
#include "sound_region.h"

namespace kx::test {
namespace {

class StoreTest : public ::testing::Test {
 protected:
  // The node's value word is the cell's offset, and the word 4 bytes before the cell holds its
  // block size together with flag bits, which the mask removes. The key must be stored: an absent
  // key gives node offset 0, which would be read as a node.
  int32_t CellBlockSize(const char* key) {
    const RegionOffset node = FindNode(r.view(), kStoreRoot, key);
    return r.Word(r.Word(node + kNodeValue) - 4) & kSizeMask;
  }
  int32_t CellLength(const char* key) {
    return r.Word(FindNode(r.view(), kStoreRoot, key) + kNodeValueLength);
  }

  RegionFixture r;
};

TEST_F(StoreTest, ValuesReadBackOnlyAsTheirOwnKind) {
  ASSERT_TRUE(StoreSet(r.view(), "n", CellValue::Int32(5)));
  const auto value = StoreLookup(r.view(), "n");
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(value->tag, ValueTag::kInt32);
  EXPECT_EQ(value->number, 5);
  EXPECT_EQ(value->narrow, "");
  EXPECT_TRUE(StoreExists(r.view(), "n"));
  EXPECT_FALSE(StoreExists(r.view(), "m"));
  EXPECT_FALSE(StoreLookup(r.view(), "m").has_value());
}

struct CellCase {
  const char* name;
  CellValue value;
  int32_t cellLength;
  int32_t blockSize;
};

// A text cell takes five bytes, the text and one more unit: 5 + 10 + 1 = 16 for the narrow text
// and 5 + 6 + 2 = 13 for the wide one. Its block adds 8 bytes and rounds up to a multiple of 8, so
// 13 becomes 21 and then 24, while a 32-bit value's 5 becomes 13 and then 16.
TEST_F(StoreTest, CellsTakeTheirEncodedLength) {
  const char16_t wide[] = u"abc";
  const std::vector<CellCase> cases = {
      {"narrow text of 10 bytes", CellValue::Narrow("0123456789", 10), 16, 24},
      {"wide text of 3 units", CellValue::Wide(wide, 3), 13, 24},
      {"32-bit value", CellValue::Int32(-1), 5, 16},
      {"64-bit value", CellValue::Int64(-2), 9, 24},
      {"null narrow text", CellValue::Narrow(nullptr, 0), 6, 16},
  };
  for (const CellCase& c : cases) {
    ASSERT_TRUE(StoreSet(r.view(), c.name, c.value)) << c.name;
    EXPECT_EQ(CellLength(c.name), c.cellLength) << c.name;
    EXPECT_EQ(CellBlockSize(c.name), c.blockSize) << c.name;
  }
  EXPECT_EQ(StoreLookup(r.view(), "narrow text of 10 bytes")->narrow, "0123456789");
  EXPECT_EQ(StoreLookup(r.view(), "wide text of 3 units")->wide, u"abc");
  EXPECT_EQ(StoreLookup(r.view(), "64-bit value")->number, -2);
  // Null text of length 0 is a stored value, not an absent key.
  const auto empty = StoreLookup(r.view(), "null narrow text");
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(empty->tag, ValueTag::kNarrowText);
  EXPECT_EQ(empty->narrow, "");
  EXPECT_TRUE(IsSoundRegion(r.view()));
}

TEST_F(StoreTest, ReplacingKeepsOneNodeAndFreesTheOldCell) {
  ASSERT_TRUE(StoreSet(r.view(), "k", CellValue::Narrow("some text", 9)));
  const RegionOffset node = FindNode(r.view(), kStoreRoot, "k");
  // Saved before the second write, after which the node no longer leads to this cell.
  const RegionOffset oldCell = r.Word(node + kNodeValue);
  ASSERT_TRUE(StoreSet(r.view(), "k", CellValue::Int32(3)));
  EXPECT_EQ(FindNode(r.view(), kStoreRoot, "k"), node);
  // With one key in the store, the root word names its node and both child links are 0, so a
  // second node for the key would show here.
  EXPECT_EQ(r.Word(kStoreRoot), node);
  EXPECT_EQ(r.Word(node + kNodeLeft) | r.Word(node + kNodeRight), 0);
  EXPECT_EQ(r.Word(oldCell - 4) & kInUseBit, 0);
  EXPECT_EQ(StoreLookup(r.view(), "k")->tag, ValueTag::kInt32);
  EXPECT_TRUE(IsSoundRegion(r.view()));
}

// What a value holds as it is set, replaced by a larger one and by a number
// again, and removed: a key, a node and a cell, of which only the cell
// changes.
TEST_F(StoreTest, AValueTakesKeyNodeAndCellAndReplacingSwapsOnlyTheCell) {
  const BlockUse empty = UsedBlocks(r.view());
  ASSERT_TRUE(StoreSet(r.view(), "r", CellValue::Int32(1)));
  const BlockUse withNumber = UsedBlocks(r.view());
  EXPECT_EQ(empty.blocks + 3, withNumber.blocks) << "key, node and cell";

  const std::string text(200, 't');
  ASSERT_TRUE(StoreSet(r.view(), "r", CellValue::Narrow(text.data(), 200)));
  const BlockUse withText = UsedBlocks(r.view());
  EXPECT_EQ(withNumber.blocks, withText.blocks);
  EXPECT_GT(withText.bytes, withNumber.bytes);
  ASSERT_TRUE(StoreSet(r.view(), "r", CellValue::Int32(2)));
  EXPECT_EQ(withNumber, UsedBlocks(r.view()));
  EXPECT_EQ(StoreLookup(r.view(), "r")->number, 2);

  EXPECT_TRUE(StoreRemove(r.view(), "r"));
  EXPECT_EQ(empty, UsedBlocks(r.view()));
  EXPECT_FALSE(StoreExists(r.view(), "r"));
  EXPECT_FALSE(StoreRemove(r.view(), "r"));
  EXPECT_TRUE(IsSoundRegion(r.view()));
}

TEST_F(StoreTest, RemovalFreesKeyNodeAndCell) {
  EXPECT_FALSE(StoreRemove(r.view(), "absent"));
  ASSERT_TRUE(StoreSet(r.view(), "k", CellValue::Int64(1)));
  EXPECT_TRUE(StoreRemove(r.view(), "k"));
  EXPECT_FALSE(StoreExists(r.view(), "k"));
  EXPECT_FALSE(StoreRemove(r.view(), "k"));
  EXPECT_TRUE(CanonicalImage(r.bytes()) == InitialImage());
}

// The next two fill the region to its last blocks, where the reserve for
// messages would refuse the writes before they allocate: they store without
// one, so that the allocations themselves fail.
TEST_F(StoreTest, FullRegionKeepsTheOldValue) {
  ASSERT_TRUE(StoreSet(r.view(), "k", CellValue::Int32(1)));
  // Leave a 32-byte free block: too small for a 40-byte text cell.
  const int32_t freeSize = r.Word(r.Word(kHeadSentinel + kBlockNextFree) + 4);
  // The request plus 8 bytes of block overhead leaves 32 bytes free. A 30-byte text needs a
  // 36-byte cell, so neither the replacement nor the new key gets one.
  EXPECT_NE(0, AllocateBlock(r.view(), freeSize - 32 - 8));
  const std::vector<uint8_t> before = r.bytes();
  const std::string text(30, 't');
  EXPECT_FALSE(StoreSet(r.view(), "k", CellValue::Narrow(text.data(), 30), 0));
  EXPECT_FALSE(StoreSet(r.view(), "other", CellValue::Narrow(text.data(), 30), 0));
  // Raw bytes are compared, because a write whose first allocation fails must not change a single
  // word.
  EXPECT_TRUE(r.bytes() == before);
  EXPECT_EQ(StoreLookup(r.view(), "k")->number, 1);
}

TEST_F(StoreTest, NewKeyFailingAfterTheCellReleasesTheCell) {
  // One 40-byte free block: the cell takes it whole, leaving no room for
  // the key and node blocks.
  const int32_t freeSize = r.Word(r.Word(kHeadSentinel + kBlockNextFree) + 4);
  EXPECT_NE(0, AllocateBlock(r.view(), freeSize - 40 - 8));
  // The failing write allocates a cell and releases it again, so canonical images are compared
  // here instead of raw bytes.
  const std::vector<uint8_t> before = CanonicalImage(r.bytes());
  EXPECT_FALSE(StoreSet(r.view(), "key", CellValue::Int32(1), 0));
  EXPECT_FALSE(StoreExists(r.view(), "key"));
  EXPECT_TRUE(CanonicalImage(r.bytes()) == before);
}

TEST_F(StoreTest, NullKeysTouchNothing) {
  const std::vector<uint8_t> before = r.bytes();
  EXPECT_FALSE(StoreSet(r.view(), nullptr, CellValue::Int32(1)));
  EXPECT_FALSE(StoreExists(r.view(), nullptr));
  EXPECT_FALSE(StoreRemove(r.view(), nullptr));
  EXPECT_FALSE(StoreLookup(r.view(), nullptr).has_value());
  EXPECT_TRUE(r.bytes() == before);
}

struct BrokenCellCase {
  const char* name;
  int32_t valueLength;  // stored valueLength
  uint8_t tag;          // first byte of the cell
};

// Each row stores a sound 16-byte cell, then overwrites its recorded length and its tag. Length 15
// is one byte short, 0 leaves no room even for the tag, and the last row keeps 16 so that the tag
// alone causes the refusal.
TEST_F(StoreTest, LookupBoundsTheCellByValueLength) {
  const std::vector<BrokenCellCase> cases = {
      {"valueLength cuts the text", 15, 1},
      {"valueLength 0", 0, 1},
      {"unknown tag", 16, 5},
  };
  for (const BrokenCellCase& c : cases) {
    RegionFixture fresh;
    r = fresh;
    ASSERT_TRUE(StoreSet(r.view(), "k", CellValue::Narrow("0123456789", 10)));
    const RegionOffset node = FindNode(r.view(), kStoreRoot, "k");
    r.SetWord(node + kNodeValueLength, c.valueLength);
    r.bytes()[r.Word(node + kNodeValue)] = c.tag;
    EXPECT_FALSE(StoreLookup(r.view(), "k").has_value()) << c.name;
    // The key still exists, as its node is intact and StoreExists does not depend on a readable
    // cell.
    EXPECT_TRUE(StoreExists(r.view(), "k")) << c.name;
  }
}

// Five bytes go in, the NUL among them, and two come back: a length passed to Narrow does not
// carry text past a NUL.
TEST_F(StoreTest, NarrowTextStopsAtAnEmbeddedNul) {
  ASSERT_TRUE(StoreSet(r.view(), "k", CellValue::Narrow("ab\0cd", 5)));
  EXPECT_EQ(StoreLookup(r.view(), "k")->narrow, "ab");
}

}  // namespace
}  // namespace kx::test
