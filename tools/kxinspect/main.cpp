// kxinspect: prints what the agents' shared region holds (see --help).
#include <windows.h>

#include <cmath>
#include <optional>

#include "console_io.h"
#include "inspect_options.h"
#include "kxagent_version.h"
#include "region_report.h"
#include "report_json.h"
#include "report_text.h"
#include "report_watch.h"
#include "win32/region_snapshot.h"
#include "win32/text_convert.h"
#include "win32/window_owner.h"

namespace kx {
namespace {

// The formatters end their documents with a line end; PrintLine adds its own.
void PrintDocument(const std::string& document) {
  PrintLine(std::string_view(document).substr(0, document.size() - 1));
}

// Set by Ctrl-C, Ctrl-Break or the console's closing during a watch: the
// frame being copied is finished, so that the region's mutex is never left
// abandoned, and the watch ends.
HANDLE stopWatching = nullptr;

BOOL WINAPI OnConsoleControl(DWORD) {
  SetEvent(stopWatching);
  return TRUE;
}

// The report of one copy of the region, or nothing with the exit code and
// what was printed instead (no region, or a copy that failed).
std::optional<RegionReport> ReadReport(const InspectOptions& options, int& exitCode) {
  const auto waitMs = static_cast<uint32_t>(std::lround(options.waitSeconds * 1000));
  RegionSnapshot snapshot = TakeRegionSnapshot(Utf8ToWide(options.regionName), waitMs);
  switch (snapshot.outcome) {
    case RegionSnapshot::Outcome::kNoRegion:
      options.json ? PrintDocument(FormatNoRegionJson()) : PrintLine(snapshot.note);
      exitCode = 0;
      return std::nullopt;
    case RegionSnapshot::Outcome::kFailed:
      PrintErrorLine("kxinspect: " + snapshot.note);
      exitCode = 1;
      return std::nullopt;
    case RegionSnapshot::Outcome::kCopied:
    case RegionSnapshot::Outcome::kUnlocked:
      break;
  }
  const RegionView view(snapshot.bytes.data(), snapshot.bytes.size());
  Win32WindowOwners windows;
  RegionReport report = InspectRegion(view, windows);
  if (!snapshot.note.empty()) {
    report.notes.insert(report.notes.begin(), snapshot.note);
  }
  exitCode = 0;
  return report;
}

void PrintReport(const InspectOptions& options, const RegionReport& report) {
  PrintDocument(options.json ? FormatReportJson(report) : FormatReportText(report));
}

int Inspect(const InspectOptions& options) {
  int exitCode = 0;
  if (const auto report = ReadReport(options, exitCode)) {
    PrintReport(options, *report);
  }
  return exitCode;
}

// Redraws the report every interval until Ctrl-C or the last frame. A frame
// without a region (every agent ended) says so and the watch goes on.
int Watch(const InspectOptions& options) {
  stopWatching = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
  const auto intervalMs = static_cast<DWORD>(std::lround(*options.watchSeconds * 1000));
  std::optional<RegionReport> previous;
  int exitCode = 0;
  for (int64_t frame = 1; options.frames == 0 || frame <= options.frames; ++frame) {
    // Into a pipe or a file the frames follow each other, a blank line apart.
    if (!options.json && !ClearConsole() && frame > 1) {
      PrintLine("");
    }
    std::optional<RegionReport> report = ReadReport(options, exitCode);
    if (report) {
      if (previous) {
        CompareWithPreviousFrame(*previous, *report);
      }
      report->frame = frame;
      report->frames = options.frames;
      PrintReport(options, *report);
    }
    previous = std::move(report);
    const bool last = options.frames != 0 && frame == options.frames;
    if (last || WaitForSingleObject(stopWatching, intervalMs) == WAIT_OBJECT_0) {
      break;
    }
  }
  return exitCode;
}

}  // namespace
}  // namespace kx

int main() {
  kx::UseUtf8Console();
  std::string error;
  const auto options = kx::ParseInspectOptions(kx::CommandLineArguments(), error);
  if (!options) {
    kx::PrintErrorLine("kxinspect: " + error);
    return 2;
  }
  if (options->help) {
    kx::PrintLine(kx::kInspectUsage);
    return 0;
  }
  if (options->version) {
    kx::PrintLine("kxinspect " KXAGENT_VERSION_STRING);
    return 0;
  }
  return options->watchSeconds ? kx::Watch(*options) : kx::Inspect(*options);
}
