#include "region/check_region.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "region/agent_registry.h"
#include "region/message_queue.h"
#include "region/name_tree.h"
#include "region/region_walk.h"
#include "region/shared_store.h"
#include "region_builder.h"
#include "sound_region.h"

namespace kx::test {
namespace {

// An agent with one queued post, three store entries and a free hole.
struct Sample : RegionBuilder {
  RegionOffset agent = 0;
  RegionOffset record = 0;
  RegionOffset post = 0;
  RegionOffset hole = 0;

  Sample() {
    agent = Agent("agent");
    record = Record(agent);
    Packet p;
    p.WriteInt32(1);
    post = Post(agent, p);
    StoreThreeKeys();
    hole = Hole(40);
  }
};

TEST(CheckRegion, AcceptsFreshAndPopulatedRegions) {
  RegionFixture fresh;
  EXPECT_TRUE(IsSoundRegion(fresh.view()));
  Sample s;
  const RegionCheckResult result = CheckRegion(s.r.view());
  EXPECT_TRUE(result.ok) << result.violation;
  EXPECT_TRUE(result.violation.empty());
}

struct ViolationCase {
  const char* name;
  std::function<void(Sample&)> damage;
  const char* words;  // expected in the report
};

TEST(CheckRegion, ReportsTheFirstViolationInWords) {
  const std::vector<ViolationCase> cases = {
      {"stored regionSize", [](Sample& s) { s.r.SetWord(kRegionSizeField, 0x900000); },
       "regionSize"},
      {"footer differs", [](Sample& s) { s.r.SetWord(s.hole - 8 + 48, 40); }, "footer"},
      {"adjacent free blocks",
       [](Sample& s) {
         // Mark the wall after the hole free, with a matching footer.
         const int64_t wall = s.hole - 8 + 48;
         s.r.SetWord(wall + 4, 16);
         s.r.SetWord(wall + 16, 16);
       },
       "follows another free block"},
      {"free block missing from the list",
       [](Sample& s) { s.r.SetWord(kHeadSentinel + kBlockNextFree, s.r.Word(s.hole + 4)); },
       "free list"},
      {"wrong prevFree", [](Sample& s) { s.r.SetWord(s.hole - 8 + kBlockPrevFree, 88); },
       "prevFree"},
      {"tiling broken", [](Sample& s) { s.r.SetWord(s.hole - 8 + 4, 4); }, "do not tile"},
      {"tree out of order",
       [](Sample& s) {
         // Swap the key blocks of f and t.
         const int32_t f = s.r.Word(s.StoreNode("f") + kNodeName);
         const int32_t t = s.r.Word(s.StoreNode("t") + kNodeName);
         s.r.SetWord(s.StoreNode("f") + kNodeName, t);
         s.r.SetWord(s.StoreNode("t") + kNodeName, f);
       },
       "key order"},
      {"wrong parent link",
       [](Sample& s) { s.r.SetWord(s.StoreNode("t") + kNodeParent, s.StoreNode("f")); }, "parent"},
      {"tree cycle", [](Sample& s) { s.r.SetWord(s.StoreNode("t") + kNodeLeft, s.StoreNode("m")); },
       "store"},
      {"record without magic", [](Sample& s) { s.r.SetWord(s.record, 0); }, "magic"},
      {"record of another size", [](Sample& s) { s.r.SetWord(s.agent + kNodeValueLength, 48); },
       "56-byte record"},
      {"queue prev link", [](Sample& s) { s.r.SetWord(s.post + kQueuePrev, s.post); },
       "post queue"},
      {"queue length beyond its block", [](Sample& s) { s.r.SetWord(s.post + kQueueLength, 100); },
       "length"},
      {"store node without a cell",
       [](Sample& s) { s.r.SetWord(s.StoreNode("m") + kNodeValue, 0); }, "value block"},
  };
  for (const ViolationCase& c : cases) {
    Sample s;
    c.damage(s);
    const RegionCheckResult result = CheckRegion(s.r.view());
    EXPECT_FALSE(result.ok) << c.name;
    EXPECT_NE(result.violation.find(c.words), std::string::npos)
        << c.name << ": " << result.violation;
  }
}

// A node that links one child from both sides passes every parent test;
// the walk must still not visit that child's subtree twice.
TEST(WalkTree, VisitsNoNodeTwice) {
  Sample s;
  const RegionOffset m = s.StoreNode("m");
  s.r.SetWord(m + kNodeRight, s.r.Word(m + kNodeLeft));
  std::vector<int64_t> visited;
  const WalkResult walk = WalkTree(s.r.view(), kStoreRoot, [&](const TreeNodeInfo& node) {
    visited.push_back(node.offset);
    return true;
  });
  EXPECT_EQ(walk.status, WalkStatus::kBroken);
  EXPECT_EQ(walk.at, m);
  EXPECT_TRUE(visited.empty());
}

TEST(CheckRegion, RefusesAMappingSmallerThanTheRegion) {
  std::vector<uint8_t> image = InitialImage();
  RegionView view(image.data(), image.size() - 8);
  EXPECT_NE(CheckRegion(view).violation.find("smaller than the region"), std::string::npos);
}

}  // namespace
}  // namespace kx::test
