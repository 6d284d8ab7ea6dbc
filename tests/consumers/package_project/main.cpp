// A C++ consumer: besides the common checks, it reads the version resource
// of the kxagent.dll it loaded, as support tells which DLL a game runs, and
// compares it with the header's version.
#include <windows.h>

#include <kxagent.h>

#include <cstdio>
#include <vector>

#include "consumer_checks.h"

namespace {

// The DLL's fixed file version as {major, minor, patch}, or {} when it has
// no version resource.
std::vector<unsigned> LoadedDllVersion() {
  const HMODULE module = GetModuleHandleW(L"kxagent.dll");
  wchar_t path[MAX_PATH];
  if (module == nullptr || GetModuleFileNameW(module, path, MAX_PATH) == 0) {
    return {};
  }
  DWORD handle = 0;
  std::vector<unsigned char> info(GetFileVersionInfoSizeW(path, &handle));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT size = 0;
  if (info.empty() || !GetFileVersionInfoW(path, 0, static_cast<DWORD>(info.size()), info.data()) ||
      !VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &size) ||
      size < sizeof(*fixed)) {
    return {};
  }
  return {HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
          HIWORD(fixed->dwFileVersionLS)};
}

}  // namespace

int main() {
  const int failed = RunConsumerChecks();
  if (failed != 0) {
    std::printf("check %d failed\n", failed);
    return failed;
  }
  const std::vector<unsigned> expected = {KXAGENT_VERSION_MAJOR, KXAGENT_VERSION_MINOR,
                                          KXAGENT_VERSION_PATCH};
  const std::vector<unsigned> loaded = LoadedDllVersion();
  if (loaded != expected) {
    std::printf("the loaded kxagent.dll states version %s, not %s\n",
                loaded.empty() ? "none" : "another", KXAGENT_VERSION_STRING);
    return 30;
  }
  std::printf("kxagent %s: every check passed\n", KXAGENT_VERSION_STRING);
  return 0;
}
