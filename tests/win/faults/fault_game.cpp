// A game process for the fault tests, bound to kxagent.dll by ordinal as
// callers bind to it.
//
//   fault_game serve <suffix>
//       connects, prints "ready", then dispatches its window messages through
//       AgentPumpMessage without pause; stdin commands:
//         inbox -> "inbox count=<n> commands=<c>,<c>,..." (takes every packet)
//         quit  -> "bye" after disconnecting
//   fault_game store <index> <processes> <threads> <writes>
//       every thread writes its own keys <writes> times with rising values
//       and reads its own and everyone's keys between the writes; then
//       removes its keys. -> "store errors=<n> writes=<w> reads=<r>"
//   fault_game cycles <n>
//       -> "cycles failed=<f> <figures before> <figures after>"
//   fault_game unload <n>
//       loads and unloads the DLL n times, then n times more connecting
//       each time and unloading it while connected
//       -> "unload failed=<f> <figures before> <figures bare> <figures after>"
//   (figures as FiguresText writes them, with "before-", "bare-", "after-")
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "child_lines.h"
#include "kx_ordinals.h"
#include "process_figures.h"
#include "test_folder.h"

namespace kx::test {
namespace {

constexpr wchar_t kAgentClass[] = L"kx_center_name_::cls";
// Cycles run before the first measurement, so that what the first
// connection sets up once (the runtime's and the window system's own
// tables) is not counted as a leak.
constexpr int kWarmUpCycles = 20;

// Lines read from stdin by a thread of their own, handed to the pumping
// thread.
class CommandQueue {
 public:
  CommandQueue() : ready_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
    std::thread([this] {
      std::string line;
      while (std::getline(std::cin, line)) {
        Push(line.empty() || line.back() != '\r' ? line : line.substr(0, line.size() - 1));
      }
      Push("quit");
    }).detach();
  }
  HANDLE Ready() const { return ready_; }
  bool Take(std::string& line) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (lines_.empty()) {
      return false;
    }
    line = lines_.front();
    lines_.pop_front();
    return true;
  }

 private:
  void Push(const std::string& line) {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      lines_.push_back(line);
    }
    SetEvent(ready_);
  }

  HANDLE ready_;
  std::mutex mutex_;
  std::deque<std::string> lines_;
};

std::string TakeInbox(const Ordinals& kx) {
  ::Packet* packet = kx.PacketCreate();
  int count = 0;
  std::string commands;
  while (kx.AgentPopMessage(packet)) {
    commands += (count++ == 0 ? "" : ",") + std::to_string(kx.PacketGetCommand(packet));
  }
  kx.PacketDestroy(packet);
  return "inbox count=" + std::to_string(count) + " commands=" + commands;
}

int Serve(const std::string& suffix) {
  const Ordinals& kx = Kx();
  if (kx.AgentConnectByString(suffix.c_str()) != 0) {
    PrintLine("connect failed");
    return 1;
  }
  CommandQueue commands;
  PrintLine("ready");
  for (;;) {
    HANDLE ready = commands.Ready();
    MsgWaitForMultipleObjects(1, &ready, FALSE, 50, QS_ALLINPUT);
    while (kx.AgentPumpMessage()) {
    }
    std::string line;
    while (commands.Take(line)) {
      if (line == "quit") {
        kx.AgentDisconnect();
        PrintLine("bye");
        return 0;
      }
      PrintLine(line == "inbox" ? TakeInbox(kx) : "unknown command=[" + line + "]");
    }
  }
}

struct StoreRun {
  int index = 0;
  int processes = 0;
  int threads = 0;
  int writes = 0;
  std::atomic<int64_t> errors{0};
  std::atomic<int64_t> writesDone{0};
  std::atomic<int64_t> reads{0};
};

std::string StoreKey(int process, int thread, const char* kind) {
  return "kxft.store." + std::to_string(process) + "." + std::to_string(thread) + "." + kind;
}

// A value names its writer in the high half and counts in the low one.
int64_t StoreValue(int process, int thread, int32_t count) {
  return (int64_t{process * 64 + thread + 1} << 32) | count;
}

// Reads every key of every writer: a value is absent (not yet written, or
// already removed) or its writer's, never lower than one read before.
void ReadEveryone(const Ordinals& kx, StoreRun& run, std::vector<int64_t>& lastSeen) {
  for (int p = 0; p < run.processes; ++p) {
    for (int t = 0; t < run.threads; ++t) {
      const int64_t value = kx.SharedValueGetInt64(StoreKey(p, t, "i64").c_str());
      run.reads.fetch_add(1);
      int64_t& last = lastSeen[static_cast<size_t>(p * run.threads + t)];
      if (value == 0) {
        continue;
      }
      if ((value >> 32) != p * 64 + t + 1 || value < last) {
        run.errors.fetch_add(1);
      }
      last = value;
    }
  }
}

