// KxLinkPump against messages that no agent sends: a timer message posted to
// the agent window (whose parameter the platform's dispatch would call), and
// a message of the thread that the pump leaves where it is. The agents here
// meet in a region of their own.
#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

#include "link_fixture.h"

namespace kx::test {
namespace {

constexpr char kRegion[] = "kx_link_pump_region";
constexpr wchar_t kAgentClass[] = L"kx_link_pump_region::cls";
constexpr UINT kSystemTimer = 0x0118;

int g_timerCalls = 0;

void CALLBACK CountingTimerProc(HWND, UINT, UINT_PTR, DWORD) {
  ++g_timerCalls;
}

// The CPU time the calling thread has used, in milliseconds.
double ThreadCpuMilliseconds() {
  FILETIME created, exited, kernel, user;
  GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
  auto ticks = [](const FILETIME& t) {
    return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  return static_cast<double>(ticks(kernel) + ticks(user)) / 10000.0;
}

class LinkPump : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(KX_LINK_OK, agent_.Open("kx_link_pump_agent", kRegion));
    window_ = FindWindowExW(HWND_MESSAGE, nullptr, kAgentClass, nullptr);
    ASSERT_NE(nullptr, window_);
  }
  // Takes out what the thread's queue holds, the stray message included.
  void TearDown() override {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
  }

  LinkAgent agent_;
  HWND window_ = nullptr;
};

TEST_F(LinkPump, APostedTimerForTheAgentWindowCallsNothing) {
  g_timerCalls = 0;
  for (UINT message : {static_cast<UINT>(WM_TIMER), kSystemTimer}) {
    ASSERT_TRUE(PostMessageW(window_, message, 1, reinterpret_cast<LPARAM>(&CountingTimerProc)));
  }
  uint32_t dispatched = 99;
  EXPECT_EQ(KX_LINK_OK, KxLinkPump(agent_.get(), 0, &dispatched));
  EXPECT_EQ(0, g_timerCalls);
  EXPECT_EQ(0u, dispatched);
  MSG left;
  EXPECT_FALSE(PeekMessageW(&left, window_, 0, 0, PM_NOREMOVE)) << "the timers were taken out";
}

// A message for the thread stays queued for the program's own loop; the
// pump neither takes it nor returns early because of it, so a loop of
// pumps sleeps instead of spinning.
TEST_F(LinkPump, AStrayThreadMessageNeitherEndsTheWaitNorIsTaken) {
  ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), WM_USER, 0, 0));
  constexpr int kPumps = 5;
  constexpr uint32_t kWait = 200;
  const double cpuBefore = ThreadCpuMilliseconds();
  for (int i = 0; i < kPumps; ++i) {
    const ULONGLONG start = GetTickCount64();
    uint32_t dispatched = 99;
    ASSERT_EQ(KX_LINK_OK, KxLinkPump(agent_.get(), kWait, &dispatched));
    EXPECT_EQ(0u, dispatched);
    // The tick counter may step by up to 16 ms.
    EXPECT_GE(GetTickCount64() - start, kWait - 16) << "pump " << i << " returned early";
  }
  // A spinning pump would use about the whole second.
  EXPECT_LT(ThreadCpuMilliseconds() - cpuBefore, 300.0);
  MSG stray;
  EXPECT_TRUE(PeekMessageW(&stray, nullptr, WM_USER, WM_USER, PM_REMOVE));
}

TEST_F(LinkPump, APostArrivingDuringTheWaitEndsIt) {
  LinkAgent sender;
  ASSERT_EQ(KX_LINK_OK, sender.Open("kx_link_pump_sender", kRegion));
  ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), WM_USER, 0, 0));
  OwnedLinkPacket packet(3, "late");
  std::thread poster([&] {
    Sleep(100);
    EXPECT_EQ(KX_LINK_OK, KxLinkPost(sender.get(), "kx_link_pump_agent", packet.get()));
  });
  uint32_t dispatched = 0;
  const ULONGLONG start = GetTickCount64();
  EXPECT_EQ(KX_LINK_OK, KxLinkPump(agent_.get(), 5000, &dispatched));
  poster.join();
  EXPECT_EQ(1u, dispatched);
  EXPECT_LT(GetTickCount64() - start, 4000u);
  ASSERT_EQ(1u, agent_.received.size());
  EXPECT_EQ(3, agent_.received[0].command);
}

}  // namespace
}  // namespace kx::test
