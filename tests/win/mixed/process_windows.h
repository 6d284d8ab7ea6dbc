// The message-only windows of one class that one process holds, shared by
// the test process and link_agent.exe.
#pragma once

#include <windows.h>

#include <set>
#include <string>

namespace kx::test {

inline std::set<HWND> MessageWindowsOf(DWORD processId, const std::wstring& className) {
  std::set<HWND> windows;
  for (HWND window = FindWindowExW(HWND_MESSAGE, nullptr, className.c_str(), nullptr);
       window != nullptr;
       window = FindWindowExW(HWND_MESSAGE, window, className.c_str(), nullptr)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == processId) {
      windows.insert(window);
    }
  }
  return windows;
}

}  // namespace kx::test
