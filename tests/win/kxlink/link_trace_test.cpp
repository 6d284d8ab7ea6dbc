// The trace covers kxlink.dll: a child run of this executable with
// KXAGENT_TRACE naming a file opens an agent, posts to itself, fails two
// calls and closes; the file holds a line for each.
#include <string>

#include "child_process.h"
#include "link_fixture.h"
#include "test_folder.h"

namespace kx::test {
namespace {

constexpr wchar_t kTraceVariable[] = L"KXAGENT_TRACE";
constexpr char kAgent[] = "kx_link_trace_agent";

std::string ReadWhole(const std::wstring& path) {
  std::string text;
  FILE* file = _wfopen(path.c_str(), L"rb");
  if (file == nullptr) {
    return text;
  }
  char chunk[4096];
  for (size_t read; (read = fread(chunk, 1, sizeof chunk, file)) > 0;) {
    text.append(chunk, read);
  }
  fclose(file);
  return text;
}

// What the child run does; disabled, so that only the child runs it.
TEST(LinkTraceChild, DISABLED_MakesTracedCalls) {
  LinkAgent agent;
  ASSERT_EQ(KX_LINK_OK, agent.Open(kAgent, "kx_link_trace_region"));
  OwnedLinkPacket post(5, "");
  ASSERT_EQ(KX_LINK_OK, KxLinkPost(agent.get(), kAgent, post.get()));
  agent.PumpUntil(1);
  EXPECT_EQ(KX_LINK_NO_SUCH_AGENT, KxLinkPost(agent.get(), "kx_nobody", post.get()));
  int32_t value = 0;
  EXPECT_EQ(KX_LINK_NOT_FOUND, KxLinkStoreGetInt32(agent.get(), "kx_absent", &value));
}

TEST(LinkTrace, OpensMessagesFailuresAndClosesAreTraced) {
  const std::wstring file = BesideTestExecutable(L"trace_kxlink.log");
  DeleteFileW(file.c_str());
  SetEnvironmentVariableW(kTraceVariable, file.c_str());
  ChildProcess child(L"link_tests",
                     L"--gtest_filter=LinkTraceChild.* --gtest_also_run_disabled_tests");
  SetEnvironmentVariableW(kTraceVariable, nullptr);
  ASSERT_TRUE(child.Started());
  EXPECT_EQ(0, child.Finish()) << child.Output();
  const std::string trace = ReadWhole(file);
  const std::string expected[] = {
      "connect name=kx_link_trace_agent result=0",
      "sent post command=5 bytes=0 to=kx_link_trace_agent",
      "received post command=5 bytes=0 from=kx_link_trace_agent",
      "failed KxLinkPost peer=kx_nobody reason: peer not registered",
      "failed KxLinkStoreGetInt32 reason: the key is not in the store (result 16)",
      "disconnect name=kx_link_trace_agent",
  };
  for (const std::string& line : expected) {
    EXPECT_NE(std::string::npos, trace.find(line)) << line << "\nin:\n" << trace;
  }
  DeleteFileW(file.c_str());
}

}  // namespace
}  // namespace kx::test
