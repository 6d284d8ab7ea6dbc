#include "launcher/launcher_start.h"

#include "launcher/launcher_paths.h"
#include "launcher/launcher_text.h"

namespace kx {

std::wstring LauncherParameters(const std::wstring& parameters, const char* text) {
  std::wstring line = parameters;
  if (text != nullptr && *text != '\0') {
    if (!line.empty()) {
      line += L' ';
    }
    line += L"-c ";
    line += EncodeLauncherText(text);
  }
  return line;
}

bool LauncherStart(LauncherSystemPort& system, const std::wstring& parameters, const char* text) {
  const std::wstring launcher = GetLauncherExePath(system);
  if (launcher.empty() || !system.PathExists(launcher)) {
    return false;
  }
  return system.ShellOpen(launcher, LauncherParameters(parameters, text));
}

}  // namespace kx
