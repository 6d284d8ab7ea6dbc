// One sequence of operations on kxlink.dll, run once by an x86 and once by
// an x64 process, each on a region of its own, must leave the same region
// bytes: only the window handles may differ, and each of those must be the
// handle as an x64 process has it, whichever architecture wrote it. Then an
// agent of each architecture reads what the other wrote.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "agent_windows.h"
#include "kxlink.h"
#include "line_child.h"
#include "line_fields.h"
#include "region_compare.h"
#include "region_snapshot.h"

namespace kx::test {
namespace {

struct Step {
  std::string command;
  std::string answer;
};

// Three agents in one process store a value of each kind, replace one and
// remove one, queue posts, answer a request and a request that crosses one
// back; "b" is opened a second time, which queues a wake for it, and "c"
// leaves again.
std::vector<Step> Sequence(const std::string& region) {
  return {
      {"open a " + region, "open result=0"},
      {"open b " + region, "open result=0"},
      {"open c " + region, "open result=0"},
      {"set-int32 a k.int32 -5", "result=0"},
      {"set-int64 b k.int64 -81985529216486895", "result=0"},
      {"set-text a k.text " + Hex("narrow text"), "result=0"},
      {"set-wide b k.wide " + Hex("wide \xE2\x98\xBA"), "result=0"},
      {"set-int32 a k.replaced 1", "result=0"},
      {"set-text a k.replaced " + Hex("replaced by text"), "result=0"},
      {"set-int64 c k.removed 2", "result=0"},
      {"remove a k.removed", "result=0"},
      {"post a b 7 " + Hex("first post"), "result=0"},
      {"post a b 8", "result=0"},
      {"post c a 9 " + Hex("from c"), "result=0"},
      {"request a b 5 " + Hex("question"), "result=0 command=6 text=" + Hex("answer")},
      {"request b a 20", "result=0 command=22 text=" + Hex("answer")},
      {"open b " + region, "open result=" + std::to_string(KX_LINK_NAME_HELD)},
      {"close c", "result=0"},
  };
}

// The sequence run by a link_agent of one architecture, which keeps its
// region alive while the test looks at it.
struct SequenceRun {
  explicit SequenceRun(Architecture architecture)
      : region(std::string("kxmixed.bytes.") + ArchitectureName(architecture)),
        wideRegion(region.begin(), region.end()),
        agent(StartLinkAgent(architecture)) {}

