#include <string>

#include "interface/boundary.h"
#include "launcher/launcher_paths.h"
#include "launcher/launcher_start.h"
#include "text/text_convert.h"

namespace {

// Converts a path into the calling export's own result string; on failure
// the caller gets "" and its previous result string is left as it was.
template <typename FindPath>
const char* PathResult(std::string& result, FindPath findPath) {
  return kx::Guarded<const char*>("", [&] {
    kx::WideToAnsi(findPath(), result);
    return result.c_str();
  });
}

}  // namespace

const char* LauncherGetExePath() {
  static std::string result;
  return PathResult(result, kx::GetLauncherExePath);
}

const char* LauncherGetInstallDir() {
  static std::string result;
  return PathResult(result, kx::GetLauncherInstallDir);
}

const char* LauncherGetImExePath() {
  static std::string result;
  return PathResult(result, kx::GetImExePath);
}

const char* LauncherGetBinDir() {
  static std::string result;
  return PathResult(result, kx::GetLauncherBinDir);
}

bool LauncherStart(const char* parameters, const char* text) {
  return kx::Guarded(false, [&] { return kx::LauncherStart(parameters, text); });
}
