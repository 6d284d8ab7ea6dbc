// Damaged region images against the operations' success paths: an operation
// that cannot do its work on the damaged links must report failure (and then
// change nothing), never success while the entry, the registration, the
// message or the block stays where it was.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "region/agent_registry.h"
#include "region/message_queue.h"
#include "region/name_tree.h"
#include "region/shared_store.h"
#include "region_builder.h"

namespace kx::test {
namespace {

// An offset whose node, record or block would lie past the mapping.
constexpr int32_t kPastTheMapping = static_cast<int32_t>(kRegionSize) + 64;

// A region with an agent "agent" (no window: the next registration takes it
// over) holding two posts, the store keys m (top, two children), f and t,
// and three used blocks x, a and keeper around a free block b.
struct Image : RegionBuilder {
  RegionOffset agent = 0;
  RegionOffset record = 0;
  RegionOffset first = 0;
  RegionOffset second = 0;
  RegionOffset x = 0;
  RegionOffset a = 0;
  RegionOffset b = 0;

  Image() {
    agent = Agent("agent");
    record = Record(agent);
    Packet p;
    p.WriteInt32(9);
    first = Post(agent, p);
    second = Post(agent, p);
    StoreThreeKeys();
    x = Block(24);
    a = Block(24);
    b = Hole(24);
  }
};

int64_t StoredNumber(const RegionView& view, const char* key) {
  const auto value = StoreLookup(view, key);
  // -1 stands for a missing key or unreadable value; the sample stores 1, 2 and 3, so it cannot be
  // mistaken for one of them.
  return value ? value->number : -1;
}

bool InUse(const RegionView& view, RegionOffset payload) {
  // payload must be the payload offset of an allocation: the tag is read relative to the block
  // start, kBlockPayload bytes earlier.
  return (view.I32(payload - kBlockPayload + kBlockSizeTag) & kInUseBit) != 0;
}

// A case goes through damage, run and holds in that order on one image. run turns the operation's
// result into words, so that results of different types fit one table and a mismatch reads
// clearly. With failed set, the bytes are compared as well.
struct DamageCase {
  const char* name;
  std::function<void(Image&)> damage;
  // Runs the operation and names what it reported.
  std::function<std::string(RegionView&, Image&)> run;
  const char* reported;
  // Whether the report is a failure, after which nothing may have changed.
  bool failed;
  // What must still hold afterwards.
  std::function<void(RegionView&, Image&)> holds;
};

std::string Removed(bool removed) {
  return removed ? "removed" : "not removed";
}

std::string Unregistered(bool done) {
  return done ? "unregistered" : "not unregistered";
}

std::string Dequeued(RegionOffset node) {
  return node != 0 ? "dequeued" : "not dequeued";
}

std::string Freed(bool freed) {
  return freed ? "freed" : "not freed";
}

std::vector<DamageCase> Cases() {
  return {
      {"store leaf whose parent link points past the mapping",
       [](Image& i) { i.r.SetWord(i.StoreNode("t") + kNodeParent, kPastTheMapping); },
       [](RegionView& v, Image&) { return Removed(StoreRemove(v, "t")); }, "not removed", true,
       [](RegionView& v, Image&) { EXPECT_EQ(3, StoredNumber(v, "t")); }},
      {"store node with two children whose parent link points past the mapping",
       [](Image& i) { i.r.SetWord(i.StoreNode("m") + kNodeParent, kPastTheMapping); },
       [](RegionView& v, Image&) { return Removed(StoreRemove(v, "m")); }, "not removed", true,
       [](RegionView& v, Image&) { EXPECT_EQ(1, StoredNumber(v, "m")); }},
      {"registry node whose parent link points past the mapping",
       [](Image& i) { i.r.SetWord(i.agent + kNodeParent, kPastTheMapping); },
       [](RegionView& v, Image& i) { return Unregistered(UnregisterAgent(v, i.agent, i.windows)); },
       "not unregistered", true,
       [](RegionView& v, Image& i) {
         // Both must survive: releasing the record first and then failing to detach the node would
         // leave a name whose record is gone.
         EXPECT_EQ(i.agent, FindAgentNode(v, "agent"));
         EXPECT_EQ(i.record, ResolveAgentRecord(v, i.agent)) << "the record was released";
       }},
      {"newest post whose next link leads back to its predecessor",
       [](Image& i) { i.r.SetWord(i.second + kQueueNext, i.first); },
       [](RegionView& v, Image& i) {
         // second's successor should be the queue head. Unlinking it with next = first would make
         // first its own neighbour on both sides, while the head's prev link still named second,
         // so the call must refuse.
         Packet out;
         return Dequeued(DequeueMessage(v, i.second, &out));
       },
       "not dequeued", true,
       [](RegionView& v, Image& i) {
         EXPECT_EQ(i.second, v.I32(PostQueueOf(i.record) + kQueuePrev));
       }},
      {"newest post whose prev link skips its predecessor",
       [](Image& i) { i.r.SetWord(i.second + kQueuePrev, PostQueueOf(i.record)); },
       [](RegionView& v, Image& i) { return Dequeued(DequeueMessage(v, i.second, nullptr)); },
       "not dequeued", true,
       [](RegionView& v, Image& i) { EXPECT_EQ(i.second, v.I32(i.first + kQueueNext)); }},
      {"post whose next link leads into a store cell, purged by a takeover",
       [](Image& i) { i.r.SetWord(i.first + kQueueNext, i.Cell("m")); },
       [](RegionView& v, Image& i) {
         // The agent has no window, so registering its name again takes it over and purges the old
         // posts. The takeover itself is expected to succeed; the purge has to stop before the
         // cell of m, which is not a queue node.
         RegionOffset node = 0;
         return std::string(RegisterAgent(v, "agent", i.windows, node) == ConnectResult::kConnected
                                ? "registered"
                                : "not registered");
       },
       "registered", false,
       [](RegionView& v, Image& i) {
         EXPECT_TRUE(InUse(v, i.Cell("m"))) << "the purge released a store cell";
         EXPECT_EQ(1, StoredNumber(v, "m"));
       }},
      {"post whose next link leads into a store cell, purged by unregistering",
       [](Image& i) { i.r.SetWord(i.first + kQueueNext, i.Cell("m")); },
       [](RegionView& v, Image& i) { return Unregistered(UnregisterAgent(v, i.agent, i.windows)); },
       "unregistered", false,
       [](RegionView& v, Image& i) {
         // Success must mean that the name is gone, even though the purge could not follow the
         // queue to its end.
         EXPECT_EQ(0, FindAgentNode(v, "agent"));
         EXPECT_TRUE(InUse(v, i.Cell("m"))) << "the purge released a store cell";
       }},
      {"free neighbour whose next free link skips the rest of the list",
       [](Image& i) { i.r.SetWord(i.b - kBlockPayload + kBlockNextFree, kTailSentinel); },
       [](RegionView& v, Image& i) { return Freed(FreeBlock(v, i.a)); }, "not freed", true,
       [](RegionView& v, Image& i) { EXPECT_TRUE(InUse(v, i.a)); }},
      {"free block whose prev free link does not lead back to it, allocated",
       [](Image& i) { i.r.SetWord(i.b - kBlockPayload + kBlockPrevFree, kTailSentinel); },
       [](RegionView& v, Image&) {
         // b is the block a 24-byte request gets on the undamaged image. With its prev link wrong
         // it cannot be unlinked, and the request fails instead of moving on to the free space
         // further along.
         return std::string(AllocateBlock(v, 24) != 0 ? "allocated" : "not allocated");
       },
       "not allocated", true, [](RegionView&, Image&) {}},
      {"next free block whose prev free link does not lead back to it",
       [](Image& i) { i.r.SetWord(i.b - kBlockPayload + kBlockPrevFree, kTailSentinel); },
       [](RegionView& v, Image& i) { return Freed(FreeBlock(v, i.x)); }, "not freed", true,
       [](RegionView& v, Image& i) { EXPECT_TRUE(InUse(v, i.x)); }},
  };
}

TEST(DamagedRegion, NoOperationReportsSuccessForWhatItDidNotDo) {
  for (const DamageCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    Image image;
    c.damage(image);
    // Taken after the damage, so the comparison below covers just what the operation changed.
    const std::vector<uint8_t> before = CanonicalImage(image.r.bytes());
    EXPECT_EQ(c.reported, c.run(image.r.view(), image));
    if (c.failed) {
      EXPECT_TRUE(before == CanonicalImage(image.r.bytes())) << "a failed operation changed bytes";
    }
    // Runs for reported successes too, where the bytes may differ and these checks are what limits
    // the change.
    c.holds(image.r.view(), image);
  }
}

// The same operations on the undamaged image succeed: the damage, not the
// image, makes them fail.
TEST(DamagedRegion, TheUndamagedImageLetsEveryOperationSucceed) {
  const auto succeeds = [](auto&& run) {
    // A new image for each call, since a remove or free would otherwise alter what the next one
    // finds.
    Image image;
    return run(image.r.view(), image);
  };
  EXPECT_TRUE(succeeds([](RegionView& v, Image&) { return StoreRemove(v, "t"); }));
  // m has two children, so another node must fill its place; t above is a leaf that can simply be
  // unhooked.
  EXPECT_TRUE(succeeds([](RegionView& v, Image&) { return StoreRemove(v, "m"); }));
  EXPECT_TRUE(
      succeeds([](RegionView& v, Image& i) { return UnregisterAgent(v, i.agent, i.windows); }));
  EXPECT_TRUE(succeeds([](RegionView& v, Image& i) {
    Packet out;
    return DequeueMessage(v, i.second, &out) != 0;
  }));
  EXPECT_TRUE(succeeds([](RegionView& v, Image& i) { return FreeBlock(v, i.a); }));
  EXPECT_TRUE(succeeds([](RegionView& v, Image& i) { return FreeBlock(v, i.x); }));
  // 24 bytes plus 8 make the 32 bytes of b, so the hole is reused.
  EXPECT_TRUE(succeeds([](RegionView& v, Image& i) { return AllocateBlock(v, 24) == i.b; }));
}

}  // namespace
}  // namespace kx::test
