/*
 * Takes a snapshot of what the calling process holds and writes it as key=value text. The figures
 * are gathered by a probe handle, a walk over the address space for each memory type and a search
 * for windows, and they mean something only when compared with another snapshot of the same
 * process.
 */
#include "process_figures.h"

#include <windows.h>

namespace kx::test {

namespace {

// Closing the probe before returning keeps the measurement from raising its own figure.
uint64_t NextHandleValue() {
  HANDLE probe = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const auto value = reinterpret_cast<uint64_t>(probe);
  CloseHandle(probe);
  return value;
}

int64_t CommittedBytes(DWORD type) {
  int64_t total = 0;
  MEMORY_BASIC_INFORMATION info{};
  // Steps from one region's end to the next; VirtualQuery returns 0 past the user address space,
  // which ends the walk.
  for (const char* at = nullptr; VirtualQuery(at, &info, sizeof(info)) == sizeof(info);
       at = static_cast<const char*>(info.BaseAddress) + info.RegionSize) {
    if (info.State == MEM_COMMIT && info.Type == type) {
      total += static_cast<int64_t>(info.RegionSize);
    }
  }
  return total;
}

int32_t OwnWindowsOfClass(const std::wstring& className) {
  int32_t count = 0;
  // Message-only windows are found only under HWND_MESSAGE, and those of other processes turn up
  // too, hence the process check.
  for (HWND window = FindWindowExW(HWND_MESSAGE, nullptr, className.c_str(), nullptr);
       window != nullptr;
       window = FindWindowExW(HWND_MESSAGE, window, className.c_str(), nullptr)) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    count += process == GetCurrentProcessId() ? 1 : 0;
  }
  return count;
}

}  // namespace

ProcessFigures MeasureProcess(const std::wstring& agentClassName, HMODULE classModule) {
  ProcessFigures figures;
  figures.nextHandle = NextHandleValue();
  figures.privateBytes = CommittedBytes(MEM_PRIVATE);
  figures.mappedBytes = CommittedBytes(MEM_MAPPED);
  figures.agentWindows = OwnWindowsOfClass(agentClassName);
  WNDCLASSEXW info{};
  info.cbSize = sizeof(info);
  figures.classRegistered = GetClassInfoExW(classModule, agentClassName.c_str(), &info) != 0;
  return figures;
}

std::string FiguresText(const std::string& prefix, const ProcessFigures& figures) {
  return prefix + "handle=" + std::to_string(figures.nextHandle) + " " + prefix +
         "private=" + std::to_string(figures.privateBytes) + " " + prefix +
         "mapped=" + std::to_string(figures.mappedBytes) + " " + prefix +
         "windows=" + std::to_string(figures.agentWindows) + " " + prefix +
         "class=" + (figures.classRegistered ? "1" : "0");
}

}  // namespace kx::test
