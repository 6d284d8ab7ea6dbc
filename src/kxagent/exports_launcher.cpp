#include <string>

#include "kxagent/boundary.h"
#include "kxagent/thread_results.h"
#include "win32/launcher_paths.h"
#include "win32/launcher_start.h"
#include "win32/text_convert.h"

namespace {

// Converts a path into the calling thread's result string of the export; on
// failure the caller gets "" and its previous result string is left as it was.
template <typename FindPath>
const char* PathResult(kx::TextResult which, FindPath findPath) {
  return kx::Guarded<const char*>(kx::kEmptyText, [&] {
    std::string& result = kx::ThreadTextResult(which);
    kx::WideToAnsi(findPath(), result);
    return result.c_str();
  });
}

}  // namespace

const char* LauncherGetExePath() {
  return PathResult(kx::TextResult::kLauncherGetExePath, kx::GetLauncherExePath);
}

const char* LauncherGetInstallDir() {
  return PathResult(kx::TextResult::kLauncherGetInstallDir, kx::GetLauncherInstallDir);
}

const char* LauncherGetImExePath() {
  return PathResult(kx::TextResult::kLauncherGetImExePath, kx::GetImExePath);
}

const char* LauncherGetBinDir() {
  return PathResult(kx::TextResult::kLauncherGetBinDir, kx::GetLauncherBinDir);
}

bool LauncherStart(const char* parameters, const char* text) {
  return kx::Guarded(false, [&] { return kx::LauncherStart(parameters, text); });
}
