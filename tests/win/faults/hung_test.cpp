// Peers that stay alive but stop answering: a process stopped whole, and a
// window thread that no longer retrieves its messages. A game's request to
// them fails within the request limit, and the game goes on.
#include <windows.h>

#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "fault_support.h"
#include "messaging/post_send.h"
#include "region_snapshot.h"
#include "win32/scoped_handle.h"
#include "win32/window_handle.h"

namespace kx::test {
namespace {

// Stops every thread of a process, as a debugger does, and lets them go on
// again; the process keeps its windows and its registration meanwhile.
class StoppedProcess {
 public:
  explicit StoppedProcess(DWORD processId)
      : process_(OpenProcess(PROCESS_SUSPEND_RESUME, FALSE, processId)) {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    suspend_ = reinterpret_cast<ProcessCall>(
        reinterpret_cast<void*>(GetProcAddress(ntdll, "NtSuspendProcess")));
    resume_ = reinterpret_cast<ProcessCall>(
        reinterpret_cast<void*>(GetProcAddress(ntdll, "NtResumeProcess")));
    stopped_ =
        process_ && suspend_ != nullptr && resume_ != nullptr && suspend_(process_.Get()) == 0;
  }
  ~StoppedProcess() { Resume(); }
  StoppedProcess(const StoppedProcess&) = delete;
  StoppedProcess& operator=(const StoppedProcess&) = delete;

  bool Stopped() const { return stopped_; }
  void Resume() {
    if (stopped_) {
      resume_(process_.Get());
      stopped_ = false;
    }
  }

 private:
  using ProcessCall = LONG(NTAPI*)(HANDLE process);
  ScopedHandle process_;
  ProcessCall suspend_ = nullptr;
  ProcessCall resume_ = nullptr;
  bool stopped_ = false;
};

// How long the platform lets a thread go without retrieving messages before
// it counts as hung, with a margin.
constexpr DWORD kHungAfterMilliseconds = 6000;

class HungTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Kx().AgentDisconnect();
    ASSERT_EQ(0, Kx().AgentConnectByString("asking"));
  }
  void TearDown() override { Kx().AgentDisconnect(); }

  // Sends a request to the IM client; how long the call took.
  ULONGLONG TimedRequest(bool& replied, ExportPacket& reply) {
    ExportPacket request(71);
    Kx().PacketWriteInt32(request.get(), 7171);
    const ULONGLONG start = GetTickCount64();
    replied = Kx().AgentSendToIm(request.get(), reply.get());
    return GetTickCount64() - start;
  }

  // Ends a listening scripted peer through its own window.
  static void Quit(ChildProcess& im) {
    PostMessageW(ToWindowHandle(RegionSnapshot(kCenter).AgentWindow(kIm)), kPeerQuitMessage, 0, 0);
    EXPECT_EQ("bye", im.ReadLineStartingWith("bye"));
  }
};

TEST_F(HungTest, ARequestToAStoppedImClientFailsWithinTheLimitAndTheGameGoesOn) {
  const Ordinals& kx = Kx();
  auto im = StartListener(kCenter, kIm);
  ASSERT_TRUE(im);
  StoppedProcess stopped(im->ProcessId());
  ASSERT_TRUE(stopped.Stopped());

  ExportPacket reply(99);
  bool replied = true;
  const ULONGLONG took = TimedRequest(replied, reply);
  EXPECT_FALSE(replied);
  EXPECT_EQ(99, reply.Command());
  EXPECT_LE(took, kRequestLimitMilliseconds + 2000u);
  std::cout << "a request to a stopped IM client returned false after " << took << " ms\n";

  // Everything else goes on while the peer stays stopped.
  EXPECT_TRUE(kx.AgentIsConnected());
  EXPECT_TRUE(kx.AgentIsImAlive());
  ExportPacket post(72);
  EXPECT_TRUE(kx.AgentPostToIm(post.get()));
  kx.SharedValueSetInt32("kxft.hung", 72);
  EXPECT_EQ(72, kx.SharedValueGetInt32("kxft.hung"));
  EXPECT_TRUE(kx.SharedValueRemove("kxft.hung"));

  // Once it runs again the peer takes the request the game gave up on, then
  // the post.
  stopped.Resume();
  EXPECT_NE(std::string::npos, im->ReadLineStartingWith("message").find("reply=1"));
  EXPECT_NE(std::string::npos, im->ReadLineStartingWith("message").find("command=72"));
  EXPECT_TRUE(TimedRequest(replied, reply) < kRequestLimitMilliseconds && replied);
  EXPECT_EQ(71, reply.Command());

  // The late reply came back with its answer while the game waited for the
  // next one, and was released: the abandoned request left nothing.
  RegionSnapshot left(kCenter);
  EXPECT_TRUE(left.Queue(kIm, QueueKind::kDirect).empty());
  EXPECT_TRUE(left.Queue(GameName("asking"), QueueKind::kDirect).empty());
  EXPECT_EQ("", left.Violation());
  Quit(*im);
}

TEST_F(HungTest, ARequestToAPeerThatStoppedPumpingIsRefusedAtOnceAndReleased) {
  const Ordinals& kx = Kx();
  auto im = StartListener(kCenter, kIm, L"--no-pump");
  ASSERT_TRUE(im);
  Sleep(kHungAfterMilliseconds);
  const std::vector<uint8_t> before = RegionSnapshot(kCenter).Canonical();
  for (int i = 0; i < 3; ++i) {
    ExportPacket reply(99);
    bool replied = true;
    const ULONGLONG took = TimedRequest(replied, reply);
    EXPECT_FALSE(replied);
    EXPECT_EQ(99, reply.Command());
    EXPECT_LT(took, kRequestLimitMilliseconds / 2) << "the request waited for a hung peer";
  }
  // The refused requests were never delivered, so the game took them back.
  RegionSnapshot after(kCenter);
  EXPECT_TRUE(after.Queue(kIm, QueueKind::kDirect).empty());
  EXPECT_TRUE(before == after.Canonical()) << "the refused requests stayed in the region";
  EXPECT_TRUE(kx.AgentIsConnected());
  im->Kill();
}

}  // namespace
}  // namespace kx::test
