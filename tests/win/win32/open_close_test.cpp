// Opening and closing channels: the region image, the agent window, the
// failure paths and a name held by a live agent in another process.
#include <windows.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "channel_test_support.h"
#include "messaging/agent_messages.h"
#include "region/agent_registry.h"
#include "scripted_peer.h"
#include "win32/agent_channel.h"
#include "win32/scoped_handle.h"
#include "win32/window_handle.h"

namespace kx::test {
namespace {

bool MutexExists(const std::wstring& region) {
  return ScopedHandle(OpenMutexW(SYNCHRONIZE, FALSE, (region + L"::mtx").c_str())).Valid();
}

bool MappingExists(const std::wstring& region) {
  return ScopedHandle(OpenFileMappingW(FILE_MAP_READ, FALSE, (region + L"::shm").c_str())).Valid();
}

std::wstring ClassNameOf(HWND window) {
  wchar_t name[128] = {};
  const int length = GetClassNameW(window, name, 128);
  return std::wstring(name, static_cast<size_t>(length));
}

TEST(ChannelOpen, RegistersTheAgentWithAMessageOnlyWindowAndCloseUndoesIt) {
  const std::wstring region = TestRegionName();
  RecordingListener listener;
  auto channel = AgentChannel::Open(region.c_str(), "first", &listener);
  ASSERT_EQ(ConnectResult::kConnected, channel->Outcome());
  EXPECT_EQ("", RegionViolation(*channel));
  EXPECT_EQ(kRegionSize, channel->Region().MappedSize());
  EXPECT_EQ(kRegionSize, channel->Region().StoredRegionSize());
  EXPECT_EQ(&listener, channel->Listener());

  // A second channel in the same process finds the region already there and
  // registers without a window.
  auto quiet = AgentChannel::Open(region.c_str(), "quiet", nullptr);
  ASSERT_EQ(ConnectResult::kConnected, quiet->Outcome());
  EXPECT_EQ(0u, quiet->Window());
  EXPECT_EQ(nullptr, quiet->Listener());

  HWND window = ToWindowHandle(channel->Window());
  {
    LockGuard guard(quiet->Lock());
    RegionView& view = quiet->Region();
    EXPECT_EQ(channel->SelfNode(), FindAgentNode(view, "first"));
    EXPECT_EQ(quiet->SelfNode(), FindAgentNode(view, "quiet"));
    const RegionOffset record = ResolveAgentRecord(view, channel->SelfNode());
    ASSERT_NE(0, record);
    EXPECT_EQ(channel->Window(), RecordWindow(view, record));
    const RegionOffset quietRecord = ResolveAgentRecord(view, quiet->SelfNode());
    ASSERT_NE(0, quietRecord);
    EXPECT_EQ(0u, RecordWindow(view, quietRecord));
  }
  ASSERT_TRUE(IsWindow(window));
  EXPECT_EQ(region + L"::cls", ClassNameOf(window));
  EXPECT_EQ(reinterpret_cast<LONG_PTR>(channel.get()), GetWindowLongPtrW(window, GWLP_USERDATA));
  // A message-only window has no desktop ancestor.
  EXPECT_NE(GetDesktopWindow(), GetAncestor(window, GA_PARENT));

  channel.reset();
  EXPECT_FALSE(IsWindow(window));
  {
    LockGuard guard(quiet->Lock());
    EXPECT_EQ(0, FindAgentNode(quiet->Region(), "first"));
  }
  EXPECT_EQ("", RegionViolation(*quiet));

  // Opening the same name again after the close makes a new window.
  auto again = AgentChannel::Open(region.c_str(), "first", &listener);
  EXPECT_EQ(ConnectResult::kConnected, again->Outcome());
  EXPECT_TRUE(IsWindow(ToWindowHandle(again->Window())));
}

TEST(ChannelOpen, NullNamesFailWithoutCreatingAnything) {
  const std::wstring region = TestRegionName();
  auto noAgent = AgentChannel::Open(region.c_str(), nullptr, nullptr);
  EXPECT_EQ(ConnectResult::kFailed, noAgent->Outcome());
  EXPECT_FALSE(noAgent->HoldsHandles());
  auto noRegion = AgentChannel::Open(nullptr, "agent", nullptr);
  EXPECT_EQ(ConnectResult::kFailed, noRegion->Outcome());
  EXPECT_FALSE(noRegion->HoldsHandles());
  EXPECT_FALSE(MutexExists(region));
  EXPECT_FALSE(MappingExists(region));
}

TEST(ChannelOpen, LiveNameInAnotherProcessGivesOneAndWakesItsHolder) {
  const std::wstring region = TestRegionName();
  ScriptedPeer peer(L"listen " + region + L" holder");
  ASSERT_TRUE(peer.Started()) << "error " << peer.StartError();
  const auto ready = peer.ReadRegistered();
  ASSERT_TRUE(ready) << peer.Output();

  auto second = AgentChannel::Open(region.c_str(), "holder", nullptr);
  EXPECT_EQ(ConnectResult::kNameHeld, second->Outcome());
  EXPECT_FALSE(second->HoldsHandles());
  EXPECT_EQ(0, second->SelfNode());
  EXPECT_EQ("wake text=[]", peer.ReadLine());

  // The holder's direct queue is empty again and the region intact.
  auto observer = AgentChannel::Open(region.c_str(), "observer", nullptr);
  ASSERT_EQ(ConnectResult::kConnected, observer->Outcome());
  const auto holder = static_cast<RegionOffset>(ready->node);
  EXPECT_TRUE(QueueIsEmpty(*observer, holder, DirectQueueOf));
  EXPECT_EQ("", RegionViolation(*observer));

  PostMessageW(ToWindowHandle(ready->window), kPeerQuitMessage, 0, 0);
  EXPECT_EQ("bye", peer.ReadLine());
  EXPECT_EQ(0, peer.WaitForExit());
}

TEST(ChannelOpen, GivesUpAfterTenSecondsWhileAnotherProcessHoldsTheMutex) {
  const std::wstring region = TestRegionName();
  ScriptedPeer holder(L"hold-mutex " + region + L" --for 20000");
  ASSERT_TRUE(holder.Started()) << "error " << holder.StartError();
  ASSERT_EQ("held", holder.ReadLine());
  const ULONGLONG start = GetTickCount64();
  auto channel = AgentChannel::Open(region.c_str(), "late", nullptr);
  const ULONGLONG waited = GetTickCount64() - start;
  EXPECT_EQ(ConnectResult::kFailed, channel->Outcome());
  EXPECT_FALSE(channel->HoldsHandles());
  EXPECT_GE(waited, 9000u);
  EXPECT_FALSE(MappingExists(region));
  holder.Kill();
}

TEST(ChannelWindow, PassesHigherMessagesToTheListenerAndLowerOnesToTheDefault) {
  const std::wstring region = TestRegionName();
  RecordingListener listener;
  auto channel = AgentChannel::Open(region.c_str(), "windowed", &listener);
  ASSERT_EQ(ConnectResult::kConnected, channel->Outcome());
  HWND window = ToWindowHandle(channel->Window());
  EXPECT_EQ(0, SendMessageW(window, 1050, 7, -3));
  EXPECT_EQ(0, SendMessageW(window, kFirstListenerMessage, 1, 2));
  EXPECT_EQ(0, SendMessageW(window, 1043, 5, 6));
  const std::vector<std::vector<int64_t>> expected = {{1050, 7, -3}, {kFirstListenerMessage, 1, 2}};
  EXPECT_EQ(expected, listener.windowMessages);
}

TEST(ChannelWindow, CloseOnAnotherThreadDetachesTheWindowAndPostsItWmClose) {
  const std::wstring region = TestRegionName();
  RecordingListener listener;
  auto channel = AgentChannel::Open(region.c_str(), "closing", &listener);
  ASSERT_EQ(ConnectResult::kConnected, channel->Outcome());
  auto observer = AgentChannel::Open(region.c_str(), "observer", nullptr);
  HWND window = ToWindowHandle(channel->Window());

  std::thread closer([&] { channel.reset(); });
  closer.join();
  {
    LockGuard guard(observer->Lock());
    EXPECT_EQ(0, FindAgentNode(observer->Region(), "closing"));
  }
  // Detached but not yet destroyed: an agent message gets the default.
  ASSERT_TRUE(IsWindow(window));
  EXPECT_EQ(0, GetWindowLongPtrW(window, GWLP_USERDATA));
  EXPECT_EQ(0, SendMessageW(window, WM_AGENT_SEND, 100, 200));
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(window); }));
  EXPECT_TRUE(listener.messages.empty());

  // The class that the posted close left registered is used again.
  auto again = AgentChannel::Open(region.c_str(), "closing", &listener);
  EXPECT_EQ(ConnectResult::kConnected, again->Outcome());
  EXPECT_TRUE(IsWindow(ToWindowHandle(again->Window())));
  EXPECT_EQ("", RegionViolation(*observer));
}

}  // namespace
}  // namespace kx::test
