// What the contention benchmark and its load processes (kxbench_load.exe)
// agree on: the control section through which the benchmark tells each load
// process what to loop, and through which each reports what it did.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace kx::bench {

// F8 needs eight flooders, and fairness is measured between eight
// contenders: the same eight long-lived processes serve every load.
inline constexpr int kLoadProcesses = 8;

inline constexpr wchar_t kLoadControlSection[] = L"kxbench_load_control";

// What a load process loops.
enum class LoadMode : int32_t {
  kIdle = 0,   // waits on its wake event, touching nothing
  kFlood = 1,  // AgentPostToIm of 64 B, as fast as it can
  kStore = 2,  // SharedValueSetInt32 on a key of its own, as fast as it can
  kQuit = 3,   // disconnects and ends
};

// One load process's part of the control section. The benchmark writes
// `mode` and sets the process's wake event; the process writes the rest.
struct alignas(64) LoadSlot {
  std::atomic<LoadMode> mode{LoadMode::kIdle};
  // The mode the process is looping now; kIdle once it has stopped.
  std::atomic<LoadMode> running{LoadMode::kIdle};
  std::atomic<int32_t> ready{0};
  // Calls that succeeded and calls that failed (a full region, say).
  std::atomic<int64_t> operations{0};
  std::atomic<int64_t> failures{0};
};

struct LoadControl {
  LoadSlot slots[kLoadProcesses];
};

// An auto-reset event per process that wakes it from kIdle.
inline std::wstring LoadWakeEvent(int index) {
  return L"kxbench_load_wake_" + std::to_wstring(index);
}

// The game name each load process connects under, and its store key.
inline std::string LoadGameName(int index) {
  return "kxbench_load" + std::to_string(index);
}

inline constexpr size_t kContentionPayload = 64;

}  // namespace kx::bench
