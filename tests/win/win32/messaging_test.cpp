// Posts and requests between this process and a peer process, and between
// two channels of this thread.
#include <windows.h>

#include <gtest/gtest.h>

#include "messaging/post_send.h"
#include "peer_fixture.h"
#include "region/agent_registry.h"
#include "win32/scoped_handle.h"
#include "win32/window_handle.h"

namespace kx::test {
namespace {

using MessagingTest = PeerFixture;

TEST_F(MessagingTest, ThreePostsArriveInOrderWithTheSenderAndNoReply) {
  ASSERT_TRUE(StartPeer());
  std::vector<Packet> posts;
  {
    // Holding a level keeps the peer from taking any node before all three
    // are queued, so each notification must take the oldest.
    LockGuard hold(channel_->Lock());
    for (int32_t i = 1; i <= 3; ++i) {
      posts.push_back(PacketWithInt32(i, i * 1000));
      ASSERT_EQ(PostEnd::kQueued, PostToNode(*channel_, peerNode_, posts.back()));
    }
  }
  for (const Packet& post : posts) {
    EXPECT_EQ(MessageLine(post, channel_->SelfNode(), false), peer_->ReadLine());
  }
  EXPECT_TRUE(QueueIsEmpty(*channel_, peerNode_, PostQueueOf));
  QuitPeer();
}

struct RequestCase {
  const wchar_t* peerOptions;
  int32_t replyCommand;
  std::string replyBytes;
};

TEST_F(MessagingTest, RequestsComeBackExactlyAndLeaveBothDirectQueuesEmpty) {
  const RequestCase cases[] = {
      {L"--reply \"7 i32:0x12345678\"", 7, PacketWithInt32(7, 0x12345678).bytes},
      {L"", kInvalidCommand, ""},
  };
  for (const RequestCase& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "peer options: "
                 << std::string(c.peerOptions, c.peerOptions + wcslen(c.peerOptions)));
    ASSERT_TRUE(StartPeer(c.peerOptions));
    const Packet request = PacketWithInt32(21, -5);
    Packet reply;
    EXPECT_EQ(RequestEnd::kReplied, RequestToNode(*channel_, peerNode_, request, reply));
    EXPECT_EQ(c.replyCommand, reply.command);
    EXPECT_EQ(c.replyBytes, reply.bytes);
    EXPECT_EQ(0u, reply.readPos);
    EXPECT_EQ(MessageLine(request, channel_->SelfNode(), true), peer_->ReadLine());
    EXPECT_TRUE(QueueIsEmpty(*channel_, peerNode_, DirectQueueOf));
    EXPECT_TRUE(QueueIsEmpty(*channel_, channel_->SelfNode(), DirectQueueOf));
    EXPECT_EQ("", RegionViolation(*channel_));
    QuitPeer();
  }
}

TEST_F(MessagingTest, TwoProcessesSendingToEachOtherAtOnceBothGetTheirReplies) {
  const ScopedHandle go(CreateEventW(nullptr, TRUE, FALSE, (region_ + L".go").c_str()));
  ASSERT_TRUE(go);
  ASSERT_TRUE(StartPeer(L"--reply \"7 i32:70\" --cross-send " + region_ + L".go tester"));
  SetEvent(go.Get());
  Packet reply;
  EXPECT_EQ(RequestEnd::kReplied,
            RequestToNode(*channel_, peerNode_, PacketWithInt32(3, 30), reply));
  EXPECT_EQ(7, reply.command);
  // The peer's own request reached this listener, during the wait above or
  // in the pump.
  EXPECT_TRUE(PumpUntil([&] { return !listener_.messages.empty(); }));
  ASSERT_EQ(1u, listener_.messages.size());
  EXPECT_EQ(55, listener_.messages[0].packet.command);
  EXPECT_EQ(peerNode_, listener_.messages[0].sender);
  EXPECT_TRUE(listener_.messages[0].withReply);
  const std::string sent = peer_->ReadLineStartingWith("sent");
  EXPECT_EQ("0", Field(sent, "result")) << sent;
  EXPECT_EQ(std::to_string(kOwnReplyCommand), Field(sent, "command"));
  EXPECT_EQ(Hex(PacketWithInt32(0, kOwnReplyValue).bytes), Field(sent, "bytes"));
  QuitPeer();
}

TEST_F(MessagingTest, SendToAWindowOfTheCallingThreadIsAnsweredInline) {
  RecordingListener selfListener(9, 99);
  auto other = AgentChannel::Open(region_.c_str(), "tester.self", &selfListener);
  ASSERT_EQ(ConnectResult::kConnected, other->Outcome());
  const Packet request = PacketWithInt32(4, 44);
  Packet reply;
  EXPECT_EQ(RequestEnd::kReplied, RequestToNode(*channel_, other->SelfNode(), request, reply));
  EXPECT_EQ(9, reply.command);
  EXPECT_EQ(PacketWithInt32(9, 99).bytes, reply.bytes);
  ASSERT_EQ(1u, selfListener.messages.size());
  EXPECT_EQ(request.bytes, selfListener.messages[0].packet.bytes);
  EXPECT_EQ(channel_->SelfNode(), selfListener.messages[0].sender);
  EXPECT_EQ(0, channel_->Lock().LockCount());
}

TEST_F(MessagingTest, SendHoldingTwoLevelsReturnsHoldingTwo) {
  ASSERT_TRUE(StartPeer(L"--reply \"7 i32:1\""));
  ASSERT_TRUE(channel_->Lock().Lock());
  ASSERT_TRUE(channel_->Lock().Lock());
  Packet reply;
  EXPECT_EQ(RequestEnd::kReplied,
            RequestToNode(*channel_, peerNode_, PacketWithInt32(5, 5), reply));
  EXPECT_EQ(2, channel_->Lock().LockCount());
  EXPECT_EQ(GetCurrentThreadId(), channel_->Lock().LockOwner());
  EXPECT_EQ(2, channel_->Lock().UnlockAll());
  EXPECT_EQ(7, reply.command);
  QuitPeer();
}

// The 20 bytes of a queue head, to see that a failed post left it alone.
std::string QueueHeadBytes(AgentChannel& channel, RegionOffset node, QueueOfRecord queueOf) {
  LockGuard guard(channel.Lock());
  const RegionOffset head = queueOf(ResolveAgentRecord(channel.Region(), node));
  const uint8_t* bytes = channel.Region().Span(head, kQueueHeadSize);
  return bytes == nullptr ? "" : std::string(bytes, bytes + kQueueHeadSize);
}

TEST_F(MessagingTest, PostAndSendToAgentsWithoutALiveWindowFail) {
  ASSERT_TRUE(StartPeer(L"--abandon"));
  PostMessageW(peerWindow_, kPeerQuitMessage, 0, 0);
  EXPECT_EQ("abandoned", peer_->ReadLine());
  EXPECT_EQ(0, peer_->WaitForExit());
  ASSERT_FALSE(IsWindow(peerWindow_));

  const std::string postHead = QueueHeadBytes(*channel_, peerNode_, PostQueueOf);
  ASSERT_EQ(size_t{kQueueHeadSize}, postHead.size());
  EXPECT_EQ(PostEnd::kWindowGone, PostToNode(*channel_, peerNode_, PacketWithInt32(1, 1)));
  EXPECT_EQ(postHead, QueueHeadBytes(*channel_, peerNode_, PostQueueOf));
  Packet reply = PacketWithInt32(42, 42);
  const Packet untouched = reply;
  EXPECT_EQ(RequestEnd::kWindowGone,
            RequestToNode(*channel_, peerNode_, PacketWithInt32(2, 2), reply));
  EXPECT_EQ(untouched.command, reply.command);
  EXPECT_EQ(untouched.bytes, reply.bytes);

  // An agent registered without a listener has no window: nothing is queued.
  auto quiet = AgentChannel::Open(region_.c_str(), "quiet", nullptr);
  ASSERT_EQ(ConnectResult::kConnected, quiet->Outcome());
  for (RegionOffset addressee : {quiet->SelfNode(), RegionOffset{0}, RegionOffset{-8},
                                 static_cast<RegionOffset>(kRegionSize - 4)}) {
    SCOPED_TRACE(addressee);
    EXPECT_EQ(PostEnd::kNoWindow, PostToNode(*channel_, addressee, PacketWithInt32(1, 1)));
    EXPECT_EQ(RequestEnd::kNoWindow,
              RequestToNode(*channel_, addressee, PacketWithInt32(2, 2), reply));
    EXPECT_EQ(untouched.bytes, reply.bytes);
  }
  EXPECT_TRUE(QueueIsEmpty(*channel_, quiet->SelfNode(), PostQueueOf));
  EXPECT_TRUE(QueueIsEmpty(*channel_, quiet->SelfNode(), DirectQueueOf));
}

}  // namespace
}  // namespace kx::test
