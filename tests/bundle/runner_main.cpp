// kxtestrun: runs every case of the bundle's test executables on this
// machine, one process per case with its time limit, one case at a time,
// and writes the results beside itself: kxtests-results.xml (JUnit) and
// kxtests-results.txt (the lines it printed).
//   kxtestrun [--filter <patterns>] [--list]
//   kxtestrun --help
// Exit code 0 when no case failed, 1 when one did, 2 for a usage or bundle
// error, a filter that selects no case among them.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "case_listing.h"
#include "console_report.h"
#include "machine.h"
#include "manifest.h"
#include "name_filter.h"
#include "run_case.h"

namespace kx::bundle {

namespace {

constexpr char kUsage[] =
    "usage: kxtestrun [--filter <patterns>] [--list]\n"
    "       kxtestrun --help\n"
    "  --filter  only the cases whose names (executable.Suite.Case) match: GoogleTest's\n"
    "            syntax, patterns separated by ':', '*' and '?' as wildcards, and\n"
    "            patterns after '-' excluded, e.g. --filter=agent_tests.*-*Flood*;\n"
    "            a filter that matches no case is an error (exit code 2)\n"
    "  --list    print the cases and why any would be skipped, run none\n"
    "  --help    this text\n"
    "Writes kxtests-results.xml (JUnit) and kxtests-results.txt beside itself.\n"
    "Exit code 0 when no case failed, 1 when one did, 2 for a usage or bundle error.\n";

struct Options {
  std::string filter;
  bool listOnly = false;
};

// Gives nullopt for anything it does not know, which makes main print the usage. A "--filter" in
// last place has no value and falls through to that as well. If the filter is given twice, the
// later one holds.
std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--list") {
      options.listOnly = true;
    } else if (argument == "--filter" && i + 1 < argc) {
      options.filter = argv[++i];
    } else if (argument.rfind("--filter=", 0) == 0) {
      options.filter = argument.substr(std::strlen("--filter="));
    } else {
      return std::nullopt;
    }
  }
  return options;
}

// Goes by the running executable and not the current directory, so the manifest is found and the
// results are placed beside the runner wherever it is started from.
std::filesystem::path RunnerFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return std::filesystem::path(path).parent_path();
}

// A case that stands for an executable whose cases could not be listed.
CaseRecord ListingFailure(const ManifestEntry& entry, const ChildRun& run) {
  CaseRecord record;
  record.testCase.executable = entry.executable;
  record.testCase.suite = "listing";
  record.testCase.name = "cases";
  // Supplies the seconds and output, and tells a timeout from other failures. Any other outcome is
  // replaced below, because a listing never reports a case as OK or skipped.
  record.result = ReadCaseRun(record.testCase, run);
  if (record.result.outcome != Outcome::kTimedOut) {
    record.result.outcome = Outcome::kFailed;
    record.result.message =
        "its cases could not be listed (" +
        (run.started ? "exit code " + std::to_string(run.exitCode) : run.output) + ")";
  }
  return record;
}

// The selected cases of one executable, with the reason for any that
// cannot run here.
std::vector<TestCase> SelectedCases(const ManifestEntry& entry, const std::string& listing,
                                    const Options& options, const Machine& machine) {
  std::vector<TestCase> selected;
  for (TestCase& test_case : ParseListing(entry.executable, listing)) {
    if (!FilterSelects(options.filter, test_case.FullName())) {
      continue;
    }
    test_case.timeLimitSeconds = entry.timeLimitSeconds;
    // The first reason stays. ParseListing may already have set one, as it does for disabled
    // cases, and then the needs are not consulted; otherwise they are tried in manifest order
    // until one is unmet.
    for (const std::string& need : entry.needs) {
      if (test_case.skipReason.empty()) {
        test_case.skipReason = UnmetNeed(machine, need);
      }
    }
    selected.push_back(test_case);
  }
  return selected;
}

// Runs (or lists) the entry's selected cases; the number of them.
size_t RunEntry(const ManifestEntry& entry, const Options& options, const Machine& machine,
                const std::filesystem::path& folder, ConsoleReport& report,
                std::vector<CaseRecord>& records) {
  const ChildRun listing = ListCases(folder, entry.executable, entry.timeLimitSeconds);
  if (!listing.started || listing.timedOut || listing.exitCode != 0) {
    records.push_back(ListingFailure(entry, listing));
    report.Case(records.back());
    return 0;
  }
  const std::vector<TestCase> selected = SelectedCases(entry, listing.output, options, machine);
  for (const TestCase& test_case : selected) {
    CaseRecord record{test_case, {}};
    if (!test_case.skipReason.empty()) {
      record.result.message = test_case.skipReason;
    } else if (options.listOnly) {
      report.Line("         " + test_case.FullName());
      continue;
    } else {
      record.result = RunCase(folder, test_case);
    }
    records.push_back(record);
    report.Case(record);
  }
  return selected.size();
}

// Binary mode keeps "\n" from becoming "\r\n" on Windows. A file that cannot be opened leaves the
// stream failed, which yields false.
bool WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
  return static_cast<bool>(file);
}

int Run(const Options& options) {
  const std::filesystem::path folder = RunnerFolder();
  std::string error;
  const auto manifest = ReadManifest(folder / "tests.txt", error);
  if (!manifest) {
    std::fprintf(stderr, "kxtestrun: %s\n", error.c_str());
    return 2;
  }
  const Machine machine = InspectMachine();
  ConsoleReport report;
  report.Line("kxagent tests on Windows " + machine.windowsVersion +
              (machine.wine ? " (Wine)" : "") + ", integrity " + machine.integrityLevel + ", " +
              (machine.elevated ? "elevated" : "not elevated"));
  std::vector<CaseRecord> records;
  size_t selected = 0;
  for (const ManifestEntry& entry : *manifest) {
    selected += RunEntry(entry, options, machine, folder, report, records);
  }
  // A filter with a typing error (or an empty bundle) would otherwise pass
  // as a run in which nothing failed.
  if (selected == 0 && records.empty()) {
    if (options.filter.empty()) {
      std::fputs("kxtestrun: the executables of tests.txt list no case\n", stderr);
    } else {
      std::fprintf(stderr, "kxtestrun: the filter \"%s\" matches no case of this bundle\n",
                   options.filter.c_str());
    }
    return 2;
  }
  if (options.listOnly) {
    return 0;
  }
  report.Summary(records);
  const bool written = WriteFile(folder / "kxtests-results.xml", JUnitXml(records, machine)) &&
                       WriteFile(folder / "kxtests-results.txt", report.Text());
  if (!written) {
    std::fprintf(stderr, "kxtestrun: the results could not be written into %s\n",
                 folder.string().c_str());
    return 2;
  }
  for (const CaseRecord& record : records) {
    if (record.result.outcome == Outcome::kFailed || record.result.outcome == Outcome::kTimedOut) {
      return 1;
    }
  }
  return 0;
}

}  // namespace

}  // namespace kx::bundle

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kx::bundle::kUsage, stdout);
    return 0;
  }
  const auto options = kx::bundle::ParseOptions(argc, argv);
  if (!options) {
    std::fputs(kx::bundle::kUsage, stderr);
    return 2;
  }
  return kx::bundle::Run(*options);
}
