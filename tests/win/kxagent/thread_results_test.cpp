// The text results of the exports from several threads at once: each thread
// reads its own packet and its own keys, and every text it holds must stay
// its own while the other threads call the same exports.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "agent_test_support.h"

namespace kx::test {
namespace {

constexpr int kThreads = 4;
constexpr int kRounds = 5000;

// Where every thread waits until all have arrived. Not std::latch: the
// waits of the MinGW GCC 12 runtime can miss the last arrival, and then every
// thread sleeps for ever.
class Rendezvous {
 public:
  explicit Rendezvous(int threads) : missing_(threads) {}

  void ArriveAndWait() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (--missing_ == 0) {
      allArrived_.notify_all();
      return;
    }
    allArrived_.wait(lock, [this] { return missing_ == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable allArrived_;
  int missing_;
};

// What one thread reads: texts of a length of their own, so that the
// threads' strings differ in their allocations as well as in their bytes.
struct ThreadTexts {
  std::string packetNarrow;
  std::string packetWide;
  std::string narrowKey;
  std::string storeNarrow;
  std::string wideKey;
  std::string storeWide;
};

ThreadTexts TextsOf(int thread) {
  const std::string mark = "thread " + std::to_string(thread) + " ";
  const auto filler = [&](char c) { return std::string(static_cast<size_t>(20 + 13 * thread), c); };
  return {mark + "packet narrow " + filler('n'),           mark + "packet wide " + filler('w'),
          "threads." + std::to_string(thread) + ".narrow", mark + "store narrow " + filler('s'),
          "threads." + std::to_string(thread) + ".wide",   mark + "store wide " + filler('v')};
}

// One text-returning export, called as thread `t` calls it, with the text
// that thread must see. The path lookups read a file and the registry on
// every call, so they run only every `period` rounds.
struct TextExport {
  int ordinal;
  std::function<const char*(::Packet*, const ThreadTexts&)> call;
  std::function<std::string(const ThreadTexts&)> expected;
  int period = 1;
};

constexpr int kPathPeriod = 16;

// The texts that do not depend on the thread: the paths and the name.
struct CommonTexts {
  std::string paths[4];
  std::string name;
};

std::vector<TextExport> TextExports(const CommonTexts& common) {
  const Ordinals& kx = Kx();
  return {
      {25, [&kx](::Packet* p, const ThreadTexts&) { return kx.PacketReadString(p); },
       [](const ThreadTexts& t) { return t.packetNarrow; }},
      {26, [&kx](::Packet* p, const ThreadTexts&) { return kx.PacketReadWideString(p); },
       [](const ThreadTexts& t) { return t.packetWide; }},
      {39,
       [&kx](::Packet*, const ThreadTexts& t) {
         return kx.SharedValueGetString(t.narrowKey.c_str());
       },
       [](const ThreadTexts& t) { return t.storeNarrow; }},
      {40,
       [&kx](::Packet*, const ThreadTexts& t) {
         return kx.SharedValueGetWideString(t.wideKey.c_str());
       },
       [](const ThreadTexts& t) { return t.storeWide; }},
      {41, [&kx](::Packet*, const ThreadTexts&) { return kx.LauncherGetExePath(); },
       [&common](const ThreadTexts&) { return common.paths[0]; }, kPathPeriod},
      {42, [&kx](::Packet*, const ThreadTexts&) { return kx.LauncherGetInstallDir(); },
       [&common](const ThreadTexts&) { return common.paths[1]; }, kPathPeriod},
      {43, [&kx](::Packet*, const ThreadTexts&) { return kx.LauncherGetImExePath(); },
       [&common](const ThreadTexts&) { return common.paths[2]; }, kPathPeriod},
      {44, [&kx](::Packet*, const ThreadTexts&) { return kx.LauncherGetBinDir(); },
       [&common](const ThreadTexts&) { return common.paths[3]; }, kPathPeriod},
      {49, [&kx](::Packet*, const ThreadTexts&) { return kx.AgentGetName(); },
       [&common](const ThreadTexts&) { return common.name; }},
  };
}

// What one thread found: texts that were not its own, and the pointers it
// got on its first round, which no other thread may share.
struct ThreadReport {
  int64_t wrong = 0;
  std::string firstWrong;
  std::vector<const char*> firstPointers;
};

// Each round writes the two packet texts, calls every export in turn and
// then checks every text it holds: a text another thread's call changed in
// the meantime is counted.
void RunThread(int thread, const std::vector<TextExport>& exports, Rendezvous& started,
               Rendezvous& recorded, ThreadReport& report) {
  const Ordinals& kx = Kx();
  const ThreadTexts texts = TextsOf(thread);
  PacketHandle packet;
  std::vector<const char*> held(exports.size());
  std::vector<std::string> expected;
  for (const TextExport& e : exports) {
    expected.push_back(e.expected(texts));
  }
  started.ArriveAndWait();
  for (int round = 0; round < kRounds; ++round) {
    kx.PacketWriteString(packet.get(), texts.packetNarrow.c_str());
    kx.PacketWriteWideString(packet.get(), texts.packetWide.c_str());
    for (size_t i = 0; i < exports.size(); ++i) {
      if (round % exports[i].period == 0) {
        held[i] = exports[i].call(packet.get(), texts);
      }
    }
    for (size_t i = 0; i < exports.size(); ++i) {
      if (expected[i] != held[i]) {
        if (report.wrong++ == 0) {
          report.firstWrong = "ordinal " + std::to_string(exports[i].ordinal) + " gave \"" +
                              held[i] + "\" for \"" + expected[i] + "\"";
        }
      }
    }
    if (round == 0) {
      report.firstPointers = held;
      // No thread ends (and frees its results) before all have recorded.
      recorded.ArriveAndWait();
    }
  }
}

class ThreadResultsTest : public AgentTest {
 protected:
  void SetUp() override {
    AgentTest::SetUp();
    ASSERT_EQ(0, Kx().AgentConnectByString("threads"));
    for (int t = 0; t < kThreads; ++t) {
      const ThreadTexts texts = TextsOf(t);
      Kx().SharedValueSetString(texts.narrowKey.c_str(), texts.storeNarrow.c_str());
      Kx().SharedValueSetWideString(texts.wideKey.c_str(), texts.storeWide.c_str());
    }
  }
  void TearDown() override {
    for (int t = 0; t < kThreads; ++t) {
      Kx().SharedValueRemove(TextsOf(t).narrowKey.c_str());
      Kx().SharedValueRemove(TextsOf(t).wideKey.c_str());
    }
    AgentTest::TearDown();
  }
};

TEST_F(ThreadResultsTest, EveryThreadKeepsItsOwnTextOfEveryExport) {
  const Ordinals& kx = Kx();
  const CommonTexts common{{kx.LauncherGetExePath(), kx.LauncherGetInstallDir(),
                            kx.LauncherGetImExePath(), kx.LauncherGetBinDir()},
                           kx.AgentGetName()};
  ASSERT_EQ(GameName("threads"), common.name);
  const std::vector<TextExport> exports = TextExports(common);
  Rendezvous started(kThreads);
  Rendezvous recorded(kThreads);
  std::vector<ThreadReport> reports(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back(RunThread, t, std::cref(exports), std::ref(started), std::ref(recorded),
                         std::ref(reports[static_cast<size_t>(t)]));
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  for (size_t t = 0; t < reports.size(); ++t) {
    EXPECT_EQ(0, reports[t].wrong) << "thread " << t << ", first: " << reports[t].firstWrong;
    ASSERT_EQ(exports.size(), reports[t].firstPointers.size());
  }
  // Even where the texts agree (paths, name), each thread has a string of
  // its own.
  for (size_t i = 0; i < exports.size(); ++i) {
    for (size_t a = 0; a < reports.size(); ++a) {
      for (size_t b = a + 1; b < reports.size(); ++b) {
        EXPECT_NE(reports[a].firstPointers[i], reports[b].firstPointers[i])
            << "ordinal " << exports[i].ordinal << ", threads " << a << " and " << b;
      }
    }
  }
}

// agent_unload unloads the library under a thread that holds results, ends
// a thousand threads that took results, and exits with a holder; each
// unload and the exit must disconnect it, leaving the region as it was.
TEST_F(AgentTest, UnloadAndThreadEndsWhileThreadsHoldResults) {
  ASSERT_EQ(0, Kx().AgentConnectByString("unload-watch"));
  RegionProbe probe;
  const BlockUse before = probe.Blocks();
  ChildProcess host(L"agent_unload", L"");
  ASSERT_TRUE(host.Started()) << "error " << host.StartError();
  EXPECT_EQ(0, host.Finish()) << host.Output();
  EXPECT_NE(std::string::npos, host.Output().find("unloaded while held")) << host.Output();
  EXPECT_NE(std::string::npos, host.Output().find("growth=")) << host.Output();
  EXPECT_NE(std::string::npos, host.Output().find("exiting with a holder")) << host.Output();
  EXPECT_EQ(0, probe.AgentNode(GameName("unload")));
  EXPECT_TRUE(Kx().SharedValueRemove("unload"));
  EXPECT_EQ(before, probe.Blocks());
  EXPECT_EQ("", probe.Violation());
}

}  // namespace
}  // namespace kx::test
