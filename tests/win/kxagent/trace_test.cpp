// The trace of games that cannot be rebuilt: agent_game processes started
// with KXAGENT_TRACE set write the lines that these tests read back.
#include <functional>

#include "agent_test_support.h"
#include "debug_output_listener.h"
#include "region/agent_registry.h"
#include "region/region_view.h"
#include "region_filler.h"
#include "test_folder.h"
#include "trace_file.h"
#include "win32/scoped_handle.h"

namespace kx::test {
namespace {

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Every test writes its own file beside the test executable.
class TraceTest : public AgentTest {
 protected:
  // The file is deleted before the test as well as after it, so that lines left by a run that was
  // cut short are not read back as this test's own.
  void SetUp() override {
    AgentTest::SetUp();
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    file_ = BesideTestExecutable(L"trace_" + std::wstring(test.begin(), test.end()) + L".log");
    DeleteFileW(file_.c_str());
  }
  void TearDown() override {
    DeleteFileW(file_.c_str());
    AgentTest::TearDown();
  }

  // The setting is in scope only while the game starts. A test can therefore mix traced games with
  // untraced ones from a plain StartGame, and the games traced in one test share file_.
  std::unique_ptr<HelperProcess> TracedGame() {
    TraceSetting setting(file_.c_str());
    return StartGame();
  }
  std::vector<std::string> Lines() { return SplitLines(ReadFileText(file_)); }
  // The first line holding every part, or "" (and a failure naming the
  // parts and showing the trace).
  std::string LineWith(std::initializer_list<std::string> parts) {
    const std::vector<std::string> lines = Lines();
    for (const std::string& line : lines) {
      bool all = true;
      // The parts are looked for independently, so neither their order nor their distance in the
      // line matters. Where neighbours matter, the caller passes them as one part, and closing
      // spaces keep a number from matching the start of a longer one.
      for (const std::string& part : parts) {
        all = all && Contains(line, part);
      }
      if (all) {
        return line;
      }
    }
    std::string wanted;
    for (const std::string& part : parts) {
      wanted += "[" + part + "] ";
    }
    // This failure does not end the test, and the caller goes on with an empty string. A caller
    // that only needs the line to exist can therefore ignore the return value.
    ADD_FAILURE() << "no trace line with " << wanted << "in:\n" << ReadFileText(file_);
    return "";
  }

