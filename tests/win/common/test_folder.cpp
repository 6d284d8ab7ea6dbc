/*
 * Builds the path from the running executable's own, so the current directory plays no part.
 */
#include "test_folder.h"

#include <windows.h>

namespace kx::test {

std::wstring BesideTestExecutable(const std::wstring& fileName) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) {
      return L"";
    }
    // A cut-off path returns the full buffer size, so 260 leads to another try with 520.
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  path.resize(path.find_last_of(L"\\/") + 1);
  return path + fileName;
}

}  // namespace kx::test
