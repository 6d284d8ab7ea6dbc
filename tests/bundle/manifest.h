// The bundle's list of test executables, tests.txt beside the runner: one
// line per executable with its time limit per case and what it needs,
//   agent_tests 300 -
//   launcher_tests 300 elevated,no-launcher
// '#' starts a comment line.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kx::bundle {

struct ManifestEntry {
  std::string executable;
  int timeLimitSeconds = 0;
  std::vector<std::string> needs;
};

// The entries of the manifest, or nullopt with `error` set when it cannot be
// read or a line is malformed.
std::optional<std::vector<ManifestEntry>> ReadManifest(const std::filesystem::path& path,
                                                       std::string& error);

}  // namespace kx::bundle
