// Corrupt region images: every operation must end with a failure or
// not-found result and stay inside the buffer. Each image lives in a buffer
// of exactly its mapped size, so AddressSanitizer reports any access past it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "region/agent_registry.h"
#include "region/check_region.h"
#include "region/message_queue.h"
#include "region/name_tree.h"
#include "region/shared_store.h"
#include "region_builder.h"

namespace kx::test {
namespace {

// A populated region: an agent with queued messages, store entries, a free
// hole between used blocks.
struct Populated : RegionBuilder {
  RegionOffset agent = 0;
  RegionOffset record = 0;
  RegionOffset post = 0;
  RegionOffset direct = 0;
  RegionOffset hole = 0;  // payload of a free 32-byte block

  Populated() {
    agent = Agent("agent");
    record = Record(agent);
    Packet p;
    p.WriteInt32(9);
    post = Post(agent, p);
    direct = Queue(DirectQueueOf(record), agent, p);
    StoreThreeKeys();
    hole = Hole(24);
  }
};

// Runs every operation once on the image; none may crash, hang or leave
// the buffer. Returns nothing: the per-case expectations follow separately.
void RunEveryOperation(RegionView& view, const Populated& p) {
  FakeWindowSystem windows;
  Packet packet;
  packet.WriteNarrow("x");
  CheckRegion(view);
  FreeBlock(view, AllocateBlock(view, 1));
  FreeBlock(view, AllocateBlock(view, 5000));
  StoreLookup(view, "a");
  StoreLookup(view, "z");
  StoreSet(view, "a", CellValue::Int32(1));
  StoreSet(view, "z", CellValue::Narrow("zz", 2));
  StoreRemove(view, "f");
  StoreRemove(view, "t");
  Packet out;
  (void)DequeueMessage(view, p.post, &out);
  (void)DequeueMessage(view, p.direct, nullptr);
  (void)EnqueueMessage(view, p.record + kRecordPostQueue, 0, packet);
  DiscardNewestMessage(view, p.record + kRecordDirectQueue);
  CheckMessageOffset(view, p.direct, p.agent);
  RegionOffset node = 0;
  (void)RegisterAgent(view, "agent", windows, node);
  (void)RegisterAgent(view, "other", windows, node);
  UnregisterAgent(view, p.agent, windows);
  UnregisterAgent(view, node, windows);
  PurgeQueue(view, p.record + kRecordPostQueue);
  CheckRegion(view);
}

// corrupt edits a full-size region before the cut to mapped bytes; expect then gets a view of the
// cut copy, and a separate undamaged Populated that supplies offsets.
struct CorruptCase {
  const char* name;
  // Bytes of the image to keep (the mapping); 0 keeps all of it.
  int64_t mapped;
  std::function<void(Populated&)> corrupt;
  // What the operation that meets the corruption must report.
  std::function<void(RegionView&, Populated&)> expect;
};

std::vector<CorruptCase> Cases() {
  return {
      {"stored regionSize larger than a 1 MiB mapping", 1 << 20, [](Populated&) {},
       [](RegionView& v, Populated& p) {
         // The large free block runs past the mapping: nothing can be cut from it.
         EXPECT_EQ(AllocateBlock(v, 2 << 20), 0);
         EXPECT_FALSE(CheckMessageOffset(v, (1 << 20) - 8, 0));
         EXPECT_EQ(ResolveAgentRecord(v, (1 << 20) - 16), 0);
         EXPECT_NE(ResolveAgentRecord(v, p.agent), 0);
       }},
      {"free-list cycle", 0,
       [](Populated& p) { p.r.SetWord(p.hole - 8 + kBlockNextFree, p.hole - 8); },
       [](RegionView& v, Populated&) { EXPECT_EQ(AllocateBlock(v, 100), 0); }},
      {"nextFree out of bounds", 0,
       [](Populated& p) { p.r.SetWord(p.hole - 8 + kBlockNextFree, 0x7FFFFFF0); },
       [](RegionView& v, Populated&) { EXPECT_EQ(AllocateBlock(v, 100), 0); }},
      {"free block size past the mapping", 0,
       [](Populated& p) { p.r.SetWord(p.hole - 8 + kBlockSizeTag, 0x7FFFFFF8); },
       [](RegionView& v, Populated&) { EXPECT_EQ(AllocateBlock(v, 100), 0); }},
      {"used block size past the mapping", 0,
       [](Populated& p) { p.r.SetWord(p.StoreNode("m") - 4, 0x7FFFFFF9); },
       [](RegionView& v, Populated& p) {
         const std::vector<uint8_t> before(v.Base(), v.Base() + v.MappedSize());
         FreeBlock(v, p.StoreNode("m"));
         EXPECT_TRUE(std::equal(before.begin(), before.end(), v.Base()));
       }},
      {"tree cycle", 0,
       [](Populated& p) { p.r.SetWord(p.StoreNode("f") + kNodeRight, p.StoreNode("m")); },
       [](RegionView& v, Populated&) {
         EXPECT_EQ(FindNode(v, kStoreRoot, "g"), 0);
         EXPECT_FALSE(StoreSet(v, "g", CellValue::Int32(1)));
       }},
      {"tree link outside the mapping", 0,
       [](Populated& p) { p.r.SetWord(p.StoreNode("m") + kNodeLeft, 0x7FFFFFF8); },
       [](RegionView& v, Populated&) { EXPECT_FALSE(StoreExists(v, "a")); }},
      {"key without NUL at the end of the mapping", 0,
       [](Populated& p) {
         std::fill(p.r.bytes().end() - 16, p.r.bytes().end(), 'm');
         p.r.SetWord(p.StoreNode("m") + kNodeName, kRegionSize - 16);
       },
       [](RegionView& v, Populated&) {
         EXPECT_FALSE(StoreExists(v, "mmmmmmmmmmmmmmmm"));
         EXPECT_FALSE(StoreLookup(v, "m").has_value());
       }},
      {"store cell past the mapping", 0,
       [](Populated& p) {
         p.r.SetWord(p.StoreNode("m") + kNodeValue, kRegionSize - 3);
         p.r.bytes()[kRegionSize - 3] = 1;  // narrow text whose length field is cut
       },
       [](RegionView& v, Populated&) { EXPECT_FALSE(StoreLookup(v, "m").has_value()); }},
      {"queue cycle", 0, [](Populated& p) { p.r.SetWord(p.post + kQueueNext, p.post); },
       [](RegionView& v, Populated& p) {
         PurgeQueue(v, p.record + kRecordPostQueue);
         EXPECT_FALSE(CheckRegion(v).ok);
       }},
      {"queue node length past the end", 0,
       [](Populated& p) { p.r.SetWord(p.post + kQueueLength, 0x7FFFFFFF); },
       [](RegionView& v, Populated& p) {
         Packet out;
         EXPECT_EQ(DequeueMessage(v, p.post, &out), 0);
         EXPECT_EQ(out.command, kInvalidCommand);
       }},
      {"queue link outside the mapping", 0,
       [](Populated& p) { p.r.SetWord(p.record + kRecordPostQueue + kQueuePrev, -100); },
       [](RegionView& v, Populated& p) {
         Packet packet;
         EXPECT_EQ(EnqueueMessage(v, p.record + kRecordPostQueue, 0, packet), 0);
       }},
      {"record outside the mapping", 0,
       [](Populated& p) { p.r.SetWord(p.agent + kNodeValue, kRegionSize - 8); },
       [](RegionView& v, Populated& p) {
         EXPECT_EQ(ResolveAgentRecord(v, p.agent), 0);
         FakeWindowSystem windows;
         RegionOffset node = 0;
         EXPECT_EQ(RegisterAgent(v, "agent", windows, node), ConnectResult::kFailed);
       }},
      {"parent link that does not lead back", 0,
       [](Populated& p) { p.r.SetWord(p.StoreNode("t") + kNodeParent, p.StoreNode("f")); },
       [](RegionView& v, Populated& p) {
         const std::vector<uint8_t> before(v.Base(), v.Base() + v.MappedSize());
         RemoveNode(v, p.StoreNode("t"));
         EXPECT_TRUE(std::equal(before.begin(), before.end(), v.Base()));
       }},
      {"header words of garbage", 0,
       [](Populated& p) {
         p.r.SetWord(kFreeListHeadField, -12345);
         p.r.SetWord(kAllocLimitField, 0x7FFFFFFF);
         p.r.SetWord(kRegionSizeField, -1);
       },
       [](RegionView& v, Populated& p) {
         EXPECT_EQ(AllocateBlock(v, 1), 0);
         EXPECT_EQ(ResolveAgentRecord(v, p.agent), 0);
         EXPECT_FALSE(CheckMessageOffset(v, p.direct, p.agent));
       }},
  };
}

// The image of a case in a buffer of exactly its mapped size.
std::vector<uint8_t> CorruptImage(const CorruptCase& c) {
  Populated p;
  c.corrupt(p);
  std::vector<uint8_t> image = p.r.bytes();
  if (c.mapped != 0) {
    image.resize(static_cast<size_t>(c.mapped));
    // After resize alone the vector would keep its larger allocation, and an access past the new
    // end could still land in memory it owns.
    image.shrink_to_fit();
  }
  return image;
}

TEST(CorruptRegion, OperationThatMeetsTheDamageFails) {
  for (const CorruptCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    // Building a region repeats the same calls in the same order, so the offsets in p fit the
    // damaged image too. Lookups through p run on its intact tree and are not misled by the
    // damage.
    Populated p;
    std::vector<uint8_t> image = CorruptImage(c);
    RegionView view(image.data(), image.size());
    EXPECT_FALSE(CheckRegion(view).ok);
    c.expect(view, p);
  }
}

TEST(CorruptRegion, EveryOperationEndsInsideTheBuffer) {
  for (const CorruptCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    Populated p;
    std::vector<uint8_t> image = CorruptImage(c);
    RegionView view(image.data(), image.size());
    RunEveryOperation(view, p);
    // The second run meets an image that the first may have changed, with offsets in p that may by
    // now name released blocks.
    RunEveryOperation(view, p);
  }
}

// Offsets handed over by other processes can be any 32-bit value; adding a
// field offset to one must not overflow (UBSan checks) nor touch anything.
TEST(CorruptRegion, OffsetsAtTheEdgesOfThe32BitRangeTouchNothing) {
  Populated p;
  const std::vector<uint8_t> before = p.r.bytes();
  RegionView& view = p.r.view();
  Packet packet;
  // INT32_MAX - 7 is a multiple of 8, so an alignment test alone does not catch it; 1 and 7 are
  // inside the buffer but not aligned.
  for (RegionOffset bad : {INT32_MAX, INT32_MAX - 7, INT32_MIN, -1, 1, 7}) {
    SCOPED_TRACE(bad);
    FreeBlock(view, bad);
    RemoveNode(view, bad);
    ReplaceWithPredecessor(view, bad, bad);
    InitQueueHead(view, bad);
    EXPECT_EQ(EnqueueMessage(view, bad, 0, packet), 0);
    EXPECT_EQ(DequeueMessage(view, bad, &packet), 0);
    EXPECT_EQ(DequeueMessage(view, bad, nullptr), 0);
    DiscardNewestMessage(view, bad);
    PurgeQueue(view, bad);
    EXPECT_FALSE(CheckMessageOffset(view, bad, 0));
    EXPECT_EQ(ResolveAgentRecord(view, bad), 0);
    UnregisterAgent(view, bad, p.windows);
    Wake(view, bad, p.windows);
  }
  EXPECT_TRUE(p.r.bytes() == before);
}

TEST(CorruptRegion, TinyMappingsAreHandled) {
  for (size_t size : {0, 1, 15, 64, 100, 4096}) {
    std::vector<uint8_t> image = InitialImage();
    image.resize(size);
    image.shrink_to_fit();
    RegionView view(image.data(), image.size());
    // p's offsets come from a full-size region, so in these mappings they can point past the end.
    Populated p;
    EXPECT_FALSE(CheckRegion(view).ok) << size;
    EXPECT_EQ(AllocateBlock(view, 1), 0) << size;
    RunEveryOperation(view, p);
  }
}

}  // namespace
}  // namespace kx::test
