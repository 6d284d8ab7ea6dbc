/*
 * Checks the binary search tree that maps names to nodes inside the region, from the key order
 * through insertion and lookup to removal. A tree hangs off a root pseudo-node, so even the top
 * node has a parent whose link can be rewritten. Build and Remove imitate the store by giving
 * nodes a value block, which the tree itself never releases. The removal tests compare links and
 * key order with what the tree should hold, then let IsSoundRegion or an image comparison judge
 * the blocks; the last tests bend a link into a loop.
 */
#include "region/name_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "region/region_walk.h"
#include "region_fixture.h"
#include "sound_region.h"

namespace kx::test {
namespace {

// Two keys in strictly ascending order; the comparison is made both ways, so a result that ignores
// the argument order fails.
struct OrderCase {
  std::string lower;
  std::string higher;
};

TEST(CompareKeys, OrdersBytesAsSignedNumbers) {
  // The end of a key counts as 0, so 0x80, which is -128, sorts before it. In the last case the
  // literal is split because a hex escape runs on over following hex digits, and the letter a is
  // one.
  const std::vector<OrderCase> cases = {
      {"abc", "abd"},
      {"ab", "abc"},
      {"ab\xE4", "abA"},  // 0xE4 is -28, below 0x41
      {"ab\x80", "ab"},   // a prefix orders after a name going on with 0x80
      {"ab\xFF", "ab"},
      {"", "a"},
      {"\x80", ""},
      {"a\x80"
       "a",
       "a\x7F"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const OrderCase& c = cases[i];
    EXPECT_LT(CompareKeys(c.lower, c.higher), 0) << i;
    EXPECT_GT(CompareKeys(c.higher, c.lower), 0) << i;
  }
  EXPECT_EQ(CompareKeys("kx_im_name_", "kx_im_name_"), 0);
}

// Returns the keys as WalkTree visits them, without sorting, so that comparing the result with a
// sorted list tests the links of the tree.
std::vector<std::string> KeysInOrder(const RegionView& view, RegionOffset root) {
  std::vector<std::string> keys;
  WalkTree(view, root, [&](const TreeNodeInfo& node) {
    keys.emplace_back(node.key);
    return true;
  });
  return keys;
}

// Runs once for either root on a fresh region, so the block offsets are the same both times.
TEST(FindOrInsertNode, FirstNodeHangsOffTheRootPseudoNode) {
  for (RegionOffset root : {kStoreRoot, kAgentRoot}) {
    RegionFixture r;
    const RegionOffset node = FindOrInsertNode(r.view(), root, "abc");
    ASSERT_NE(node, 0);
    EXPECT_EQ(r.Word(root), node);
    EXPECT_EQ(r.Word(node + kNodeParent), root);
    EXPECT_EQ(r.Word(node + kNodeLeft), 0);
    EXPECT_EQ(r.Word(node + kNodeRight), 0);
    EXPECT_EQ(r.Word(node + kNodeValue), 0);
    EXPECT_EQ(r.Word(node + kNodeValueLength), 0);
    // The key block (4 bytes, 16-byte block) comes first, then the node.
    EXPECT_EQ(r.Word(node + kNodeName), 96);
    // The key takes 4 bytes and an 8-byte block header, rounded up to 16. Its block starts at 88,
    // so the node's block starts at 104 and its payload at 112.
    EXPECT_EQ(node, 112);
    EXPECT_STREQ(reinterpret_cast<const char*>(r.bytes().data() + 96), "abc");
    EXPECT_EQ(FindNode(r.view(), root, "abc"), node);
    // The two roots head separate trees: a name inserted under one is not found under the other.
    EXPECT_EQ(FindNode(r.view(), root == kStoreRoot ? kAgentRoot : kStoreRoot, "abc"), 0);
  }
}

TEST(FindOrInsertNode, ExistingKeyAllocatesNothing) {
  RegionFixture r;
  const RegionOffset node = FindOrInsertNode(r.view(), kStoreRoot, "key");
  const std::vector<uint8_t> before = r.bytes();
  EXPECT_EQ(FindOrInsertNode(r.view(), kStoreRoot, "key"), node);
  EXPECT_TRUE(r.bytes() == before);
}

TEST(FindOrInsertNode, KeepsKeysInSignedByteOrder) {
  RegionFixture r;
  // After the common "ab" the deciding bytes are 0x80 (-128), 0xE4 (-28), the end of the key (0)
  // and A (65), which gives the order expected below.
  const std::vector<std::string> keys = {"m", "abA", "ab\xE4", "ab", "z", "ab\x80", "mm", "A"};
  for (const std::string& key : keys) {
    ASSERT_NE(FindOrInsertNode(r.view(), kStoreRoot, key.c_str()), 0) << key;
  }
  EXPECT_EQ(KeysInOrder(r.view(), kStoreRoot),
            (std::vector<std::string>{"A", "ab\x80", "ab\xE4", "ab", "abA", "m", "mm", "z"}));
  for (const std::string& key : keys) {
    EXPECT_NE(FindNode(r.view(), kStoreRoot, key.c_str()), 0) << key;
  }
  EXPECT_EQ(FindNode(r.view(), kStoreRoot, "a"), 0);
  EXPECT_EQ(FindNode(r.view(), kStoreRoot, nullptr), 0);
}

TEST(FindOrInsertNode, OrdersLongKeysByTheirFirstDifferingByte) {
  // Keys of 8 bytes and more, differing inside and after whole words, with
  // bytes on both sides of 0x80 at the deciding position.
  const std::vector<std::string> keys = {
      "key_0000",
      "key_0001",
      "key_0010",
      "kex_0000",
      "key\xE4"
      "0000",
      "key_000\x80",
      "key_0000_",
      "key_0000\x80",
      "key_0000_name_0001",
      "key_0000_name_0010",
      "key_0000_name_001",
      "key_0000_name\xFF"
      "0001",
      "key_0000_name_0001x",
      "Key_0000",
      "key_00000000",
      "key_0000000\x7F",
  };
  RegionFixture r;
  for (const std::string& key : keys) {
    ASSERT_NE(FindOrInsertNode(r.view(), kStoreRoot, key.c_str()), 0) << key;
  }
  // The expected order comes from CompareKeys itself, so this test shows that the tree agrees with
  // that function; the order it defines is tested on its own above.
  std::vector<std::string> expected = keys;
  std::sort(expected.begin(), expected.end(),
            [](const std::string& a, const std::string& b) { return CompareKeys(a, b) < 0; });
  EXPECT_EQ(KeysInOrder(r.view(), kStoreRoot), expected);
  for (const std::string& key : keys) {
    const RegionOffset node = FindNode(r.view(), kStoreRoot, key.c_str());
    ASSERT_NE(node, 0) << key;
    std::string_view stored;
    ASSERT_TRUE(ReadKey(r.view(), r.Word(node + kNodeName), 64, stored));
    EXPECT_EQ(stored, key);
  }
  // Near misses: two prefixes of stored keys, a stored key with one more character, and a key that
  // differs in its last digit.
  for (const char* absent : {"key_000", "key_0000_name_00", "key_0000_name_00010", "key_0002"}) {
    EXPECT_EQ(FindNode(r.view(), kStoreRoot, absent), 0) << absent;
  }
}

TEST(FindOrInsertNode, FullRegionLeavesTreeAndFreeListAsBefore) {
  // Leave room for the key block but not for the node block.
  RegionFixture r;
  ASSERT_NE(FindOrInsertNode(r.view(), kStoreRoot, "first"), 0);
  // The 16 and 32 taken off first are the key and node blocks of "first". The rest must take the
  // 16-byte key block of "second" but not the 32-byte node block after it, so the insert has to
  // give the key block back.
  const RegionOffset filler = AllocateBlock(r.view(), 8388488 - 16 - 32 - 16 - 16);
  ASSERT_NE(filler, 0);
  const std::vector<uint8_t> before = CanonicalImage(r.bytes());
  EXPECT_EQ(FindOrInsertNode(r.view(), kStoreRoot, "second"), 0);
  EXPECT_TRUE(CanonicalImage(r.bytes()) == before);
  EXPECT_EQ(FindNode(r.view(), kStoreRoot, "second"), 0);
}

// Builds the tree by inserting keys in the given order, each with a value
// block as store entries have.
void Build(RegionFixture& r, const std::vector<std::string>& keys) {
  for (const std::string& key : keys) {
    const RegionOffset node = FindOrInsertNode(r.view(), kStoreRoot, key.c_str());
    // Five bytes are the size of a 32-bit store cell, a tag and four bytes; the length word must
    // agree with the block.
    r.SetWord(node + kNodeValue, AllocateBlock(r.view(), 5));
    r.SetWord(node + kNodeValueLength, 5);
  }
}

// Removes a node as the store does: value block first.
void Remove(RegionFixture& r, RegionOffset node) {
  // The value goes first because its offset is read from the node, and RemoveNode releases the
  // node's block.
  FreeBlock(r.view(), r.Word(node + kNodeValue));
  RemoveNode(r.view(), node);
}

struct RemoveCase {
  const char* name;
  std::vector<std::string> inserted;
  std::string removed;
  std::string replacement;  // the key now in the removed node's place ("" = none)
};

TEST(RemoveNode, PredecessorTakesTheTwoChildPlace) {
  const std::vector<RemoveCase> cases = {
      {"left child has no right child", {"m", "f", "t", "c"}, "m", "f"},
      {"rightmost of left subtree moves up", {"m", "f", "t", "c", "j", "h"}, "m", "j"},
      {"inner two-child node", {"m", "f", "t", "c", "j", "h", "k"}, "f", "c"},
      {"leaf", {"m", "f", "t"}, "t", ""},
      {"one child", {"m", "f", "c"}, "f", "c"},
  };
  for (const RemoveCase& c : cases) {
    RegionFixture r;
    Build(r, c.inserted);
    const RegionOffset node = FindNode(r.view(), kStoreRoot, c.removed.c_str());
    const int32_t parent = r.Word(node + kNodeParent);
    // Finds the word that links to the node before the removal, when the parent is still known.
    // The left link is at offset 0 of a node, so parent itself is the left slot, and for the top
    // node that is the root word.
    const int64_t slot = r.Word(parent + kNodeLeft) == node ? parent : parent + kNodeRight;
    Remove(r, node);
    EXPECT_EQ(FindNode(r.view(), kStoreRoot, c.removed.c_str()), 0) << c.name;
    // An empty replacement means the slot must end up as 0, as for the leaf "t". For "f" with
    // children "c" and "j", "c" has no right child and is itself the predecessor that moves up.
    const RegionOffset expected =
        c.replacement.empty() ? 0 : FindNode(r.view(), kStoreRoot, c.replacement.c_str());
    EXPECT_EQ(r.Word(slot), expected) << c.name;
    std::vector<std::string> remaining = c.inserted;
    std::erase(remaining, c.removed);
    std::sort(remaining.begin(), remaining.end());
    EXPECT_EQ(KeysInOrder(r.view(), kStoreRoot), remaining) << c.name;
    EXPECT_TRUE(IsSoundRegion(r.view())) << c.name;
  }
}

TEST(RemoveNode, LiftsThePredecessorsLeftSubtree) {
  RegionFixture r;
  Build(r, {"m", "f", "t", "c", "j", "h", "g", "i"});
  // The offsets are taken before the removal and compared afterwards: nodes are relinked, not
  // copied over each other, so an offset held for a remaining node stays valid.
  const RegionOffset f = FindNode(r.view(), kStoreRoot, "f");
  const RegionOffset j = FindNode(r.view(), kStoreRoot, "j");
  const RegionOffset h = FindNode(r.view(), kStoreRoot, "h");
  // j is the rightmost node of m's left subtree; its left child h takes j's
  // place under f.
  Remove(r, FindNode(r.view(), kStoreRoot, "m"));
  EXPECT_EQ(r.Word(kStoreRoot), j);
  EXPECT_EQ(r.Word(j + kNodeParent), kStoreRoot);
  EXPECT_EQ(r.Word(j + kNodeLeft), f);
  EXPECT_EQ(r.Word(f + kNodeRight), h);
  EXPECT_EQ(r.Word(h + kNodeParent), f);
  EXPECT_TRUE(IsSoundRegion(r.view()));
}

TEST(RemoveNode, OnlyNodeEmptiesTreeAndFreesKeyAndNodeBlocksNotTheValue) {
  RegionFixture r;
  const RegionOffset node = FindOrInsertNode(r.view(), kAgentRoot, "only");
  // RemoveNode leaves this block to its caller. It takes 8 bytes and an 8-byte header, hence the
  // size of 16 with the in-use bit checked below.
  const RegionOffset value = AllocateBlock(r.view(), 8);
  r.SetWord(node + kNodeValue, value);
  r.SetWord(node + kNodeValueLength, 8);
  RemoveNode(r.view(), node);
  EXPECT_EQ(r.Word(kAgentRoot), 0);
  // Key block 88 and node block 104 merged into one free block; the value
  // block behind them is still in use.
  EXPECT_EQ(r.Word(88 + 4), 48);
  EXPECT_EQ(r.Word(value - 4), 16 | kInUseBit);
  FreeBlock(r.view(), value);
  EXPECT_TRUE(CanonicalImage(r.bytes()) == InitialImage());
}

TEST(RemoveNode, SelfLinkedPredecessorPathChangesNothing) {
  RegionFixture r;
  Build(r, {"m", "f", "t", "j"});
  const RegionOffset j = FindNode(r.view(), kStoreRoot, "j");
  // j is the rightmost node below f and so the predecessor of m. With its right link naming
  // itself, the way to the rightmost node has no end, and the removal must give up before its
  // first write.
  r.SetWord(j + kNodeRight, j);
  const std::vector<uint8_t> before = r.bytes();
  RemoveNode(r.view(), FindNode(r.view(), kStoreRoot, "m"));
  EXPECT_TRUE(r.bytes() == before);
}

TEST(FindNode, SelfLinkOnTheSearchPathEndsAsNotFound) {
  RegionFixture r;
  Build(r, {"m", "f"});
  const RegionOffset f = FindNode(r.view(), kStoreRoot, "f");
  // "a" sorts before "f", so the search goes left from f and comes back to f. The insert has to
  // fail as well instead of hanging a new node on the loop, while f is found before the loop is
  // entered.
  r.SetWord(f + kNodeLeft, f);
  EXPECT_EQ(FindNode(r.view(), kStoreRoot, "a"), 0);
  const std::vector<uint8_t> before = r.bytes();
  EXPECT_EQ(FindOrInsertNode(r.view(), kStoreRoot, "a"), 0);
  EXPECT_TRUE(r.bytes() == before);
  EXPECT_NE(FindNode(r.view(), kStoreRoot, "f"), 0);
}

}  // namespace
}  // namespace kx::test
