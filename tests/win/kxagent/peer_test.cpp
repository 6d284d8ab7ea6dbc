// Posts, requests and liveness towards the IM client and the launcher,
// played by scripted peers.
#include "agent_test_support.h"

namespace kx::test {
namespace {

using PeerTest = AgentTest;

// One peer's agent name with the three exports that reach it. The tests loop over these entries,
// so the IM client and the launcher go through the same steps. The decltype members take their
// types from the export declarations, so a changed signature fails to compile here instead of
// being called wrongly.
struct Peer {
  const char* name;
  decltype(&::AgentPostToIm) post;
  decltype(&::AgentSendToIm) send;
  decltype(&::AgentIsImAlive) alive;
};

std::vector<Peer> Peers() {
  const Ordinals& kx = Kx();
  return {{kIm, kx.AgentPostToIm, kx.AgentSendToIm, kx.AgentIsImAlive},
          {kLauncher, kx.AgentPostToLauncher, kx.AgentSendToLauncher, kx.AgentIsLauncherAlive}};
}

// The reply each stand-in gives: the IM client a fixed packet (one 32-bit
// value, 770), the launcher an echo of the request.
constexpr int32_t kImReplyCommand = 77;
// 770 is 0x0302, so its four bytes, lowest first, are 02 03 00 00; they follow one leading byte
// 02.
constexpr char kImReplyBytes[] = "0202030000";

TEST_F(PeerTest, PostsAndRequestsArriveWithTheirBytesAndGetThePeersReply) {
  const Ordinals& kx = Kx();
  auto im = StartStandIn(kIm, L"--reply \"77 i32:770\"");
  auto launcher = StartStandIn(kLauncher, L"--reply echo");
  ASSERT_TRUE(im && launcher);
  ASSERT_EQ(0, kx.AgentConnectByString("peers"));
  RegionProbe probe;
  // The receiver reports the sender as a registry node in decimal, so the expected text is built
  // from this process's own node, which exists only after the connect above.
  const std::string sender = std::to_string(probe.AgentNode(GameName("peers")));
  HelperProcess* standIns[] = {im.get(), launcher.get()};

  const auto peers = Peers();
  for (size_t i = 0; i < peers.size(); ++i) {
    SCOPED_TRACE(peers[i].name);
    HelperProcess& standIn = *standIns[i];
    // Gives 40 for the IM client and 50 for the launcher, so a message that reached the wrong peer
    // shows in its command as well.
    const int32_t command = 40 + static_cast<int32_t>(i) * 10;
    PacketHandle request;
    FillWithEveryKind(request.get(), command);
    EXPECT_TRUE(peers[i].alive());

    ASSERT_TRUE(peers[i].post(request.get()));
    const std::string posted = standIn.ReadLineStartingWith("message");
    EXPECT_EQ(std::to_string(command), Field(posted, "command")) << posted;
    EXPECT_EQ(request.hex(), Field(posted, "bytes"));
    EXPECT_EQ("0", Field(posted, "reply"));
    EXPECT_EQ(sender, Field(posted, "sender"));

    PacketHandle reply;
    // The same packet goes out a second time, now as a request. The peer must see identical bytes,
    // and only the reply field tells the two apart: 0 for the post, 1 for the request.
    ASSERT_TRUE(peers[i].send(request.get(), reply.get()));
    const std::string requested = standIn.ReadLineStartingWith("message");
    EXPECT_EQ(request.hex(), Field(requested, "bytes")) << requested;
    EXPECT_EQ("1", Field(requested, "reply"));
    // The two reply styles cover different failures: the fixed packet cannot be confused with the
    // request, while the echo proves that a payload of every kind survives the way back.
    if (i == 0) {
      EXPECT_EQ(kImReplyCommand, reply.body().command);
      EXPECT_EQ(kImReplyBytes, reply.hex());
    } else {
      EXPECT_EQ(command, reply.body().command);
      EXPECT_EQ(request.hex(), reply.hex());
    }
    EXPECT_EQ(0, probe.Queues(peers[i].name).direct) << "a request stayed behind";
  }
  EXPECT_EQ("", probe.Violation());
}

TEST_F(PeerTest, WithoutPeersEveryPeerExportFailsAndTheReplyKeepsItsContent) {
  const Ordinals& kx = Kx();
  ASSERT_EQ(0, kx.AgentConnectByString("alone"));
  RegionProbe probe;
  for (const Peer& peer : Peers()) {
    SCOPED_TRACE(peer.name);
    // Checks the precondition: with no registration under the name, the failures below come from
    // an absent peer.
    ASSERT_EQ(0, probe.AgentNode(peer.name));
    PacketHandle request;
    FillWithEveryKind(request.get(), 3);
    PacketHandle reply;
    // The reply starts with content of its own under command 9. A failing send that cleared the
    // packet or copied the request (command 3) into it would change the command or the bytes.
    FillWithEveryKind(reply.get(), 9);
    const std::string before = reply.hex();

    EXPECT_FALSE(peer.post(request.get()));
    EXPECT_FALSE(peer.send(request.get(), reply.get()));
    EXPECT_FALSE(peer.alive());
    EXPECT_EQ(9, reply.body().command);
    EXPECT_EQ(before, reply.hex());
  }
}

// Here the peers run and this process is the one without a connection, the reverse of the test
// before.
TEST_F(PeerTest, NotConnectedEveryPeerExportFailsWhilePeersRun) {
  auto im = StartStandIn(kIm);
  auto launcher = StartStandIn(kLauncher);
  ASSERT_TRUE(im && launcher);
  for (const Peer& peer : Peers()) {
    SCOPED_TRACE(peer.name);
    PacketHandle request;
    PacketHandle reply;
    EXPECT_FALSE(peer.alive());
    EXPECT_FALSE(peer.post(request.get()));
    EXPECT_FALSE(peer.send(request.get(), reply.get()));
    // A new packet's command is kInvalidCommand, so this shows that the failed send left the reply
    // as it was.
    EXPECT_EQ(kx::kInvalidCommand, reply.body().command);
  }
  // Nothing was queued: the first message each peer sees is this one.
  ASSERT_EQ(0, Kx().AgentConnectByString("late"));
  for (const Peer& peer : Peers()) {
    PacketHandle request;
    Kx().PacketSetCommand(request.get(), 61);
    EXPECT_TRUE(peer.post(request.get()));
  }
  EXPECT_EQ("61", Field(im->ReadLineStartingWith("message"), "command"));
  EXPECT_EQ("61", Field(launcher->ReadLineStartingWith("message"), "command"));
}

TEST_F(PeerTest, NullPacketsFailAndQueueNothing) {
  const Ordinals& kx = Kx();
  auto im = StartStandIn(kIm);
  ASSERT_TRUE(im);
  ASSERT_EQ(0, kx.AgentConnectByString("nulls"));
  PacketHandle packet;
  kx.PacketSetCommand(packet.get(), 62);
  EXPECT_FALSE(kx.AgentPostToIm(nullptr));
  EXPECT_FALSE(kx.AgentSendToIm(nullptr, packet.get()));
  EXPECT_FALSE(kx.AgentSendToIm(packet.get(), nullptr));
  EXPECT_FALSE(kx.AgentSendToLauncher(nullptr, nullptr));
  // A valid post serves as a marker: had one of the null calls queued something for the IM client,
  // that message would be read before command 62.
  ASSERT_TRUE(kx.AgentPostToIm(packet.get()));
  EXPECT_EQ("62", Field(im->ReadLineStartingWith("message"), "command"));
}

TEST_F(PeerTest, PeerWhoseWindowIsGoneIsNotAliveAndGetsNothingUntilItRestarts) {
  const Ordinals& kx = Kx();
  ASSERT_EQ(0, kx.AgentConnectByString("survivor"));
  auto im = StartStandIn(kIm);
  ASSERT_TRUE(im);
  im->Kill();
  RegionProbe probe;
  // The registration outlasts the kill, so the failures below cannot be explained by a missing
  // name.
  ASSERT_NE(0, probe.AgentNode(kIm)) << "a killed agent leaves its registration";

  PacketHandle request;
  kx.PacketSetCommand(request.get(), 63);
  PacketHandle reply;
  EXPECT_FALSE(kx.AgentIsImAlive());
  EXPECT_FALSE(kx.AgentPostToIm(request.get()));
  EXPECT_FALSE(kx.AgentSendToIm(request.get(), reply.get()));
  // A refused post must not wait in the dead agent's queue either, where a successor under the
  // same name could meet it.
  EXPECT_EQ(0, probe.Queues(kIm).posts);

  auto restarted = StartStandIn(kIm);
  ASSERT_TRUE(restarted);
  EXPECT_TRUE(kx.AgentIsImAlive());
  ASSERT_TRUE(kx.AgentPostToIm(request.get()));
  EXPECT_EQ("63", Field(restarted->ReadLineStartingWith("message"), "command"));
}

}  // namespace
}  // namespace kx::test
