// What other agents post or request to this process's agent comes out of
// AgentPopMessage (ordinal 10), oldest first.
#include "agent_test_support.h"

namespace kx::test {
namespace {

using InboxTest = AgentTest;

// A packet that already holds something, with its cursor moved on.
void FillAndRead(::Packet* packet) {
  FillWithEveryKind(packet, 9);
  Kx().PacketReadInt32(packet);
}

void ExpectNewPacketState(const PacketHandle& packet) {
  EXPECT_EQ(kx::kInvalidCommand, packet.body().command);
  EXPECT_EQ("", packet.hex());
  EXPECT_EQ(0u, packet.body().readPos);
}

TEST_F(InboxTest, PostsAndRequestsComeOutInArrivalOrder) {
  const Ordinals& kx = Kx();
  auto im = StartStandIn(kIm);
  ASSERT_TRUE(im);
  ASSERT_EQ(0, kx.AgentConnectByString("inbox"));
  const std::string self = GameName("inbox");

  struct Arrival {
    const char* verb;
    int32_t command;
    const char* bytes;
  };
  const Arrival arrivals[] = {
      {"post", 1, "0201000000"},
      {"post", 2, "0103000000616263"},
      {"send", 3, "030807060504030201"},
      {"post", 4, ""},
  };
  for (const auto& a : arrivals) {
    const std::string answer =
        im->Ask(std::string(a.verb) + " " + self + " " + std::to_string(a.command) + " " + a.bytes);
    if (std::string(a.verb) == "post") {
      ASSERT_EQ("1", Field(answer, "count"));
      // The notification is queued before the stand-in answers; dispatching
      // it now keeps the posts in order with the request.
      Drain();
    } else {
      // A request to a CIMAgent is answered with the empty reply.
      EXPECT_EQ("sent result=0 command=" + std::to_string(kx::kInvalidCommand) + " bytes=", answer);
    }
  }

  for (const auto& a : arrivals) {
    SCOPED_TRACE(a.command);
    PacketHandle popped;
    FillAndRead(popped.get());
    ASSERT_TRUE(kx.AgentPopMessage(popped.get()));
    EXPECT_EQ(a.command, popped.body().command);
    EXPECT_EQ(a.bytes, popped.hex());
    EXPECT_EQ(0u, popped.body().readPos);
  }
  PacketHandle empty;
  FillAndRead(empty.get());
  EXPECT_FALSE(kx.AgentPopMessage(empty.get()));
  ExpectNewPacketState(empty);
}

TEST_F(InboxTest, EmptyInboxResetsTheDestinationConnectedOrNot) {
  const Ordinals& kx = Kx();
  PacketHandle packet;
  FillAndRead(packet.get());
  EXPECT_FALSE(kx.AgentPopMessage(packet.get()));
  ExpectNewPacketState(packet);

  ASSERT_EQ(0, kx.AgentConnectByString("empty"));
  FillAndRead(packet.get());
  EXPECT_FALSE(kx.AgentPopMessage(packet.get()));
  ExpectNewPacketState(packet);
}

TEST_F(InboxTest, NullDestinationLeavesTheInbox) {
  const Ordinals& kx = Kx();
  auto im = StartStandIn(kIm);
  ASSERT_TRUE(im);
  ASSERT_EQ(0, kx.AgentConnectByString("nulldest"));
  ASSERT_EQ("1", Field(im->Ask("post " + GameName("nulldest") + " 6 "), "count"));
  Drain();
  EXPECT_FALSE(kx.AgentPopMessage(nullptr));
  PacketHandle popped;
  ASSERT_TRUE(kx.AgentPopMessage(popped.get()));
  EXPECT_EQ(6, popped.body().command);
}

TEST_F(InboxTest, DisconnectDropsTheInbox) {
  const Ordinals& kx = Kx();
  auto im = StartStandIn(kIm);
  ASSERT_TRUE(im);
  ASSERT_EQ(0, kx.AgentConnectByString("dropped"));
  ASSERT_EQ("1", Field(im->Ask("post " + GameName("dropped") + " 7 "), "count"));
  Drain();
  kx.AgentDisconnect();
  ASSERT_EQ(0, kx.AgentConnectByString("dropped"));
  PacketHandle popped;
  EXPECT_FALSE(kx.AgentPopMessage(popped.get()));
}

}  // namespace
}  // namespace kx::test