void StoreThread(const Ordinals& kx, StoreRun& run, int thread) {
  const std::string wide = StoreKey(run.index, thread, "i64");
  const std::string narrow = StoreKey(run.index, thread, "i32");
  std::vector<int64_t> lastSeen(static_cast<size_t>(run.processes * run.threads), 0);
  for (int32_t count = 1; count <= run.writes; ++count) {
    kx.SharedValueSetInt64(wide.c_str(), StoreValue(run.index, thread, count));
    kx.SharedValueSetInt32(narrow.c_str(), count);
    run.writesDone.fetch_add(2);
    if (kx.SharedValueGetInt64(wide.c_str()) != StoreValue(run.index, thread, count) ||
        kx.SharedValueGetInt32(narrow.c_str()) != count) {
      run.errors.fetch_add(1);
    }
    if (count % 10 == 0) {
      ReadEveryone(kx, run, lastSeen);
    }
  }
  if (!kx.SharedValueRemove(wide.c_str()) || !kx.SharedValueRemove(narrow.c_str()) ||
      kx.SharedValueExists(wide.c_str())) {
    run.errors.fetch_add(1);
  }
}

int Store(StoreRun& run) {
  const Ordinals& kx = Kx();
  if (kx.AgentConnectByString(("store" + std::to_string(run.index)).c_str()) != 0) {
    PrintLine("connect failed");
    return 1;
  }
  std::vector<std::thread> threads;
  for (int t = 0; t < run.threads; ++t) {
    threads.emplace_back(StoreThread, std::cref(kx), std::ref(run), t);
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  kx.AgentDisconnect();
  PrintLine("store errors=" + std::to_string(run.errors.load()) + " writes=" +
            std::to_string(run.writesDone.load()) + " reads=" + std::to_string(run.reads.load()));
  return 0;
}

// One connection and disconnection through the exports; false when either
// did not do what it reports.
bool Cycle(const Ordinals& kx) {
  const bool connected = kx.AgentConnectByString("cycling") == 0 && kx.AgentIsConnected();
  kx.AgentDisconnect();
  return connected && !kx.AgentIsConnected();
}

int Cycles(int count) {
  const Ordinals& kx = Kx();
  int failed = 0;
  for (int i = 0; i < kWarmUpCycles; ++i) {
    failed += Cycle(kx) ? 0 : 1;
  }
  const ProcessFigures before = MeasureProcess(kAgentClass, KxModule());
  for (int i = 0; i < count; ++i) {
    failed += Cycle(kx) ? 0 : 1;
  }
  const ProcessFigures after = MeasureProcess(kAgentClass, KxModule());
  PrintLine("cycles failed=" + std::to_string(failed) + " " + FiguresText("before-", before) + " " +
            FiguresText("after-", after));
  return 0;
}

using ConnectByString = decltype(&::AgentConnectByString);

// Loads the DLL, connects through ordinal 2 when told to and unloads it
// (while connected); false when it did not connect or stayed loaded.
// `module` receives where it was loaded.
bool LoadAndUnload(const std::wstring& path, bool connect, HMODULE& module) {
  module = LoadLibraryW(path.c_str());
  if (module == nullptr) {
    return false;
  }
  auto connectByString = reinterpret_cast<ConnectByString>(
      reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(2))));
  const bool connected =
      !connect || (connectByString != nullptr && connectByString("unloading") == 0);
  FreeLibrary(module);
  return connected && GetModuleHandleW(L"kxagent.dll") == nullptr;
}

// Loads and unloads without a call first, then with a connection each time:
// what the loader itself keeps per load shows in the first half.
int Unload(int count) {
  const std::wstring path = BesideTestExecutable(L"kxagent.dll");
  int failed = 0;
  HMODULE module = nullptr;
  for (int i = 0; i < kWarmUpCycles; ++i) {
    failed += LoadAndUnload(path, true, module) ? 0 : 1;
  }
  const ProcessFigures before = MeasureProcess(kAgentClass, module);
  for (int i = 0; i < count; ++i) {
    failed += LoadAndUnload(path, false, module) ? 0 : 1;
  }
  const ProcessFigures bare = MeasureProcess(kAgentClass, module);
  for (int i = 0; i < count; ++i) {
    failed += LoadAndUnload(path, true, module) ? 0 : 1;
  }
  const ProcessFigures after = MeasureProcess(kAgentClass, module);
  PrintLine("unload failed=" + std::to_string(failed) + " " + FiguresText("before-", before) + " " +
            FiguresText("bare-", bare) + " " + FiguresText("after-", after));
  return 0;
}

int Run(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "serve" && argc == 3) {
    return Serve(argv[2]);
  }
  if (mode == "store" && argc == 6) {
    StoreRun run;
    run.index = std::atoi(argv[2]);
    run.processes = std::atoi(argv[3]);
    run.threads = std::atoi(argv[4]);
    run.writes = std::atoi(argv[5]);
    return Store(run);
  }
  if (mode == "cycles" && argc == 3) {
    return Cycles(std::atoi(argv[2]));
  }
  if (mode == "unload" && argc == 3) {
    return Unload(std::atoi(argv[2]));
  }
  PrintLine("usage: fault_game serve|store|cycles|unload ...");
  return 2;
}

}  // namespace
}  // namespace kx::test

int main(int argc, char** argv) {
  return kx::test::Run(argc, argv);
}