  std::string region;
  std::wstring wideRegion;
  std::unique_ptr<LineChild> agent;
};

// What link_agent answers when it got no window handle with the top bit
// set. Wine hands out the handle slot freed last, with a generation count one
// higher, which the aging takes to the top bit; another window system may
// reuse its slots otherwise.
constexpr char kNoAgedHandle[] = "open result=-1";

bool UnderWine() {
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// The agents still open at the end, whose window fields alone may differ
// (ClearWindowFields).
const std::vector<std::string> kLiveAgents = {"a", "b"};

TEST(RegionBytes, TheSameSequenceLeavesTheSameBytesFromBothArchitectures) {
  SequenceRun x86(Architecture::kX86);
  SequenceRun x64(Architecture::kX64);
  for (SequenceRun* run : {&x86, &x64}) {
    ASSERT_TRUE(run->agent->Ready()) << run->region << ": error " << run->agent->StartError();
    for (const Step& step : Sequence(run->region)) {
      ASSERT_EQ(step.answer, run->agent->Ask(step.command)) << run->region << ": " << step.command;
    }
  }
  const RegionSnapshot x86Region(x86.wideRegion);
  const RegionSnapshot x64Region(x64.wideRegion);
  ASSERT_TRUE(x86Region.Taken() && x64Region.Taken());
  EXPECT_EQ("", x86Region.Violation());
  EXPECT_EQ("", x64Region.Violation());

  std::vector<uint8_t> x86Bytes = RegionBytes(x86.wideRegion);
  std::vector<uint8_t> x64Bytes = RegionBytes(x64.wideRegion);
  ASSERT_EQ(static_cast<size_t>(kRegionSize), x86Bytes.size());
  ASSERT_EQ(static_cast<size_t>(kRegionSize), x64Bytes.size());
  const std::vector<RegionOffset> records = ClearWindowFields(x64Bytes, kLiveAgents);
  ASSERT_EQ(records, ClearWindowFields(x86Bytes, kLiveAgents));
  ASSERT_EQ(0, std::count(records.begin(), records.end(), 0));
  const std::vector<int64_t> differences = Differences(x86Bytes, x64Bytes);
  EXPECT_TRUE(differences.empty()) << DescribeDifferences(differences);
}

// The window fields hold the handles of the writer's windows as this x64
// process has them: all eight bytes, the high half the sign extension of the
// low one, so that an aged x86 handle reads 0xFFFFFFFF8xxxxxxx.
TEST(RegionBytes, EachWindowFieldHoldsTheHandleAsAnX64ProcessHasIt) {
  for (const Architecture architecture : {Architecture::kX86, Architecture::kX64}) {
    SCOPED_TRACE(ArchitectureName(architecture));
    SequenceRun run(architecture);
    ASSERT_TRUE(run.agent->Ready()) << "error " << run.agent->StartError();
    const std::string aged = run.agent->Ask("open a " + run.region + " aged");
    if (aged == kNoAgedHandle && !UnderWine()) {
      GTEST_SKIP() << "the window system gave no handle with the top bit set";
    }
    ASSERT_EQ("open result=0", aged);
    ASSERT_EQ("open result=0", run.agent->Ask("open b " + run.region));
    const RegionSnapshot region(run.wideRegion);
    ASSERT_TRUE(region.Taken());
    const uint64_t agedWindow = region.AgentWindow("a");
    EXPECT_EQ(0xFFFFFFFFu, agedWindow >> 32) << std::hex << agedWindow;
    const std::set<uint64_t> recorded = {agedWindow, region.AgentWindow("b")};
    EXPECT_EQ(AgentWindowsOf(run.agent->ProcessId(), run.wideRegion), recorded);
  }
}

struct ReadCase {
  Architecture writer;
  Architecture reader;
};

class WrittenByTheOther : public ::testing::TestWithParam<ReadCase> {};

// The reader finds the writer's process from the window handle it reads in
// the region, an aged one that an x64 writer writes as 0xFFFFFFFF8xxxxxxx,
// and reaches that window with a post and a request.
TEST_P(WrittenByTheOther, TheReaderReachesTheWritersWindow) {
  const std::string region = std::string("kxmixed.read.") + ArchitectureName(GetParam().writer);
  auto writer = StartLinkAgent(GetParam().writer);
  auto reader = StartLinkAgent(GetParam().reader);
  ASSERT_TRUE(writer->Ready() && reader->Ready());
  const std::string aged = writer->Ask("open w " + region + " aged");
  if (aged == kNoAgedHandle && !UnderWine()) {
    GTEST_SKIP() << "the window system gave no handle with the top bit set";
  }
  ASSERT_EQ("open result=0", aged);
  ASSERT_EQ("open result=0", reader->Ask("open r " + region));

  const std::string listing = reader->AskListing("list r");
  const std::string writerLine = "agent name=" + Hex("w") +
                                 " alive=1 pid=" + std::to_string(writer->ProcessId()) +
                                 " queued=0 exe=";
  const std::string readerLine = "agent name=" + Hex("r") +
                                 " alive=1 pid=" + std::to_string(reader->ProcessId()) +
                                 " queued=0 exe=";
  EXPECT_NE(std::string::npos, listing.find(writerLine)) << listing;
  EXPECT_NE(std::string::npos, listing.find(readerLine)) << listing;

  EXPECT_EQ("result=0", reader->Ask("post r w 7 " + Hex("read")));
  EXPECT_EQ("received=1", writer->Ask("pump-until w 1 5000"));
  const std::string post = writer->Ask("pop w");
  EXPECT_EQ(std::to_string(KX_LINK_POST), Field(post, "kind")) << post;
  EXPECT_EQ(Hex("r"), Field(post, "sender")) << post;
  writer->WriteLine("pump-until w 2 5000");
  EXPECT_EQ("result=0 command=6 text=" + Hex("answer"), reader->Ask("request r w 5"));
  EXPECT_EQ("received=2", writer->ReadLine());
}

INSTANTIATE_TEST_SUITE_P(Architectures, WrittenByTheOther,
                         ::testing::Values(ReadCase{Architecture::kX86, Architecture::kX64},
                                           ReadCase{Architecture::kX64, Architecture::kX86}),
                         [](const ::testing::TestParamInfo<ReadCase>& info) {
                           return std::string(ArchitectureName(info.param.writer)) + "WriterTo" +
                                  ArchitectureName(info.param.reader) + "Reader";
                         });

}  // namespace
}  // namespace kx::test
