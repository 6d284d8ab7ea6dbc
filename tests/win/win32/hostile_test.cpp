// Window messages and results that no well-behaved agent sends: each is
// tested before use, leaves the region valid and never stops the receiver.
#include <windows.h>

#include <gtest/gtest.h>

#include <climits>

#include "messaging/agent_messages.h"
#include "messaging/post_send.h"
#include "peer_fixture.h"
#include "region/agent_registry.h"
#include "region/message_queue.h"
#include "win32/window_handle.h"

namespace kx::test {
namespace {

class HostileMessageTest : public PeerFixture {
 protected:
  RegionOffset QueueInPeer(int32_t check, const Packet& packet) {
    return QueueFor(*channel_, peerNode_, DirectQueueOf, check, packet);
  }
  bool StillQueued(RegionOffset node, int32_t check) {
    return HoldsMessage(*channel_, node, check);
  }
  void DiscardFromPeer(RegionOffset node) {
    LockGuard guard(channel_->Lock());
    EXPECT_EQ(node, DequeueMessage(channel_->Region(), node, nullptr));
  }
  // A post answered by a line shows that the peer has dispatched everything
  // posted before it.
  void ExpectPeerAnswersAPost() {
    const Packet ping = PacketWithInt32(77, 1);
    ASSERT_EQ(PostEnd::kQueued, PostToNode(*channel_, peerNode_, ping));
    EXPECT_EQ(MessageLine(ping, channel_->SelfNode(), false), peer_->ReadLine());
  }
  LRESULT SendRaw(WPARAM wParam, LPARAM lParam) {
    return SendMessageW(peerWindow_, WM_AGENT_SEND, wParam, lParam);
  }
};

Packet WakePacket() {
  Packet wake;
  wake.command = 0;
  wake.WriteWide(u"");
  return wake;
}

TEST_F(HostileMessageTest, RequestsThatFailTheReceiversTestAreIgnored) {
  ASSERT_TRUE(StartPeer(L"--reply \"7 i32:1\""));
  const LPARAM sender = channel_->SelfNode();
  EXPECT_EQ(0, SendRaw(0, sender));
  EXPECT_EQ(0, SendRaw(static_cast<WPARAM>(-1), sender));
  EXPECT_EQ(0, SendRaw(static_cast<WPARAM>(kRegionSize - 20), sender));
  EXPECT_EQ(0, SendRaw(static_cast<WPARAM>(peerNode_), sender));

  // Nodes whose check is not the peer's own node stay where they are.
  for (int32_t wrongCheck : {0, channel_->SelfNode(), peerNode_ + 8, ~peerNode_}) {
    SCOPED_TRACE(wrongCheck);
    const RegionOffset node = QueueInPeer(wrongCheck, PacketWithInt32(1, 2));
    ASSERT_NE(0, node);
    EXPECT_EQ(0, SendRaw(static_cast<WPARAM>(node), sender));
    EXPECT_TRUE(StillQueued(node, wrongCheck));
    DiscardFromPeer(node);
  }
  EXPECT_EQ("", RegionViolation(*channel_));
  ExpectPeerAnswersAPost();
  QuitPeer();
}

TEST_F(HostileMessageTest, RequestFromAnUnresolvableSenderRunsTheListenerButQueuesNoReply) {
  ASSERT_TRUE(StartPeer(L"--reply \"7 i32:1\""));
  for (LPARAM sender : {LPARAM{0}, LPARAM{-1}, LPARAM{-64}, LPARAM{INT_MIN}, LPARAM{40}}) {
    SCOPED_TRACE(sender);
    const Packet request = PacketWithInt32(12, 3);
    const RegionOffset node = QueueInPeer(peerNode_, request);
    ASSERT_NE(0, node);
    EXPECT_EQ(0, SendRaw(static_cast<WPARAM>(node), sender));
    EXPECT_EQ(MessageLine(request, sender, true), peer_->ReadLine());
    EXPECT_FALSE(StillQueued(node, peerNode_));
    EXPECT_TRUE(QueueIsEmpty(*channel_, peerNode_, DirectQueueOf));
    EXPECT_TRUE(QueueIsEmpty(*channel_, channel_->SelfNode(), DirectQueueOf));
  }
  EXPECT_EQ("", RegionViolation(*channel_));
  QuitPeer();
}

// Another process rewrote the record of a second agent of this process:
// closing that agent must close its own window, and only its own.
TEST_F(HostileMessageTest, ClosingAfterTheRecordWasRewrittenClosesOnlyTheOwnWindow) {
  ASSERT_TRUE(StartPeer());
  struct Case {
    const char* what;
    bool wipeMagic;  // the record no longer resolves
  };
  for (const Case& c : {Case{"window replaced by the peer's", false}, Case{"magic wiped", true}}) {
    SCOPED_TRACE(c.what);
    RecordingListener listener;
    auto second = AgentChannel::Open(region_.c_str(), "second", &listener);
    ASSERT_EQ(ConnectResult::kConnected, second->Outcome());
    const HWND own = ToWindowHandle(second->Window());
    const RegionOffset node = second->SelfNode();
    RegionOffset record = 0;
    {
      LockGuard guard(channel_->Lock());
      RegionView& region = channel_->Region();
      record = ResolveAgentRecord(region, node);
      ASSERT_NE(0, record);
      PublishRecordWindow(region, record, FromWindowHandle(peerWindow_));
      if (c.wipeMagic) {
        region.SetU64(record, 0);
      }
    }
    second.reset();
    EXPECT_FALSE(IsWindow(own));
    // Anything posted to the peer's window before this post has been
    // dispatched once the peer answers it.
    ExpectPeerAnswersAPost();
    EXPECT_TRUE(IsWindow(peerWindow_));
    if (c.wipeMagic) {
      // The unresolvable record stayed behind; give it back.
      LockGuard guard(channel_->Lock());
      channel_->Region().SetU64(record, kAgentMagic);
      UnregisterAgent(channel_->Region(), node, channel_->Windows());
    }
  }
}

// System messages that only the window system itself should send, sent or
// posted from this process to the peer's window: the peer goes on receiving
// under its name, and its window stays.
TEST_F(HostileMessageTest, SystemMessagesFromAnotherProcessNeitherDetachNorCloseTheWindow) {
  ASSERT_TRUE(StartPeer(L"--reply \"7 i32:1\""));
  // A creation record whose parameter names memory of no channel.
  CREATESTRUCTW forged{};
  forged.lpCreateParams = reinterpret_cast<void*>(uintptr_t{0x10000});
  forged.lpszName = L"";
  forged.lpszClass = L"forged";
  CREATESTRUCTW nullParameter = forged;
  nullParameter.lpCreateParams = nullptr;
  struct Case {
    const char* what;
    bool post;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  const Case cases[] = {
      {"WM_NCCREATE with a forged channel", false, WM_NCCREATE, 0,
       reinterpret_cast<LPARAM>(&forged)},
      {"WM_NCCREATE with no channel", false, WM_NCCREATE, 0,
       reinterpret_cast<LPARAM>(&nullParameter)},
      {"posted WM_NCDESTROY", true, WM_NCDESTROY, 0, 0},
      {"sent WM_NCDESTROY", false, WM_NCDESTROY, 0, 0},
      {"sent WM_DESTROY", false, WM_DESTROY, 0, 0},
      {"posted WM_CLOSE", true, WM_CLOSE, 0, 0},
      {"sent WM_CLOSE", false, WM_CLOSE, 0, 0},
      {"SC_CLOSE", true, WM_SYSCOMMAND, SC_CLOSE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.post) {
      ASSERT_TRUE(PostMessageW(peerWindow_, c.message, c.wParam, c.lParam));
    } else {
      SendMessageW(peerWindow_, c.message, c.wParam, c.lParam);
    }
    ExpectPeerAnswersAPost();
    ASSERT_TRUE(IsWindow(peerWindow_));
    const Packet request = PacketWithInt32(5, 5);
    Packet reply;
    EXPECT_EQ(RequestEnd::kReplied, RequestToNode(*channel_, peerNode_, request, reply));
    EXPECT_EQ(MessageLine(request, channel_->SelfNode(), true), peer_->ReadLine());
  }
  // The name stays the peer's: a second open under it finds the holder alive.
  RecordingListener listener;
  auto second = AgentChannel::Open(region_.c_str(), "peer", &listener);
  EXPECT_EQ(ConnectResult::kNameHeld, second->Outcome());
  EXPECT_EQ("wake text=[]", peer_->ReadLine());
  EXPECT_EQ("", RegionViolation(*channel_));
  QuitPeer();
}

TEST_F(HostileMessageTest, WakesAreTakenOnlyWithACheckOfZeroAndAWideTextFirst) {
  ASSERT_TRUE(StartPeer());
  const RegionOffset checked = QueueInPeer(5, WakePacket());
  ASSERT_NE(0, checked);
  ASSERT_TRUE(PostMessageW(peerWindow_, WM_AGENT_WAKE, static_cast<WPARAM>(checked), 0));
  Packet notText = PacketWithInt32(0, 4);
  const RegionOffset wrongContent = QueueInPeer(0, notText);
  ASSERT_TRUE(PostMessageW(peerWindow_, WM_AGENT_WAKE, static_cast<WPARAM>(wrongContent), 0));
  ASSERT_TRUE(PostMessageW(peerWindow_, WM_AGENT_WAKE, 0, 0));
  ASSERT_TRUE(PostMessageW(peerWindow_, WM_AGENT_WAKE, static_cast<WPARAM>(-4), 0));
  // None of these reaches OnWake: the next line is the post's.
  ExpectPeerAnswersAPost();
  EXPECT_TRUE(StillQueued(checked, 5));
  EXPECT_FALSE(StillQueued(wrongContent, 0));
  DiscardFromPeer(checked);

  const RegionOffset wake = QueueInPeer(0, WakePacket());
  ASSERT_TRUE(PostMessageW(peerWindow_, WM_AGENT_WAKE, static_cast<WPARAM>(wake), 0));
  EXPECT_EQ("wake text=[]", peer_->ReadLine());
  EXPECT_TRUE(QueueIsEmpty(*channel_, peerNode_, DirectQueueOf));
  EXPECT_EQ("", RegionViolation(*channel_));
  QuitPeer();
}

// A window of this thread that answers WM_AGENT_SEND with a chosen result.
LRESULT g_sendResult = 0;

LRESULT CALLBACK FixedResultProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_AGENT_SEND) {
    return g_sendResult;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

class HostileResultTest : public PeerFixture {
 protected:
  void SetUp() override {
    PeerFixture::SetUp();
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = FixedResultProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"kxct.fixed_result";
    RegisterClassExW(&windowClass);
    window_ = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                              nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(nullptr, window_);
    // An agent record whose window is the one above.
    LockGuard guard(channel_->Lock());
    ASSERT_EQ(ConnectResult::kConnected,
              RegisterAgent(channel_->Region(), "fixed", channel_->Windows(), fakeNode_));
    const RegionOffset record = ResolveAgentRecord(channel_->Region(), fakeNode_);
    PublishRecordWindow(channel_->Region(), record, FromWindowHandle(window_));
  }
  void TearDown() override {
    {
      LockGuard guard(channel_->Lock());
      UnregisterAgent(channel_->Region(), fakeNode_, channel_->Windows());
    }
    PeerFixture::TearDown();
  }
  RegionOffset QueueInOwn(int32_t check, const Packet& packet) {
    return QueueFor(*channel_, channel_->SelfNode(), DirectQueueOf, check, packet);
  }

  HWND window_ = nullptr;
  RegionOffset fakeNode_ = 0;
};

TEST_F(HostileResultTest, ResultsThatNameNoReplyToTheSenderGiveNoReply) {
  const RegionOffset foreign = QueueInOwn(channel_->SelfNode() + 8, PacketWithInt32(6, 6));
  ASSERT_NE(0, foreign);
  const LRESULT results[] = {
      0,
      -1,
      -24,
      LRESULT{INT_MIN},
      LRESULT{kRegionSize - 20},
      LRESULT{kRegionSize - 19},
      LRESULT{kRegionSize},
      LRESULT{INT_MAX},
      LRESULT{kAgentRoot},
      LRESULT{foreign},
      LRESULT{channel_->SelfNode()},
  };
  for (LRESULT result : results) {
    SCOPED_TRACE(result);
    g_sendResult = result;
    Packet reply = PacketWithInt32(42, 42);
    EXPECT_EQ(RequestEnd::kNoReply,
              RequestToNode(*channel_, fakeNode_, PacketWithInt32(1, 1), reply));
    EXPECT_EQ(42, reply.command);
    EXPECT_EQ(PacketWithInt32(42, 42).bytes, reply.bytes);
    EXPECT_EQ(0, channel_->Lock().LockCount());
  }
  EXPECT_TRUE(HoldsMessage(*channel_, foreign, channel_->SelfNode() + 8));
  EXPECT_EQ("", RegionViolation(*channel_));

  // The same path takes a node that really is a reply to this agent, so the
  // refusals above are the test's doing.
  g_sendResult = QueueInOwn(channel_->SelfNode(), PacketWithInt32(9, 9));
  Packet reply;
  EXPECT_EQ(RequestEnd::kReplied,
            RequestToNode(*channel_, fakeNode_, PacketWithInt32(1, 1), reply));
  EXPECT_EQ(PacketWithInt32(9, 9).bytes, reply.bytes);
}

}  // namespace
}  // namespace kx::test
