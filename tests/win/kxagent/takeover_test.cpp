// A game name held by a live agent in another process, and a name left
// behind by a process that was killed.
#include "agent_test_support.h"

namespace kx::test {
namespace {

using TakeoverTest = AgentTest;

TEST_F(TakeoverTest, SecondProcessUnderALiveNameGetsOneAndStaysUnconnected) {
  const Ordinals& kx = Kx();
  ASSERT_EQ(0, kx.AgentConnectByString("held"));
  RegionProbe probe;
  // Kept for comparison: the same node after the refused connect shows that the holder's
  // registration was not replaced.
  const RegionOffset node = probe.AgentNode(GameName("held"));
  auto game = StartGame();
  ASSERT_TRUE(game);

  EXPECT_EQ("connect result=1", game->Ask("connect " + Hex("held")));
  EXPECT_EQ("name=", game->Ask("name"));
  EXPECT_EQ("connected=0", game->Ask("connected"));
  EXPECT_EQ(node, probe.AgentNode(GameName("held")));
  EXPECT_TRUE(kx.AgentIsConnected());
  EXPECT_EQ(GameName("held"), kx.AgentGetName());
}

TEST_F(TakeoverTest, TheLiveHolderIsWokenWithTheEmptyText) {
  const Ordinals& kx = Kx();
  auto holder = StartStandIn(GameName("woken"));
  ASSERT_TRUE(holder);
  // Connects under another name first, so that the test also covers what a refused connect does to
  // an existing connection: it is given up, and the process ends with no name at all.
  ASSERT_EQ(0, kx.AgentConnectByString("before"));
  RegionProbe probe;
  EXPECT_EQ(1, kx.AgentConnectByString("woken"));
  EXPECT_STREQ("", kx.AgentGetName());
  EXPECT_FALSE(kx.AgentIsConnected());
  EXPECT_EQ(0, probe.AgentNode(GameName("before"))) << "the old connection survived";
  EXPECT_EQ("wake text=[]", holder->ReadLineStartingWith("wake"));
}

TEST_F(TakeoverTest, AProcessThatEndsConnectedGivesItsNameBack) {
  const Ordinals& kx = Kx();
  ASSERT_EQ(0, kx.AgentConnectByString("stays"));
  RegionProbe probe;
  auto game = StartGame();
  ASSERT_TRUE(game);
  ASSERT_EQ("connect result=0", game->Ask("connect " + Hex("leaves")));
  ASSERT_NE(0, probe.AgentNode(GameName("leaves")));
  // The helper gets no disconnect command; its registration has to go as part of a normal exit.
  // Waiting for the exit code first keeps the lookup below from running too early.
  game->WriteLine("exit");
  ASSERT_EQ(0, game->WaitForExit());
  EXPECT_EQ(0, probe.AgentNode(GameName("leaves")));
  EXPECT_EQ("", probe.Violation());
}

TEST_F(TakeoverTest, NameOfAKilledProcessIsTakenOverWithEmptyQueues) {
  const Ordinals& kx = Kx();
  const std::string name = GameName("crashed");
  auto im = StartStandIn(kIm);
  auto game = StartGame();
  ASSERT_TRUE(im && game);
  ASSERT_EQ("connect result=0", game->Ask("connect " + Hex("crashed")));
  // The game does not dispatch, so the post waits in its queue.
  ASSERT_EQ("1", Field(im->Ask("post " + name + " 8 0201000000"), "count"));
  RegionProbe probe;
  // Makes sure a stale message really waits before the kill; without it the empty queues at the
  // end would prove nothing.
  ASSERT_EQ(1, probe.Queues(name).posts);
  game->Kill();
  ASSERT_NE(0, probe.AgentNode(name)) << "a killed agent leaves its registration";

  // The name is still registered, yet the result is 0 and not the 1 that a live holder causes.
  ASSERT_EQ(0, kx.AgentConnectByString("crashed"));
  EXPECT_EQ(name, kx.AgentGetName());
  const QueueDepths queues = probe.Queues(name);
  EXPECT_EQ(0, queues.posts);
  EXPECT_EQ(0, queues.direct);
  Drain();
  PacketHandle popped;
  // Confirms through the export what the probe saw in the region: the dead process's message is
  // not delivered to its successor.
  EXPECT_FALSE(kx.AgentPopMessage(popped.get()));
  EXPECT_EQ("", probe.Violation());
}

}  // namespace
}  // namespace kx::test
