// kxagent.dll opens only the center region: the same sequence of its
// operations, run once with every process x86 and once with every process
// x64 (the IM client on kxlink.dll), must leave the same region bytes apart
// from the window handles.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "agent/agent_names.h"
#include "line_child.h"
#include "line_fields.h"
#include "region_compare.h"
#include "region_snapshot.h"

namespace kx::test {
namespace {

constexpr char kIm[] = "kx_im_name_";
constexpr char kGame[] = "kx_vngame_bytes_name_";

std::wstring Center() {
  return kCenterNameWide.data();
}

// The processes of one run, kept alive while the test looks at the region.
struct GameRun {
  std::unique_ptr<LineChild> im;
  std::unique_ptr<LineChild> game;
  std::unique_ptr<LineChild> leaving;
  std::unique_ptr<LineChild> second;
};

// The game stores a value of each kind, replaces one and removes one; the
// IM answers its request, then the game posts twice and the IM once to a
// game that does not pump; another game connects and leaves again, and a
// second start under the game's name queues a wake for it.
void RunSequence(Architecture architecture, GameRun& run) {
  run.im = StartLinkAgent(architecture);
  run.game = StartGame(architecture);
  run.leaving = StartGame(architecture);
  run.second = StartGame(architecture);
  ASSERT_TRUE(run.im->Ready() && run.game->Ready() && run.leaving->Ready() && run.second->Ready());
  ASSERT_EQ("open result=0", run.im->Ask(std::string("open ") + kIm + " -"));
  ASSERT_EQ("connect result=0", run.game->Ask("connect " + Hex("bytes")));
  for (const char* command : {"set-int32 g.int32 -5", "set-int64 g.int64 -81985529216486895",
                              "set-int32 g.replaced 1", "set-int64 g.removed 3"}) {
    ASSERT_EQ("ok", run.game->Ask(command)) << command;
  }
  ASSERT_EQ("ok", run.game->Ask("set-string g.text " + Hex("narrow text")));
  ASSERT_EQ("ok", run.game->Ask("set-wide g.wide " + Hex("wide text")));
  ASSERT_EQ("ok", run.game->Ask("set-string g.replaced " + Hex("replaced by text")));
  ASSERT_EQ("value=1", run.game->Ask("remove g.removed"));
  run.im->WriteLine(std::string("pump-until ") + kIm + " 1 5000");
  ASSERT_EQ("value=1 command=6 text=" + Hex("answer"),
            run.game->Ask("ask-im 5 " + Hex("question")));
  ASSERT_EQ("received=1", run.im->ReadLine());
  ASSERT_EQ("value=1", run.game->Ask("post-im 7 " + Hex("first post")));
  ASSERT_EQ("value=1", run.game->Ask("post-im 8"));
  ASSERT_EQ("result=0", run.im->Ask(std::string("post ") + kIm + " " + kGame + " 9 " + Hex("im")));
  ASSERT_EQ("connect result=0", run.leaving->Ask("connect " + Hex("leaving")));
  ASSERT_EQ("ok", run.leaving->Ask("disconnect"));
  ASSERT_EQ("connect result=1", run.second->Ask("connect " + Hex("bytes")));
}

// The agents still connected at the end, whose window fields alone may
// differ (ClearWindowFields).
const std::vector<std::string> kLiveAgents = {kIm, kGame};

TEST(GameRegionBytes, TheSameSequenceLeavesTheSameBytesFromBothArchitectures) {
  std::vector<uint8_t> bytes[2];
  std::vector<RegionOffset> records[2];
  const Architecture architectures[] = {Architecture::kX86, Architecture::kX64};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(ArchitectureName(architectures[i]));
    ASSERT_FALSE(RegionSnapshot(Center()).Taken()) << "another process holds the center region";
    GameRun run;
    RunSequence(architectures[i], run);
    EXPECT_EQ("", RegionSnapshot(Center()).Violation());
    bytes[i] = RegionBytes(Center());
    ASSERT_EQ(static_cast<size_t>(kRegionSize), bytes[i].size());
    records[i] = ClearWindowFields(bytes[i], kLiveAgents);
  }
  ASSERT_EQ(records[0], records[1]);
  ASSERT_EQ(0, std::count(records[0].begin(), records[0].end(), 0));
  const std::vector<int64_t> differences = Differences(bytes[0], bytes[1]);
  EXPECT_TRUE(differences.empty()) << DescribeDifferences(differences);
}

}  // namespace
}  // namespace kx::test
