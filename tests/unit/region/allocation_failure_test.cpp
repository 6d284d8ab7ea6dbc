// Every allocation of every region operation that allocates, made to fail in
// turn: for each starting image, each operation and each k, the k-th
// allocation of the operation fails, and the operation must report its
// failure, leave a region that passes CheckRegion, and leave the canonical
// image exactly as it was before the call: no block leaked, nothing
// half-written.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "region/agent_registry.h"
#include "region/allocation_faults.h"
#include "region/message_queue.h"
#include "region/name_tree.h"
#include "region/shared_store.h"
#include "region_builder.h"
#include "sound_region.h"

namespace kx::test {
namespace {

constexpr uint64_t kLiveWindow = 0x1234;

// A region with a live agent "live" and a store key "old", ready for the
// operations below.
struct Scene : RegionBuilder {
  RegionOffset liveNode = 0;
  RegionOffset liveRecord = 0;

  Scene() {
    liveNode = Agent("live", kLiveWindow);
    liveRecord = Record(liveNode);
    Store("old", CellValue::Int32(1));
  }
};

struct StartingImage {
  const char* name;
  std::function<void(Scene&)> build;
};

// Free holes of the sizes the operations ask for, between used blocks, so
// that the blocks of one operation come from different places.
void PunchHoles(Scene& s) {
  std::vector<RegionOffset> holes;
  for (int64_t n : {1, 24, 40, 56, 8, 24}) {
    holes.push_back(AllocateBlock(s.r.view(), n));
    EXPECT_NE(0, AllocateBlock(s.r.view(), 1));
  }
  for (RegionOffset hole : holes) {
    FreeBlock(s.r.view(), hole);
  }
}

// Keys on both sides of the new ones, so that insertion links below a node.
void GrowTrees(Scene& s) {
  for (const char* key : {"m", "c", "x", "new", "nex", "newz"}) {
    s.Store(key, CellValue::Narrow(key, 1));
    s.Agent(key);
  }
}

std::vector<StartingImage> StartingImages() {
  return {
      {"live agent and one key", [](Scene&) {}},
      {"holes of the requested sizes", PunchHoles},
      {"populated trees with holes",
       [](Scene& s) {
         GrowTrees(s);
         PunchHoles(s);
       }},
  };
}

// An operation that allocates, as it reports its outcome.
struct AllocatingOperation {
  const char* name;
  int allocations;  // when nothing fails
  std::function<std::string(Scene&)> run;
  const char* success;
  const char* failure;  // what it must report when an allocation fails
};

std::string RegistrationOutcome(ConnectResult result, const Scene& s) {
  switch (result) {
    case ConnectResult::kConnected:
      return "registered";
    case ConnectResult::kNameHeld:
      return s.windows.wakes.empty() ? "held" : "held, woken";
    default:
      return "failed";
  }
}

std::string Stored(bool stored) {
  return stored ? "stored" : "not stored";
}

std::string Queued(RegionOffset node) {
  return node != 0 ? "queued" : "not queued";
}

std::vector<AllocatingOperation> Operations() {
  return {
      {"register a new name (key, node, record)", 3,
       [](Scene& s) {
         RegionOffset node = 0;
         return RegistrationOutcome(RegisterAgent(s.r.view(), "newcomer", s.windows, node), s);
       },
       "registered", "failed"},
      {"register a name a live agent holds (wake)", 1,
       [](Scene& s) {
         RegionOffset node = 0;
         return RegistrationOutcome(RegisterAgent(s.r.view(), "live", s.windows, node), s);
       },
       "held, woken", "held"},
      {"store a number under a new key (cell, key, node)", 3,
       [](Scene& s) { return Stored(StoreSet(s.r.view(), "new.n", CellValue::Int32(7))); },
       "stored", "not stored"},
      {"store a text under a new key (cell, key, node)", 3,
       [](Scene& s) {
         const std::string text(40, 't');
         return Stored(StoreSet(s.r.view(), "new.text",
                                CellValue::Narrow(text.data(), static_cast<int32_t>(text.size()))));
       },
       "stored", "not stored"},
      {"replace a value (cell)", 1,
       [](Scene& s) {
         const std::u16string text(30, u'w');
         return Stored(StoreSet(s.r.view(), "old",
                                CellValue::Wide(text.data(), static_cast<int32_t>(text.size()))));
       },
       "stored", "not stored"},
      {"queue a post", 1,
       [](Scene& s) {
         Packet p;
         p.WriteNarrow("post");
         return Queued(EnqueueMessage(s.r.view(), s.liveRecord + kRecordPostQueue, 0, p));
       },
       "queued", "not queued"},
      {"queue a request", 1,
       [](Scene& s) {
         Packet p;
         p.WriteInt64(-1);
         return Queued(
             EnqueueMessage(s.r.view(), s.liveRecord + kRecordDirectQueue, s.liveNode, p));
       },
       "queued", "not queued"},
      {"wake a live agent", 1,
       [](Scene& s) {
         Wake(s.r.view(), s.liveRecord, s.windows);
         return std::string(s.windows.wakes.empty() ? "not woken" : "woken");
       },
       "woken", "not woken"},
  };
}

class AllocationFailureTest : public ::testing::Test {
 protected:
  void TearDown() override { allocation_faults::FailAllocation(0); }
};

TEST_F(AllocationFailureTest, EachAllocationThatFailsLeavesTheImageAsItWas) {
  int failedPoints = 0;
  for (const StartingImage& start : StartingImages()) {
    Scene scene;
    start.build(scene);
    ASSERT_TRUE(IsSoundRegion(scene.r.view())) << start.name;
    for (const AllocatingOperation& op : Operations()) {
      SCOPED_TRACE(std::string(start.name) + ": " + op.name);
      {
        Scene unhindered = scene;
        allocation_faults::FailAllocation(0);
        EXPECT_EQ(op.success, op.run(unhindered));
        EXPECT_EQ(op.allocations, allocation_faults::Allocations());
        EXPECT_TRUE(IsSoundRegion(unhindered.r.view()));
      }
      for (int k = 1; k <= op.allocations; ++k) {
        SCOPED_TRACE("allocation " + std::to_string(k) + " fails");
        Scene attempt = scene;
        const std::vector<uint8_t> before = CanonicalImage(attempt.r.bytes());
        allocation_faults::FailAllocation(k);
        EXPECT_EQ(op.failure, op.run(attempt));
        EXPECT_EQ(k, allocation_faults::Allocations()) << "allocated on after the failure";
        allocation_faults::FailAllocation(0);
        EXPECT_TRUE(IsSoundRegion(attempt.r.view()));
        EXPECT_TRUE(before == CanonicalImage(attempt.r.bytes())) << "the image changed";
        ++failedPoints;
      }
    }
  }
  RecordProperty("allocation_points_failed", failedPoints);
}

// The seam itself: it fails exactly the chosen allocation, and no other.
TEST_F(AllocationFailureTest, OnlyTheChosenAllocationFails) {
  RegionFixture r;
  allocation_faults::FailAllocation(2);
  EXPECT_NE(0, AllocateBlock(r.view(), 8));
  EXPECT_EQ(0, AllocateBlock(r.view(), 8));
  EXPECT_NE(0, AllocateBlock(r.view(), 8));
  EXPECT_EQ(3, allocation_faults::Allocations());
  allocation_faults::FailAllocation(0);
  EXPECT_NE(0, AllocateBlock(r.view(), 8));
}

}  // namespace
}  // namespace kx::test
