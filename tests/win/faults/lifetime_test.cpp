// Connecting and disconnecting a thousand times, and unloading the DLL while
// connected, leave nothing behind: no handle, no window, no window class, no
// memory, no registration. A fresh game process counts for itself.
#include <windows.h>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>

#include "fault_support.h"
#include "region_snapshot.h"
#include "win32/agent_channel.h"

namespace kx::test {
namespace {

// Private memory that may come and go without a leak: the C runtime and
// Wine keep caches (heap segments, message and class tables) that grow in
// steps of their own. 64 KiB over a thousand cycles is under 66 bytes per
// cycle; a channel, a window or a packet lost per cycle exceeds it.
constexpr int64_t kCyclePrivateSlack = 64 * 1024;
// Wine's loader keeps about 75 KiB of private memory per load of a DLL,
// called or not, and that figure varies by a few hundred KiB over 200 loads;
// unloading while connected may not keep more than 4 KiB per load beyond it.
constexpr int64_t kUnloadPrivateSlackPerLoad = 4 * 1024;
constexpr int kUnloads = 200;

int64_t Number(const std::string& line, const std::string& key) {
  return std::stoll("0" + Field(line, key));
}

class Lifetime : public ::testing::Test {
 protected:
  void SetUp() override {
    Kx().AgentDisconnect();
    // Keeps the region alive between the game's connections.
    observer_ = AgentChannel::Open(kCenter, "kxft_observer", nullptr);
    ASSERT_TRUE(observer_->IsOpen());
    before_ = RegionSnapshot(kCenter).Canonical();
  }
  // Runs a game with `arguments` and returns its line starting with `answer`.
  std::string RunGame(const std::wstring& arguments, const std::string& answer) {
    auto game = StartGame(arguments);
    const std::string line = game->ReadLineStartingWith(answer);
    EXPECT_EQ(0, game->WaitForExit());
    EXPECT_EQ("0", Field(line, "failed")) << line;
    EXPECT_EQ("0", Field(line, "after-windows")) << line;
    EXPECT_EQ("0", Field(line, "after-class")) << line;
    EXPECT_EQ(Field(line, "before-mapped"), Field(line, "after-mapped")) << line;
    std::cout << line << "\n";
    return line;
  }
  void ExpectRegionAsBefore(const std::string& agentName) {
    RegionSnapshot after(kCenter);
    EXPECT_EQ(0, after.AgentNode(agentName));
    EXPECT_EQ("", after.Violation());
    EXPECT_TRUE(after.Canonical() == before_) << "the run left bytes behind in the region";
  }

  std::unique_ptr<AgentChannel> observer_;
  std::vector<uint8_t> before_;
};

TEST_F(Lifetime, AThousandConnectionsLeaveNothingBehind) {
  const std::string line = RunGame(L"cycles 1000", "cycles");
  EXPECT_EQ(Field(line, "before-handle"), Field(line, "after-handle")) << line;
  EXPECT_LE(Number(line, "after-private") - Number(line, "before-private"), kCyclePrivateSlack);
  ExpectRegionAsBefore(GameName("cycling"));
}

TEST_F(Lifetime, UnloadingWhileConnectedLeavesNothingBeyondWhatLoadingKeeps) {
  const std::string line = RunGame(L"unload " + std::to_wstring(kUnloads), "unload");
  // Wine's loader under WoW64 keeps handles of its own per load of any DLL;
  // the connected loads may not keep more than the bare ones.
  EXPECT_EQ(Number(line, "bare-handle") - Number(line, "before-handle"),
            Number(line, "after-handle") - Number(line, "bare-handle"))
      << line;
  const int64_t loaderKeeps = Number(line, "bare-private") - Number(line, "before-private");
  const int64_t connectedKeeps = Number(line, "after-private") - Number(line, "bare-private");
  EXPECT_LE(connectedKeeps - loaderKeeps, kUnloads * kUnloadPrivateSlackPerLoad) << line;
  ExpectRegionAsBefore(GameName("unloading"));
}

}  // namespace
}  // namespace kx::test
