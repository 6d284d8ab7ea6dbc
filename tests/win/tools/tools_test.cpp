// kxpeer and kxinspect end to end: real processes on a real region, watched
// by a test process that holds a channel of its own on the same region.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "messaging/post_send.h"
#include "region/agent_registry.h"
#include "region/shared_store.h"
#include "test_folder.h"
#include "tool_process.h"
#include "win32/agent_channel.h"
#include "win32/object_names.h"
#include "win32/scoped_handle.h"

namespace kx::test {
namespace {

// Widens char by char without a code page, so it is right for ASCII only. The callers pass agent
// names and region names made from test names, which are ASCII.
std::wstring Wide(const std::string& text) {
  return std::wstring(text.begin(), text.end());
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Gives "" for a file that cannot be opened, since the loop then never runs. Sharing write access
// lets the read succeed while another process still has the file open for writing.
std::string ReadText(const std::wstring& path) {
  const ScopedHandle file(CreateFileW(path.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                      nullptr));
  std::string text;
  char chunk[4096];
  DWORD read = 0;
  while (file && ReadFile(file.Get(), chunk, sizeof chunk, &read, nullptr) && read > 0) {
    text.append(chunk, read);
  }
  return text;
}

// Gives each test a region named after it and a channel of this process on that region. The
// channel keeps the region in being between the tool processes a test starts, and shows from
// outside which agents are registered. Listen starts a peer that stays up beside the test; Peer
// and Inspect run a tool to its end and give its exit code.
class ToolsTest : public ::testing::Test {
 protected:
  // The prefix takes 9 of the 63 units, so a test name counts up to its 54th character; two names
  // that agree that far would share a region.
  void SetUp() override {
    // kxpeer takes region names of at most 63 UTF-16 units.
    region_ =
        ("kx_tools_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()))
            .substr(0, 63);
    // If this fails, the assertion below ends SetUp and gtest skips the test body, so the bodies
    // use observer_ without checking it.
    observer_ = AgentChannel::Open(Wide(region_).c_str(), "kx_tools_observer", nullptr);
    ASSERT_TRUE(observer_->IsOpen());
  }

  // A kxpeer listening under `agent` on this test's region, ready once it
  // has said so.
  std::unique_ptr<ChildProcess> Listen(const std::string& agent, const std::wstring& extra) {
    // The timeout makes a peer end by itself if its test stops early. `extra` goes last, so a test
    // can add a count, a reply rule or a post.
    auto peer =
        std::make_unique<ChildProcess>(L"kxpeer", L"--as " + Wide(agent) + L" --region " +
                                                      Wide(region_) + L" --timeout 30 " + extra);
    // EXPECT and not ASSERT, because gtest's fatal assertions work only in functions that return
    // void. Waiting for the line below means that a sender started next finds the agent
    // registered.
    EXPECT_TRUE(peer->Started()) << "error " << peer->StartError();
    EXPECT_NE(peer->ReadLineContaining(" listening as "), "<eof>") << peer->Output();
    return peer;
  }
  // A tool that could not start gives -1, which matches none of the codes the tests expect, and
  // leaves the reason in `output`.
  int Peer(const std::wstring& arguments, std::string& output) {
    return RunTool(L"kxpeer", L"--region " + Wide(region_) + L" " + arguments, output);
  }
  int Inspect(const std::wstring& arguments, std::string& output) {
    return RunTool(L"kxinspect", L"--region " + Wide(region_) + L" " + arguments, output);
  }
  // Takes the full registered name, such as kx_im_name_, not the short "im" of the command line.
  // The lock is needed because other processes change the registry while it is searched; node 0
  // means that no such agent was found.
  bool Registered(const char* name) {
    LockGuard guard(observer_->Lock());
    return FindAgentNode(observer_->Region(), name) != 0;
  }

  std::string region_;
  std::unique_ptr<AgentChannel> observer_;
};

TEST_F(ToolsTest, APostIsPrintedWithItsSenderCommandAndValues) {
  // With a count of 1 the listener ends after the first packet, so the exit code 0 from Finish
  // below also shows that the post arrived.
  auto im = Listen("im", L"--count 1");
  std::string out;
  EXPECT_EQ(
      Peer(L"--as game:poster --post im 3 i32:5 \"str:two words\" wstr:\u00e9 i64:-2 empty", out),
      0)
      << out;
  EXPECT_EQ(im->Finish(), 0);
  // The short names are expanded on both sides: "im" listens as kx_im_name_ and "game:poster"
  // posts as kx_vngame_poster_name_.
  EXPECT_TRUE(Contains(im->Output(), " post from kx_vngame_poster_name_ (node ")) << im->Output();
  // The wide e-acute goes in as one UTF-16 unit and is printed as its two UTF-8 bytes, C3 A9. The
  // shell-style quotes around str:two words are gone by then; the quotes seen here are the
  // printer's own.
  EXPECT_TRUE(
      Contains(im->Output(), "command 3: i32:5 str:\"two words\" wstr:\xC3\xA9 i64:-2 empty"))
      << im->Output();
  EXPECT_FALSE(Registered("kx_im_name_"));
  EXPECT_FALSE(Registered("kx_vngame_poster_name_"));
}

TEST_F(ToolsTest, RequestsAreAnsweredByTheReplyRule) {
  struct Case {
    const wchar_t* rule;
    const char* reply;
  };
  // One request, command 9 with i32:1 and str:hi, meets three rules. The last rule has two layers
  // of escaping: after the C++ literal the command line holds "7 i32:5 str:\"a b\"", and argument
  // parsing turns that into 7 i32:5 str:"a b". Each expected reply ends in a line break, so a
  // surplus value would fail the match.
  const Case cases[] = {
      {L"empty", "reply from kx_vnlauncher_name_ command 0xDEADBEEF\r\n"},
      {L"echo", "reply from kx_vnlauncher_name_ command 9: i32:1 str:hi\r\n"},
      {L"\"7 i32:5 str:\\\"a b\\\"\"",
       "reply from kx_vnlauncher_name_ command 7: i32:5 str:\"a b\"\r\n"},
  };
  for (const Case& c : cases) {
    // Each case needs a listener of its own under the same name, so the previous one must have
    // ended first; its count of 1 and the Finish at the end of the loop see to that.
    auto launcher = Listen("launcher", std::wstring(L"--count=1 --reply=") + c.rule);
    std::string out;
    EXPECT_EQ(Peer(L"--send launcher 9 i32:1 str:hi", out), 0) << out;
    EXPECT_TRUE(Contains(out, c.reply)) << out;
    EXPECT_EQ(launcher->Finish(), 0);
    // The sender gave no --as, so it appears under a name that starts with kxpeer_.
    EXPECT_TRUE(Contains(launcher->Output(), " request from kxpeer_")) << launcher->Output();
  }
}

// With --listen, kxpeer posts as the agent it goes on listening as.
TEST_F(ToolsTest, WithListenItPostsAsTheAgentItListensAs) {
  // Started before im, so that the addressee of im's post is already registered.
  auto launcher = Listen("launcher", L"--count 1");
  auto im = Listen("im", L"--count 1 --reply \"7 i32:1\" --listen --post launcher 5 str:hi");
  EXPECT_NE(im->ReadLineContaining("posted to kx_vnlauncher_name_ command 5: str:hi"), "<eof>")
      << im->Output();
  // Read as it comes, not at the launcher's end: under Wine its output can
  // end long after it stops, and im listens for 30 seconds only.
  EXPECT_NE(launcher->ReadLineContaining(" post from kx_im_name_ (node "), "<eof>")
      << launcher->Output();
  std::string out;
  // So far im has only sent. This request is the first packet it receives, which fulfils its count
  // of 1 and lets it end.
  EXPECT_EQ(Peer(L"--send im 9", out), 0) << out;
  EXPECT_TRUE(Contains(out, "reply from kx_im_name_ command 7: i32:1\r\n")) << out;
  EXPECT_EQ(im->Finish(), 0);
  EXPECT_TRUE(Contains(im->Output(), "command 9 => reply command 7: i32:1\r\n")) << im->Output();
  EXPECT_FALSE(Registered("kx_im_name_"));
  EXPECT_EQ(launcher->Finish(), 0);
}

// A sender can put any bytes in the region: kxpeer prints what decodes, and
// echoes the request as it came.
TEST_F(ToolsTest, ADamagedRequestPrintsAsFarAsItDecodesAndIsEchoedByteForByte) {
  auto launcher = Listen("launcher", L"--count 1 --reply echo");
  // The integer takes 5 bytes, a tag and four of value, at offsets 0 to 4. The two stray bytes
  // therefore start at offset 5, the offset that the expected output names.
  Packet request;
  request.command = 12;
  request.WriteInt32(5);
  // A narrow text's tag and the first byte of its length, and no more.
  request.bytes += std::string("\x01\xff", 2);
  Packet reply;
  // Sent from this process through the observer's channel, so that the test decides the payload
  // byte by byte.
  EXPECT_EQ(RequestToAgent(*observer_, "kx_vnlauncher_name_", request, reply),
            RequestEnd::kReplied);
  EXPECT_EQ(reply.command, 12);
  EXPECT_EQ(reply.bytes, request.bytes);
  EXPECT_EQ(launcher->Finish(), 0);
  EXPECT_TRUE(Contains(launcher->Output(),
                       " request from kx_tools_observer (node " +
                           std::to_string(observer_->SelfNode()) +
                           ") command 12: i32:5 <undecodable 2 bytes at offset 5> => reply "
                           "command 12: i32:5 <undecodable 2 bytes at offset 5>\r\n"))
      << launcher->Output();
}

TEST_F(ToolsTest, CtrlCUnregistersTheAgentBeforeTheProcessEnds) {
  // A console of its own keeps the later Ctrl+C away from the console the tests run in. Listen
  // passes no creation flags, so the process is started directly here.
  ChildProcess im(L"kxpeer", L"--as im --region " + Wide(region_) + L" --timeout 30",
                  CREATE_NEW_CONSOLE);
  ASSERT_TRUE(im.Started()) << "error " << im.StartError();
  ASSERT_NE(im.ReadLineContaining(" listening as "), "<eof>") << im.Output();
  ASSERT_TRUE(Registered("kx_im_name_"));
  // A console control event reaches the processes of one console: join
  // kxpeer's, and ignore the event here.
  FreeConsole();
  // A process can be attached to one console at a time, so this works only after the FreeConsole
  // above.
  ASSERT_TRUE(AttachConsole(im.ProcessId())) << GetLastError();
  // Must come before the event is raised: group 0 addresses every process on the console, and this
  // process is now one of them.
  SetConsoleCtrlHandler(nullptr, TRUE);
  ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) << GetLastError();
  FreeConsole();
  EXPECT_EQ(im.Finish(), 0) << im.Output();
  EXPECT_TRUE(Contains(im.Output(), "kx_im_name_ unregistered")) << im.Output();
  EXPECT_FALSE(Registered("kx_im_name_"));
}

TEST_F(ToolsTest, ASecondStartUnderALiveNameFailsAndWakesTheFirst) {
  auto im = Listen("im", L"--count 1");
  std::string out;
  EXPECT_EQ(Peer(L"--as im", out), 1);
  EXPECT_TRUE(Contains(out, "kx_im_name_ is held by a running agent")) << out;
  // Nobody sent a packet, yet the first agent ends with 0 and not with the timeout's 1, so the
  // wake counts towards --count.
  EXPECT_EQ(im->Finish(), 0);
  // A wake carries one empty wide text.
  EXPECT_TRUE(Contains(im->Output(), " wake: wstr:\"\"\r\n")) << im->Output();
}

// kxpeer's connections stand in the trace beside the games' own.
TEST_F(ToolsTest, WithTheTraceOnKxpeerTracesItsConnectsAndDisconnects) {
  const std::wstring file = BesideTestExecutable(L"tools_trace.log");
  // A file left by an earlier run could satisfy the checks below.
  DeleteFileW(file.c_str());
  // Child processes inherit the environment as it stands when they are created, so this has to
  // precede the starts, and the reset below keeps the trace out of later tests.
  SetEnvironmentVariableW(L"KXAGENT_TRACE", file.c_str());
  std::string out;
  EXPECT_EQ(Peer(L"--as im --timeout 0.2", out), 0) << out;
  auto holder = Listen("launcher", L"--count 1");
  // Fails on purpose, as the holder has the name; this gives the trace its refused connect.
  EXPECT_EQ(Peer(L"--as launcher", out), 1) << out;
  // The holder writes its disconnect as it ends, so the trace is read only after that.
  EXPECT_EQ(holder->Finish(), 0) << holder->Output();
  SetEnvironmentVariableW(L"KXAGENT_TRACE", nullptr);
  const std::string trace = ReadText(file);
  DeleteFileW(file.c_str());
  // The refused connect is traced as agent=- with result=1 and names the holder. The space after
  // the process id makes the match take the whole number: 12 would not pass for 123.
  const std::vector<std::string> lines = {
      std::string(" agent=kx_im_name_ connect name=kx_im_name_ result=0\r\n"),
      std::string(" agent=kx_im_name_ disconnect name=kx_im_name_\r\n"),
      " agent=- connect name=kx_vnlauncher_name_ result=1 held-by: pid " +
          std::to_string(holder->ProcessId()) + " ",
      " agent=kx_vnlauncher_name_ disconnect name=kx_vnlauncher_name_\r\n"};
  for (const std::string& line : lines) {
    EXPECT_TRUE(Contains(trace, line)) << line << " in:\n" << trace;
  }
}

TEST_F(ToolsTest, EachOutcomeHasItsExitCode) {
  struct Case {
    const wchar_t* arguments;
    int code;
    const char* said;
  };
  // A bad command line gives 2, and a run that could not do its work gives 1. The same short
  // timeout gives 1 when a count was left unmet and 0 when no count was asked for. 0x1FFFFFFFF
  // needs 33 bits, one more than the range allows.
  const Case cases[] = {
      {L"--post im 5 --count 2", 2, "option --count applies only when listening, not with --post"},
      {L"--post im 3 i32:x", 2, "\"i32:x\": expected an i32 from -2147483648 to 2147483647"},
      {L"--post=im 0x1FFFFFFFF", 2, "expected -2147483648 to 2147483647, or 0x0 to 0xFFFFFFFF"},
      {L"--as im --reply \"7 wstr:\\\"open\"", 2, "wstr:\"open"},
      {L"--as", 2, "option --as needs a value"},
      {L"--as im --count=0", 2, "option --count: bad value \"0\": expected a whole number from 1"},
      {L"--post nobody 3", 1, "no agent named nobody"},
      {L"--as im --timeout 0.3 --count 1", 1, "timed out before 1 packets"},
      {L"--as im --timeout 0.3", 0, "stopped after 0 packets; kx_im_name_ unregistered"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    std::string out;
    EXPECT_EQ(Peer(c.arguments, out), c.code) << out;
    EXPECT_TRUE(Contains(out, c.said)) << out;
  }
  // These stand alone, without the test's --region.
  const Case alone[] = {
      {L"--help", 0, "--reply echo"},
      {L"--version extra", 2, "kxpeer: option --version stands alone"},
  };
  for (const Case& c : alone) {
    SCOPED_TRACE(c.said);
    std::string out;
    EXPECT_EQ(RunTool(L"kxpeer", c.arguments, out), c.code) << out;
    EXPECT_TRUE(Contains(out, c.said)) << out;
  }
}

TEST_F(ToolsTest, InspectShowsAgentsStoreAndFiguresAsTextAndJson) {
  {
    // The block gives the lock back before the tools start; they need it to register and to copy
    // the region.
    LockGuard guard(observer_->Lock());
    ASSERT_TRUE(StoreSet(observer_->Region(), "answer", CellValue::Int32(42)));
  }
  auto launcher = Listen("launcher", L"");
  std::string json;
  EXPECT_EQ(Inspect(L"--json", json), 0) << json;
  // rfind from position 0 can match only at the start, so this tests a prefix. The size is 8 *
  // 1024 * 1024 bytes.
  EXPECT_EQ(json.rfind("{\"running\":true,\"mappedSize\":8388608,", 0), 0u) << json;
  EXPECT_TRUE(Contains(json, "{\"name\":\"kx_vnlauncher_name_\",\"node\":")) << json;
  EXPECT_TRUE(Contains(json, "\"alive\":true,\"postQueue\":{\"depth\":0")) << json;
  EXPECT_TRUE(Contains(json, "{\"name\":\"kx_tools_observer\"")) << json;
  EXPECT_TRUE(Contains(json, "\"key\":\"answer\"")) << json;
  EXPECT_TRUE(Contains(json, "\"kind\":\"i32\",\"value\":42")) << json;
  EXPECT_TRUE(Contains(json, "\"check\":{\"ok\":true,\"violation\":null}")) << json;
  EXPECT_TRUE(Contains(json, "\"notes\":[]")) << json;
  std::string text;
  EXPECT_EQ(Inspect(L"", text), 0) << text;
  // The two are the launcher and the observer; kxinspect does not show up as an agent itself.
  EXPECT_TRUE(Contains(text, "Agents (2):")) << text;
  EXPECT_TRUE(Contains(text, "answer = i32:42")) << text;
  EXPECT_TRUE(Contains(text, "Check: ok")) << text;
}

TEST_F(ToolsTest, InspectWatchGivesOneJsonDocumentPerFrameWithTheOwnersProcessIds) {
  auto launcher = Listen("launcher", L"");
  std::string out;
  EXPECT_EQ(Inspect(L"--watch 0.05 --frames 3 --json", out), 0) << out;
  std::vector<std::string> frames;
  // Splits at each line feed and leaves the carriage return on the frame, which is why the frames
  // below are expected to end in "}\r". Text after the last line feed would be dropped.
  for (size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
    frames.push_back(out.substr(start, end - start));
  }
  ASSERT_EQ(3u, frames.size()) << out;
  // The comma closes the number, so that process id 12 does not match 123.
  const std::string launcherPid = "\"pid\":" + std::to_string(launcher->ProcessId()) + ",";
  const std::string ownPid = "\"pid\":" + std::to_string(GetCurrentProcessId()) + ",";
  for (size_t i = 0; i < frames.size(); ++i) {
    const std::string& frame = frames[i];
    EXPECT_EQ(0u, frame.find("{")) << frame;
    // Frames count from 1: the one at index 0 ends with "frame":1.
    EXPECT_TRUE(frame.ends_with(",\"frame\":" + std::to_string(i + 1) + "}\r")) << frame;
    EXPECT_TRUE(Contains(frame, launcherPid + "\"image\":\"")) << frame;
    EXPECT_TRUE(Contains(frame, "kxpeer.exe\"")) << frame;
    // The observer's channel has no window, so no process is named for it.
    EXPECT_TRUE(Contains(frame, "\"pid\":0,\"image\":\"\"")) << frame;
    EXPECT_FALSE(Contains(frame, ownPid)) << frame;
    EXPECT_TRUE(Contains(frame, "\"usedBytesDelta\":")) << frame;
  }
}

TEST_F(ToolsTest, InspectTellsAKilledAgentFromALiveOne) {
  auto im = Listen("im", L"");
  // A killed process gets no chance to unregister, so its entry stays behind for kxinspect to
  // judge. The launcher registers after the kill, and the dead entry must still be listed then.
  im->Kill();
  auto launcher = Listen("launcher", L"");
  std::string text;
  EXPECT_EQ(Inspect(L"", text), 0) << text;
  const size_t dead = text.find("kx_im_name_");
  const size_t alive = text.find("kx_vnlauncher_name_");
  ASSERT_NE(dead, std::string::npos) << text;
  ASSERT_NE(alive, std::string::npos) << text;
  // Cut from the name to the end of its line, so that the state in the other agent's row cannot
  // satisfy the check.
  EXPECT_TRUE(Contains(text.substr(dead, text.find('\n', dead) - dead), "  dead  ")) << text;
  EXPECT_TRUE(Contains(text.substr(alive, text.find('\n', alive) - alive), "  alive  ")) << text;
}

TEST_F(ToolsTest, InspectGivesTheMutexBackInsteadOfAbandoningIt) {
  std::string text;
  EXPECT_EQ(Inspect(L"", text), 0) << text;
  const ScopedHandle mutex(
      OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE,
                 FormatObjectName(Wide(region_).c_str(), kMutexSuffix).c_str()));
  ASSERT_TRUE(mutex);
  // If kxinspect had ended while owning the mutex, this wait would return WAIT_ABANDONED. The
  // observer keeps the mutex object in being, so that state would still be there to see.
  EXPECT_EQ(WaitForSingleObject(mutex.Get(), 0), WAIT_OBJECT_0);
  ReleaseMutex(mutex.Get());
}

TEST_F(ToolsTest, InspectCopiesWithoutTheMutexWhenItIsNotFreeInTime) {
  const std::wstring mutexName = FormatObjectName(Wide(region_).c_str(), kMutexSuffix);
  const ScopedHandle mutex(OpenMutexW(SYNCHRONIZE, FALSE, mutexName.c_str()));
  ASSERT_TRUE(mutex);
  // Held by another thread, so that the copy cannot be taken under it.
  const ScopedHandle release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  struct Hold {
    HANDLE mutex;
    HANDLE release;
  } hold{mutex.Get(), release.Get()};
  // Windows mutexes belong to a thread, so the thread that takes this one also has to release it.
  // It holds on until the event is set.
  const ScopedHandle holder(CreateThread(
      nullptr, 0,
      [](void* p) WINAPI -> DWORD {
        auto* h = static_cast<Hold*>(p);
        WaitForSingleObject(h->mutex, INFINITE);
        WaitForSingleObject(h->release, INFINITE);
        ReleaseMutex(h->mutex);
        return 0;
      },
      &hold, 0, nullptr));
  // Waits for the thread to own the mutex. While this thread can still take it, the other has not
  // got it yet, so it is handed back and tried again; the first timeout shows that it is held.
  while (WaitForSingleObject(mutex.Get(), 0) == WAIT_OBJECT_0) {
    ReleaseMutex(mutex.Get());
    Sleep(1);
  }
  std::string text;
  // The wait of 0.2 seconds comes back as 200 ms in the note. Missing the mutex is no failure: the
  // code stays 0 and the agents are still listed.
  EXPECT_EQ(Inspect(L"--wait 0.2", text), 0) << text;
  EXPECT_TRUE(Contains(text, "not free within 200 ms; copied without it")) << text;
  EXPECT_TRUE(Contains(text, "kx_tools_observer")) << text;
  SetEvent(release.Get());
  // The thread reads `hold` from this stack frame, so it must have ended before the test returns.
  // The checks above are EXPECTs, which do not return early past this point.
  WaitForSingleObject(holder.Get(), INFINITE);
}

TEST_F(ToolsTest, InspectOfARegionThatDoesNotExistSaysNoAgentRuns) {
  std::string text;
  // Called without the Inspect helper, which would name the fixture's own region, and that one
  // exists. An absent region is an answer and not an error, hence the code 0.
  EXPECT_EQ(RunTool(L"kxinspect", L"--region kx_tools_nothing_here", text), 0);
  EXPECT_TRUE(Contains(text, "no agent is running")) << text;
  std::string json;
  EXPECT_EQ(RunTool(L"kxinspect", L"--json --region=kx_tools_nothing_here", json), 0);
  EXPECT_EQ(json, "{\"running\":false}\r\n");
  std::string bad;
  EXPECT_EQ(RunTool(L"kxinspect", L"--wait=never", bad), 2);
  EXPECT_TRUE(Contains(
      bad, "kxinspect: option --wait: bad value \"never\": expected seconds from 0 to 3600"))
      << bad;
}

}  // namespace
}  // namespace kx::test
