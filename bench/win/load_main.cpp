// kxbench_load <index> <benchmark process id>: one of the contention
// benchmark's load processes. It connects as a game through kxagent.dll and
// loops what the benchmark's control section asks of it (posts to the IM
// client, or store sets) until told to end, or until the benchmark is gone. It prints nothing:
// console output under Wine costs a wineserver round trip per character, which would be load of its
// own.
#include <windows.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "contention_names.h"
#include "kxagent.h"
#include "win32/scoped_handle.h"

namespace {

using namespace kx::bench;

using PacketHandle = std::unique_ptr<Packet, decltype(&PacketDestroy)>;

struct LoadWork {
  PacketHandle post{PacketCreate(), PacketDestroy};
  std::string key;
  int32_t next = 0;

  bool Once(LoadMode mode) {
    if (mode == LoadMode::kFlood) {
      return AgentPostToIm(post.get());
    }
    SharedValueSetInt32(key.c_str(), ++next);
    return true;
  }
};

// How many calls a loop makes between two looks at whether the benchmark
// still runs: a look is a wineserver call of its own.
constexpr int64_t kCallsBetweenLooks = 256;

bool Ended(HANDLE process) {
  return WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
}

// Loops the slot's mode until it asks to quit or the benchmark ends; waits
// on `wake` while idle.
void Serve(LoadSlot& slot, HANDLE wake, HANDLE benchmark, LoadWork& work) {
  const HANDLE idleWaits[] = {wake, benchmark};
  for (int64_t calls = 1;; ++calls) {
    const LoadMode mode = slot.mode.load();
    if (mode == LoadMode::kQuit || (calls % kCallsBetweenLooks == 0 && Ended(benchmark))) {
      return;
    }
    slot.running.store(mode);
    if (mode == LoadMode::kIdle) {
      if (WaitForMultipleObjects(2, idleWaits, FALSE, INFINITE) != WAIT_OBJECT_0) {
        return;
      }
      continue;
    }
    auto& counter = work.Once(mode) ? slot.operations : slot.failures;
    counter.fetch_add(1, std::memory_order_relaxed);
  }
}

int Run(int index, DWORD benchmarkId) {
  const kx::ScopedHandle benchmark(OpenProcess(SYNCHRONIZE, FALSE, benchmarkId));
  const kx::ScopedHandle section(OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, kLoadControlSection));
  const kx::ScopedHandle wake(CreateEventW(nullptr, FALSE, FALSE, LoadWakeEvent(index).c_str()));
  if (!benchmark || !section || !wake) {
    return 1;
  }
  std::unique_ptr<void, decltype(&UnmapViewOfFile)> view(
      MapViewOfFile(section.Get(), FILE_MAP_ALL_ACCESS, 0, 0, sizeof(LoadControl)),
      UnmapViewOfFile);
  LoadWork work;
  work.key = LoadGameName(index);
  if (view == nullptr || work.post == nullptr ||
      AgentConnectByString(LoadGameName(index).c_str()) != 0) {
    return 1;
  }
  PacketSetCommand(work.post.get(), 1);
  PacketWriteString(work.post.get(), std::string(kContentionPayload, 'x').c_str());
  LoadSlot& slot = static_cast<LoadControl*>(view.get())->slots[index];
  slot.ready.store(1);
  Serve(slot, wake.Get(), benchmark.Get(), work);
  slot.running.store(LoadMode::kQuit);
  SharedValueRemove(work.key.c_str());
  AgentDisconnect();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int index = argc == 3 ? std::atoi(argv[1]) : -1;
  if (index < 0 || index >= kLoadProcesses) {
    return 2;
  }
  return Run(index, static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)));
}
