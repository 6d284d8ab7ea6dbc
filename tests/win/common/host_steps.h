// What the host programs that load and unload a DLL share: a step that
// fails ends the process with the step's number as its exit code, each line
// goes out at once, exports are bound by name or ordinal, and the C
// runtime's heap, which the DLLs share with their host, is measured.
#pragma once

#include <malloc.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "child_lines.h"

namespace kx::test {

// The step that fails when the DLL or one of its exports is missing; a
// host's other steps number on from it.
inline constexpr int kLoadStep = 10;

[[noreturn]] inline void FailStep(int step) {
  std::printf("failed step=%d error=%lu\n", step, GetLastError());
  std::fflush(stdout);
  ExitProcess(static_cast<UINT>(step));
}

// The export `name` of `module` (a name, or MAKEINTRESOURCEA of an ordinal)
// into `slot`; the load step fails without it.
template <typename Function>
void BindExport(HMODULE module, Function& slot, const char* name) {
  const FARPROC address = GetProcAddress(module, name);
  if (address == nullptr) {
    FailStep(kLoadStep);
  }
  slot = reinterpret_cast<Function>(reinterpret_cast<void*>(address));
}

// The bytes in use in the C runtime's heap. Only the calling thread may run
// while it counts.
inline size_t HeapBytesInUse() {
  _HEAPINFO entry{};
  size_t used = 0;
  while (_heapwalk(&entry) == _HEAPOK) {
    if (entry._useflag == _USEDENTRY) {
      used += entry._size;
    }
  }
  return used;
}

}  // namespace kx::test