  std::wstring file_;
};

// Wipes the magic that opens an agent's record, as a damaged process would;
// the record, or 0 when the agent has none valid.
RegionOffset WipeMagic(const std::string& agent) {
  // Written inside the callback and read after it. It stays 0 when no valid record is found, and
  // then the region is left unchanged.
  RegionOffset record = 0;
  RegionProbe(true).Change([&](RegionView& region) {
    record = ResolveAgentRecord(region, FindAgentNode(region, agent.c_str()));
    // The magic opens the record.
    if (record != 0) {
      region.SetU64(record, 0);
    }
  });
  return record;
}

// Takes the offset that WipeMagic returned. The caller must rule out 0 first, since 0 stands for
// "no record" there but would be written to here like any other offset.
void RestoreMagic(RegionOffset record) {
  RegionProbe(true).Change([record](RegionView& region) { region.SetU64(record, kAgentMagic); });
}

// A payload whose text must never reach the trace, in any spelling.
const std::string kSecret = "secret payload text";

// Each case gets a new traced game and an empty file. Its arrange step brings about one cause of
// failure and returns the reason text, and the loop then expects that reason from both the post
// and the request.
TEST_F(TraceTest, EachFailedPostSaysWhy) {
  struct Case {
    const char* name;
    // Prepares the desktop and the game; returns the reason expected.
    std::function<std::string(HelperProcess& game, std::unique_ptr<HelperProcess>& im,
                              RegionOffset& wiped)>
        arrange;
  };
  const std::string payload = Hex(std::string(100, 'p'));
  const Case cases[] = {
      {"unconnected",
       [](HelperProcess&, auto&, auto&) { return std::string("reason: not connected"); }},
      {"no peers",
       [](HelperProcess& game, auto&, auto&) {
         // The connect has to succeed, or the post would fail for the reason of the case above,
         // "not connected", before the missing peer mattered.
         EXPECT_EQ("connect result=0", game.Ask("connect " + Hex("lonely")));
         return std::string("reason: peer not registered");
       }},
      {"killed peer",
       [](HelperProcess& game, auto& im, auto&) {
         im = StartStandIn(kIm);
         EXPECT_EQ("connect result=0", game.Ask("connect " + Hex("bereft")));
         im->Kill();
         return std::string("reason: peer window gone (window 0x");
       }},
      {"damaged record",
       [](HelperProcess& game, auto& im, RegionOffset& wiped) {
         im = StartStandIn(kIm);
         // Only the record's magic is wiped. The agent's node can still be found by name, which is
         // why the reason can give the node's offset, read back from the region below.
         wiped = WipeMagic(kIm);
         EXPECT_NE(0, wiped);
         EXPECT_EQ("connect result=0", game.Ask("connect " + Hex("wary")));
         return "reason: record refused by the region checks (node at offset " +
                std::to_string(RegionProbe().AgentNode(kIm)) + ")";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one file name, and LineWith returns the first match. Lines of an earlier
    // case could otherwise satisfy this one.
    DeleteFileW(file_.c_str());
    auto game = TracedGame();
    ASSERT_TRUE(game);
    std::unique_ptr<HelperProcess> im;
    RegionOffset wiped = 0;
    const std::string reason = c.arrange(*game, im, wiped);
    EXPECT_EQ("value=0", game->Ask("post-im 5 " + payload));
    EXPECT_EQ("value=0", game->Ask("send-im 6 " + payload));
    // A game may ask every frame: a false answer is not a failure.
    for (int frame = 0; frame < 3; ++frame) {
      EXPECT_EQ("value=0", game->Ask("alive-im"));
    }
    LineWith({" failed AgentPostToIm peer=kx_im_name_ ", reason});
    LineWith({" failed AgentSendToIm peer=kx_im_name_ ", reason});
    EXPECT_FALSE(Contains(ReadFileText(file_), "AgentIsImAlive")) << ReadFileText(file_);
    if (wiped != 0) {
      RestoreMagic(wiped);
    }
  }
}

TEST_F(TraceTest, APostIntoAFullRegionSaysHowMuchItAsked) {
  auto im = StartStandIn(kIm);
  auto game = TracedGame();
  ASSERT_TRUE(im && game);
  ASSERT_EQ("connect result=0", game->Ask("connect " + Hex("crowded")));
  // Filled only after the connect has succeeded, so that the post is the call that meets the full
  // region.
  RegionFiller full;
  ASSERT_TRUE(full.Filled());
  const std::string text(100, 'p');
  EXPECT_EQ("value=0", game->Ask("post-im 5 " + Hex(text)));
  // The node's 24 bytes of head and command, then the packet's bytes.
  PacketHandle posted;
  // Writing the same text into a packet of the test's own gives the body size as the library
  // encodes it, so the expected number follows the encoding instead of repeating it as a constant.
  Kx().PacketWriteString(posted.get(), text.c_str());
  LineWith({" failed AgentPostToIm peer=kx_im_name_ reason: region full (asked " +
            std::to_string(24 + posted.body().bytes.size()) + " bytes)"});
}

TEST_F(TraceTest, ConnectsTellTheResultAndWhoHoldsTheName) {
  auto holder = TracedGame();
  auto second = TracedGame();
  ASSERT_TRUE(holder && second);
  ASSERT_EQ("connect result=0", holder->Ask("connect " + Hex("held")));
  ASSERT_EQ("connect result=1", second->Ask("connect " + Hex("held")));
  // The refused connect has left a wake for the holder, which takes it only when it pumps. This
  // must come before the disconnect, or the "received wake" line would be missing.
  ASSERT_EQ("ok", holder->Ask("pump"));
  ASSERT_EQ("ok", holder->Ask("disconnect"));
  const std::string name = GameName("held");
  // The spaces on both sides make the match exact: " pid=12 " is not found in a line with pid=123.
  const std::string holderPid = " pid=" + std::to_string(holder->ProcessId()) + " ";
  const std::string secondPid = " pid=" + std::to_string(second->ProcessId()) + " ";
  LineWith({holderPid, "agent=" + name + " connect name=" + name + " result=0"});
  // The second game never got a name, so its own lines show "agent=-", and for the same reason the
  // holder sees the wake come "from=-".
  const std::string held =
      LineWith({secondPid, "agent=- connect name=" + name + " result=1 held-by: pid " +
                               std::to_string(holder->ProcessId()) + " "});
  EXPECT_TRUE(Contains(held, "agent_game.exe")) << held;
  LineWith({secondPid, " sent wake command=0 bytes=7 to=" + name});
  LineWith({holderPid, " received wake command=0 bytes=7 from=-"});
  LineWith({holderPid, "agent=" + name + " disconnect name=" + name});
}

TEST_F(TraceTest, MessagesBothWaysAreTracedWithoutTheirPayload) {
  auto im = StartStandIn(kIm, L"--reply \"77 i32:1\"");
  auto game = TracedGame();
  ASSERT_TRUE(im && game);
  const std::string name = GameName("talker");
  ASSERT_EQ("connect result=0", game->Ask("connect " + Hex("talker")));
  ASSERT_EQ("value=1", game->Ask("post-im 7 " + Hex(kSecret)));
  ASSERT_EQ("value=1", game->Ask("send-im 8 " + Hex(kSecret)));
  // The hex stands for the 19 characters of kSecret, so the game's line for this post must say
  // bytes=19. The game dispatches it only at the pump below.
  im->WriteLine("post " + name + " 9 " + Hex(kSecret));
  ASSERT_EQ("1", Field(im->ReadLineStartingWith("posted"), "count"));
  ASSERT_EQ("ok", game->Ask("pump"));
  PacketHandle sent;
  Kx().PacketWriteString(sent.get(), kSecret.c_str());
  const std::string bytes = " bytes=" + std::to_string(sent.body().bytes.size()) + " ";
  LineWith({" sent post command=7" + bytes + "to=kx_im_name_"});
  LineWith({" sent request command=8" + bytes + "to=kx_im_name_"});
  const std::string reply =
      LineWith({" received reply command=77 bytes=5 from=kx_im_name_ after="});
  EXPECT_TRUE(Contains(reply, "ms")) << reply;
  // The stand-in posts the text's bytes as they are.
  LineWith(
      {" received post command=9 bytes=" + std::to_string(kSecret.size()) + " from=kx_im_name_"});

  const std::string trace = ReadFileText(file_);
  // The text as UTF-16 would lie in the file: each ASCII character followed by a zero byte, so
  // "se" becomes 's', 0, 'e', 0.
  std::string wide;
  for (char c : kSecret) {
    wide += c;
    wide += '\0';
  }
  // The last spelling is just the first word, which also catches a trace that shows a shortened
  // payload.
  for (const std::string& spelling : {kSecret, Hex(kSecret), wide, std::string("secret")}) {
    EXPECT_FALSE(Contains(trace, spelling)) << trace;
  }
}

TEST_F(TraceTest, TakeoversAndPurgesCountTheNodesDropped) {
  auto im = StartStandIn(kIm);
  // Started without a trace, so that the file holds the lines of the second game alone and can be
  // compared as a whole.
  auto crashed = StartGame();
  ASSERT_TRUE(im && crashed);
  const std::string name = GameName("phoenix");
  ASSERT_EQ("connect result=0", crashed->Ask("connect " + Hex("phoenix")));
  // The game does not dispatch, so the posts wait in its queue.
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ("1", Field(im->Ask("post " + name + " 8 0201000000"), "count"));
  }
  // A killed game cannot disconnect, so its name and the three waiting posts stay in the region.
  // The next connect under that name takes it over and drops them, hence nodes=3.
  crashed->Kill();
  auto game = TracedGame();
  ASSERT_TRUE(game);
  ASSERT_EQ("connect result=0", game->Ask("connect " + Hex("phoenix")));
  // These posts are not pumped either, so the disconnect finds them still queued and reports
  // nodes=2, separately from the three before.
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ("1", Field(im->Ask("post " + name + " 8 0201000000"), "count"));
  }
  ASSERT_EQ("ok", game->Ask("disconnect"));
  const std::vector<std::string> lines = Lines();
  std::vector<std::string> events;
  for (const std::string& line : lines) {
    // Cuts off everything up to the agent field. The search for the next space starts one past the
    // space that opens " agent=", so " agent=- takeover name=x" leaves "takeover name=x".
    const size_t at = line.find(" agent=");
    events.push_back(line.substr(line.find(' ', at + 1) + 1));
  }
  const std::vector<std::string> expected = {
      "takeover name=" + name,
      "purge name=" + name + " nodes=3",
      "connect name=" + name + " result=0",
      "disconnect name=" + name,
      "purge name=" + name + " nodes=2",
  };
  // Comparing the whole list checks the order too, and that no further event was traced.
  EXPECT_EQ(expected, events) << ReadFileText(file_);
}

TEST_F(TraceTest, TwoProcessesShareOneFileLineByLine) {
  auto first = TracedGame();
  auto second = TracedGame();
  ASSERT_TRUE(first && second);
  constexpr int kPostsEach = 400;
  // Both games are told to start before either answer is awaited, so that their writes can
  // overlap.
  first->WriteLine("repeat-post-im " + std::to_string(kPostsEach));
  second->WriteLine("repeat-post-im " + std::to_string(kPostsEach));
  ASSERT_EQ("ok", first->ReadLine());
  ASSERT_EQ("ok", second->ReadLine());
  const std::vector<std::string> lines = Lines();
  // 400 posts from each of two games make 800 lines. A lost, split or merged line changes this
  // count or fails a check in the loop below.
  ASSERT_EQ(2u * kPostsEach, lines.size());
  int fromFirst = 0;
  const std::string firstPid = " pid=" + std::to_string(first->ProcessId()) + " ";
  const std::string secondPid = " pid=" + std::to_string(second->ProcessId()) + " ";
  for (const std::string& line : lines) {
    const bool isFirst = Contains(line, firstPid);
    // On two bools != is an exclusive or: the line must carry one game's pid and not the other's.
    // The next check then refuses a second pid field, as two lines run together would have.
    ASSERT_TRUE(isFirst != Contains(line, secondPid)) << line;
    ASSERT_EQ(line.find(" pid="), line.rfind(" pid=")) << line;
    ASSERT_EQ(0u, line.find("20")) << line;
    ASSERT_TRUE(line.ends_with(" failed AgentPostToIm peer=kx_im_name_ reason: not connected"))
        << line;
    fromFirst += isFirst ? 1 : 0;
  }
  // Each of the 800 lines belongs to exactly one game, so 400 from the first leave 400 for the
  // second.
  EXPECT_EQ(kPostsEach, fromFirst);
}

TEST_F(TraceTest, UnsetOrEmptyTracesNothingAndDebugGoesToDebugOutput) {
  DebugOutputListener listener;
  ASSERT_TRUE(listener.Listening());
  const std::wstring folder = BesideTestExecutable(L"trace_untraced");
  CreateDirectoryW(folder.c_str(), nullptr);
  struct Case {
    const wchar_t* setting;
    bool toDebugOutput;
  };
  const Case cases[] = {{nullptr, false}, {L"", false}, {L"debug", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting == nullptr ? "unset" : c.toDebugOutput ? "debug" : "empty");
    wchar_t previousFolder[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, previousFolder);
    std::unique_ptr<HelperProcess> game;
    {
      // A file made from the setting would land in the game's folder.
      SetCurrentDirectoryW(folder.c_str());
      // A null setting stands for the variable being unset, as opposed to set but empty. Both must
      // trace nothing.
      TraceSetting setting(c.setting);
      game = StartGame();
      SetCurrentDirectoryW(previousFolder);
    }
    ASSERT_TRUE(game);
    EXPECT_EQ("value=0", game->Ask("post-im 5"));
    EXPECT_EQ("connect result=0", game->Ask("connect " + Hex("quiet")));
    EXPECT_EQ("ok", game->Ask("disconnect"));
    const DWORD pid = game->ProcessId();
    // The game has to be gone before the checks: its output is then complete, and Windows does not
    // remove a folder that is a running process's current directory. The pid is saved first
    // because it is read through this object.
    game.reset();
    const std::vector<std::string> texts = listener.TextsFrom(pid);
    if (c.toDebugOutput) {
      // One text each for the failed post, the connect and the disconnect.
      ASSERT_EQ(3u, texts.size());
      EXPECT_TRUE(
          Contains(texts[0], " failed AgentPostToIm peer=kx_im_name_ reason: not connected\r\n"))
          << texts[0];
      EXPECT_TRUE(Contains(texts[1], " connect name=kx_vngame_quiet_name_ result=0")) << texts[1];
    } else {
      // The message after << is evaluated only when the check fails, so front() is not called on
      // an empty list.
      EXPECT_TRUE(texts.empty()) << texts.front();
    }
    // RemoveDirectoryW succeeds only on an empty folder, which makes it the check that no file was
    // written. The folder is then made again for the next case.
    EXPECT_TRUE(RemoveDirectoryW(folder.c_str())) << "the untraced game left a file behind";
    CreateDirectoryW(folder.c_str(), nullptr);
  }
  RemoveDirectoryW(folder.c_str());
}

// A game whose trace cannot be written says so once, where a developer who
// asked for the trace can still look, and runs on untraced.
TEST_F(TraceTest, AFileThatCannotBeOpenedIsReportedOnceToTheDebugOutput) {
  DebugOutputListener listener;
  ASSERT_TRUE(listener.Listening());
  // The folder itself is missing, not just the file, so Windows reports error 3 (path not found)
  // instead of error 2 (file not found).
  const std::wstring unreachable = BesideTestExecutable(L"trace_no_such_folder\\trace.log");
  std::unique_ptr<HelperProcess> game;
  {
    TraceSetting setting(unreachable.c_str());
    game = StartGame();
  }
  ASSERT_TRUE(game);
  EXPECT_EQ("value=0", game->Ask("post-im 5"));
  EXPECT_EQ("connect result=0", game->Ask("connect " + Hex("untraced")));
  EXPECT_EQ("value=0", game->Ask("post-im 5"));
  EXPECT_EQ("ok", game->Ask("disconnect"));
  const DWORD pid = game->ProcessId();
  game.reset();
  const std::vector<std::string> texts = listener.TextsFrom(pid);
  // Two failed posts, a connect and a disconnect would each have given a line. The single text
  // shows that the report is not repeated and that the trace does not move to the debug output.
  ASSERT_EQ(1u, texts.size());
  const std::string path(unreachable.begin(), unreachable.end());
  EXPECT_TRUE(Contains(texts[0], "kxagent: the trace file named by KXAGENT_TRACE, \"" + path +
                                     "\", could not be opened (error 3); this process traces "
                                     "nothing\r\n"))
      << texts[0];
}

}  // namespace
}  // namespace kx::test
