// kxinspect: prints what the agents' shared region holds (see --help).
#include <windows.h>

#include <cmath>

#include "console_io.h"
#include "inspect_options.h"
#include "kxagent_version.h"
#include "region_report.h"
#include "region_snapshot.h"
#include "report_json.h"
#include "report_text.h"
#include "text/text_convert.h"

namespace kx {
namespace {

// The formatters end their documents with a line end; PrintLine adds its own.
void PrintDocument(const std::string& document) {
  PrintLine(std::string_view(document).substr(0, document.size() - 1));
}

int Inspect(const InspectOptions& options) {
  const auto waitMs = static_cast<uint32_t>(std::lround(options.waitSeconds * 1000));
  RegionSnapshot snapshot = TakeRegionSnapshot(Utf8ToWide(options.regionName), waitMs);
  switch (snapshot.outcome) {
    case RegionSnapshot::Outcome::kNoRegion:
      options.json ? PrintDocument(FormatNoRegionJson()) : PrintLine(snapshot.note);
      return 0;
    case RegionSnapshot::Outcome::kFailed:
      PrintErrorLine("kxinspect: " + snapshot.note);
      return 1;
    case RegionSnapshot::Outcome::kCopied:
    case RegionSnapshot::Outcome::kUnlocked:
      break;
  }
  const RegionView view(snapshot.bytes.data(), snapshot.bytes.size());
  RegionReport report = InspectRegion(view, [](uint64_t window) {
    return IsWindow(reinterpret_cast<HWND>(static_cast<uintptr_t>(window))) != FALSE;
  });
  if (!snapshot.note.empty()) {
    report.notes.insert(report.notes.begin(), snapshot.note);
  }
  PrintDocument(options.json ? FormatReportJson(report) : FormatReportText(report));
  return 0;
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
  return kx::Inspect(*options);
}
