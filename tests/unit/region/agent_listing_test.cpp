// The registry listing that kxlink.dll's agent list is made of: what it
// reads under the lock, and what it asks the platform afterwards. A
// registry crafted to name one record from thousands of nodes must not cost
// a question to the platform per node, nor a walk of that record's queue
// per node beyond one operation's budget.
#include "region/agent_listing.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "crafted_region.h"
#include "fake_window_system.h"
#include "region/agent_registry.h"
#include "region/message_queue.h"
#include "region_fixture.h"

namespace kx::test {
namespace {

constexpr uint64_t kLiveWindow = 0x10042;
constexpr uint64_t kDeadWindow = 0x20077;

class AgentListing : public ::testing::Test {
 protected:
  // The platform's answers: only the live window exists, owned by process
  // 77; the registry's own window system has no live window.
  AgentListing() {
    owners.live.insert(kLiveWindow);
    owners.owner = {77, "C:\\im.exe"};
  }
  RegionOffset Register(const char* name, uint64_t window, int posts) {
    RegionOffset node = 0;
    EXPECT_EQ(RegisterAgent(r.view(), name, windows, node), ConnectResult::kConnected);
    const RegionOffset record = ResolveAgentRecord(r.view(), node);
    PublishRecordWindow(r.view(), record, window);
    Packet post;
    post.WriteInt32(1);
    for (int i = 0; i < posts; ++i) {
      EXPECT_NE(EnqueueMessage(r.view(), PostQueueOf(record), 0, post), 0);
    }
    return node;
  }
  std::vector<ListedAgent> List(bool withOwners) {
    WalkBudget budget(r.view());
    std::vector<ListedAgent> agents = ReadAgentList(r.view(), budget);
    WindowAnswers answers(owners, withOwners);
    AnswerWindows(agents, answers);
    return agents;
  }

  RegionFixture r;
  FakeWindowSystem windows;
  FakeWindowSystem owners;
};

TEST_F(AgentListing, ListsEachAgentWithItsWindowPostsAndOwner) {
  const RegionOffset im = Register("kx_im_name_", kLiveWindow, 2);
  const RegionOffset game = Register("kx_vngame_old_name_", kDeadWindow, 0);
  const std::vector<ListedAgent> agents = List(true);
  ASSERT_EQ(agents.size(), 2u);
  EXPECT_EQ(agents[0].name, "kx_im_name_");
  EXPECT_EQ(agents[0].node, im);
  EXPECT_EQ(agents[0].window, kLiveWindow);
  EXPECT_EQ(agents[0].queuedPosts, 2);
  EXPECT_TRUE(agents[0].alive);
  EXPECT_EQ(agents[0].owner.processId, 77u);
  EXPECT_EQ(agents[0].owner.image, "C:\\im.exe");
  EXPECT_EQ(agents[1].name, "kx_vngame_old_name_");
  EXPECT_EQ(agents[1].node, game);
  EXPECT_FALSE(agents[1].alive);
  EXPECT_EQ(agents[1].owner.processId, 0u);
  EXPECT_EQ(owners.ownersAsked, (std::map<uint64_t, int>{{kLiveWindow, 1}}))
      << "a dead window has no owner to ask";
}

TEST_F(AgentListing, NodesCraftedToNameOneRecordAskAboutItsWindowOnce) {
  const RegionOffset im = Register("kx_im_name_", kLiveWindow, 1);
  Register("kx_vngame_old_name_", kDeadWindow, 0);
  ASSERT_EQ(crafted::NodesNamingOneRecord(r.view(), im, 5000).size(), 5000u);
  for (const bool withOwners : {true, false}) {
    SCOPED_TRACE(withOwners ? "with owners" : "without owners");
    owners.asked.clear();
    owners.ownersAsked.clear();
    const std::vector<ListedAgent> agents = List(withOwners);
    ASSERT_EQ(agents.size(), 5002u);
    EXPECT_EQ(owners.asked, (std::map<uint64_t, int>{{kLiveWindow, 1}, {kDeadWindow, 1}}));
    EXPECT_EQ(owners.ownersAsked.size(), withOwners ? 1u : 0u);
    for (const ListedAgent& agent : agents) {
      EXPECT_EQ(agent.alive, agent.window == kLiveWindow) << agent.node;
      EXPECT_EQ(agent.owner.processId, agent.alive && withOwners ? 77u : 0u) << agent.node;
    }
    EXPECT_EQ(agents.back().queuedPosts, 1);
  }
}

TEST_F(AgentListing, AllItsWalksTogetherTakeAtMostOneOperationsBudget) {
  // 100 posts behind one record that 30,000 nodes name: counted for each
  // node, they would take 3 million steps.
  const RegionOffset im = Register("kx_im_name_", kLiveWindow, 100);
  ASSERT_EQ(crafted::NodesNamingOneRecord(r.view(), im, 30000).size(), 30000u);
  const std::vector<ListedAgent> agents = List(false);
  int64_t steps = 0;
  for (const ListedAgent& agent : agents) {
    steps += 1 + agent.queuedPosts;
  }
  EXPECT_LE(steps, WalkBudget::kWalksPerOperation * r.view().MaxWalkSteps());
  EXPECT_LT(agents.size(), 30001u) << "the list ends where the budget does";
  EXPECT_EQ(agents.front().queuedPosts, 100);
}

}  // namespace
}  // namespace kx::test
