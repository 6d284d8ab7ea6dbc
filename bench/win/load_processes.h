// The contention benchmark's load processes (kxbench_load.exe beside this
// program): started once for the whole family, each connected as a game,
// then switched between idle, flooding posts and looping store sets.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <memory>

#include "contention_names.h"
#include "win32/scoped_handle.h"

namespace kx::bench {

class LoadProcesses {
 public:
  LoadProcesses() = default;
  LoadProcesses(const LoadProcesses&) = delete;
  LoadProcesses& operator=(const LoadProcesses&) = delete;
  // Tells every process to end and waits for it; ends those that do not.
  ~LoadProcesses();

  // False when a process did not start or did not connect.
  bool Start();
  // The first `flooders` processes flood posts to the IM client, the next
  // `storers` loop store sets, the others stay idle; returns once each
  // process runs what it was given.
  void Apply(int flooders, int storers);
  // Every process idle again, its last call returned.
  void Quiesce() { Apply(0, 0); }
  // Successful calls of each process so far.
  std::array<int64_t, kLoadProcesses> Operations() const;

 private:
  void Await(int index, LoadMode mode) const;

  ScopedHandle section_;
  std::unique_ptr<void, decltype(&UnmapViewOfFile)> view_{nullptr, UnmapViewOfFile};
  LoadControl* control_ = nullptr;
  std::array<ScopedHandle, kLoadProcesses> wake_;
  std::array<PROCESS_INFORMATION, kLoadProcesses> processes_{};
  int started_ = 0;
};

}  // namespace kx::bench
