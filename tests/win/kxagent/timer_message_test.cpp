// Timer messages that another process posts to the agent window: the
// platform's dispatch would call their parameter as a function (an
// ExitProcess of a system library ends the game), so the library's pump
// drops them, while the game's own timers still run.
#include <windows.h>

#include <gtest/gtest.h>

#include "agent_test_support.h"

namespace kx::test {
namespace {

constexpr UINT kSystemTimer = 0x0118;
constexpr wchar_t kAgentClass[] = L"kx_center_name_::cls";

int g_timerCalls = 0;

void CALLBACK CountingTimerProc(HWND, UINT, UINT_PTR, DWORD) {
  ++g_timerCalls;
}

LPARAM CountingTimerAddress() {
  return reinterpret_cast<LPARAM>(&CountingTimerProc);
}

class TimerMessageTest : public AgentTest {};

TEST_F(TimerMessageTest, APostedTimerForTheAgentWindowCallsNothing) {
  ASSERT_EQ(0, Kx().AgentConnectByString("timer"));
  HWND agentWindow = FindWindowExW(HWND_MESSAGE, nullptr, kAgentClass, nullptr);
  ASSERT_NE(nullptr, agentWindow);
  Drain();
  g_timerCalls = 0;
  for (UINT message : {static_cast<UINT>(WM_TIMER), kSystemTimer}) {
    ASSERT_TRUE(PostMessageW(agentWindow, message, 1, CountingTimerAddress()));
  }
  Drain();
  EXPECT_EQ(0, g_timerCalls);
  EXPECT_FALSE(Kx().AgentPumpMessage()) << "the timer messages were taken out";
}

TEST_F(TimerMessageTest, TheGamesOwnTimersStillRun) {
  ASSERT_EQ(0, Kx().AgentConnectByString("owntimer"));
  Drain();
  g_timerCalls = 0;
  ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), WM_TIMER, 1, CountingTimerAddress()));
  Drain();
  EXPECT_EQ(1, g_timerCalls);
}

}  // namespace
}  // namespace kx::test
