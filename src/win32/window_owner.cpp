/*
 * Turns a window handle into its owner's process id and executable path, asking the platform
 * afresh on each call. FindWindowOwner goes from window to process id and from there to the image;
 * DescribeWindowOwner makes one line of both. Lookups that fail give a default owner or an empty
 * path, never an error.
 */
#include "win32/window_owner.h"

#include <windows.h>

namespace kx {

namespace {

std::string Utf8(const wchar_t* text, DWORD units) {
  if (units == 0) {
    return std::string();
  }
  // The first call only measures. With an explicit length no terminating null is counted or
  // written, so the string holds just the text.
  const int bytes =
      WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(units), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
  if (bytes > 0) {
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(units), out.data(), bytes, nullptr,
                        nullptr);
  }
  return out;
}

std::string ImageOf(DWORD processId) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
  if (process == nullptr) {
    return std::string();
  }
  wchar_t path[MAX_PATH * 4];
  // Goes in as the buffer's capacity and comes back as the path's length without its terminator.
  DWORD units = static_cast<DWORD>(std::size(path));
  const bool found = QueryFullProcessImageNameW(process, 0, path, &units) != 0;
  CloseHandle(process);
  return found ? Utf8(path, units) : std::string();
}

}  // namespace

WindowOwner FindWindowOwner(uint64_t window) {
  WindowOwner owner;
  const HWND handle = reinterpret_cast<HWND>(static_cast<uintptr_t>(window));
  DWORD processId = 0;
  if (window == 0 || GetWindowThreadProcessId(handle, &processId) == 0) {
    return owner;
  }
  // Set before the image is looked up, so a process that cannot be opened is still reported by id.
  owner.processId = processId;
  owner.image = ImageOf(processId);
  return owner;
}

bool Win32WindowOwners::IsWindow(uint64_t window) {
  return ::IsWindow(reinterpret_cast<HWND>(static_cast<uintptr_t>(window))) != FALSE;
}

std::string DescribeWindowOwner(uint64_t window) {
  const WindowOwner owner = FindWindowOwner(window);
  if (owner.processId == 0) {
    return "no window";
  }
  return "pid " + std::to_string(owner.processId) +
         (owner.image.empty() ? std::string() : " " + owner.image);
}

}  // namespace kx
