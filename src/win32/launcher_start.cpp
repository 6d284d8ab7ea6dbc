#include "win32/launcher_start.h"

#include <windows.h>

#include <shellapi.h>
#include <shlwapi.h>

#include <cstdint>
#include <string>

#include "launcher/launcher_text.h"
#include "win32/launcher_paths.h"
#include "win32/text_convert.h"

namespace kx {

namespace {

std::wstring LauncherParameters(const char* parameters, const char* text) {
  std::wstring line;
  if (parameters != nullptr) {
    line = Utf8ToWide(parameters);
  }
  if (text != nullptr && *text != '\0') {
    if (!line.empty()) {
      line += L' ';
    }
    line += L"-c ";
    line += EncodeLauncherText(text);
  }
  return line;
}

}  // namespace

bool LauncherStart(const char* parameters, const char* text) {
  const std::wstring launcher = GetLauncherExePath();
  if (launcher.empty() || !PathFileExistsW(launcher.c_str())) {
    return false;
  }
  const std::wstring line = LauncherParameters(parameters, text);
  const HINSTANCE started =
      ShellExecuteW(nullptr, L"open", launcher.c_str(), line.c_str(), nullptr, SW_SHOW);
  // The shell's result is a status code in a handle's clothing: above 32 is
  // success.
  return static_cast<int32_t>(reinterpret_cast<intptr_t>(started)) > 32;
}

}  // namespace kx
