#include <string>

#include "kxagent/boundary.h"
#include "kxagent/thread_results.h"
#include "launcher/launcher_paths.h"
#include "launcher/launcher_start.h"
#include "win32/text_convert.h"
#include "win32/trace_output.h"
#include "win32/win32_launcher_system.h"

namespace {

// Converts a path into the calling thread's result string of the export; on
// failure the caller gets "" and its previous result string is left as it
// was. The trace is chosen first, so that what the search decided about the
// launcher's INI file is traced also in a process that calls nothing else.
template <typename FindPath>
const char* PathResult(kx::TextResult which, FindPath findPath) {
  return kx::Guarded<const char*>(kx::kEmptyText, [&] {
    kx::ConfigureTraceOnce();
    kx::Win32LauncherSystem system;
    std::string& result = kx::ThreadTextResult(which);
    kx::WideToAnsi(findPath(system), result);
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

// The free text goes on the command line as its UTF-16 form; a null one is
// the empty text.
bool LauncherStart(const char* parameters, const char* text) {
  return kx::Guarded(false, [&] {
    kx::ConfigureTraceOnce();
    kx::Win32LauncherSystem system;
    const std::wstring freeText =
        parameters == nullptr ? std::wstring() : kx::Utf8ToWide(parameters);
    return kx::LauncherStart(system, freeText, text);
  });
}
