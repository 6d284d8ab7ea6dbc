// What a process holds that a leak would make grow, read from inside it.
// Wine keeps no handle count, so the value the next new handle gets stands
// in for it: handles are numbered from the lowest free slot, so the value
// moves only when handles stay open.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace kx::test {

struct ProcessFigures {
  uint64_t nextHandle = 0;
  // Committed private memory, summed over the process's address space.
  int64_t privateBytes = 0;
  // Committed bytes of mapped views (the region is one of them).
  int64_t mappedBytes = 0;
  // Windows of this process with the agent window class.
  int32_t agentWindows = 0;
  // Whether this process still has the agent window class registered.
  bool classRegistered = false;
};

// `classModule`: the module the agent window class is registered under, the
// DLL's own (also after it was unloaded: a class it left behind stays
// registered under that handle).
ProcessFigures MeasureProcess(const std::wstring& agentClassName, HMODULE classModule);

// "<prefix>handle=<h> <prefix>private=<p> <prefix>mapped=<m> <prefix>windows=<w>
// <prefix>class=<0|1>"
std::string FiguresText(const std::string& prefix, const ProcessFigures& figures);

}  // namespace kx::test
