/*
 * Reads the manifest line by line into entries, splitting the last field into single needs. It is
 * all or nothing: the first malformed line ends the reading with an error naming file and line,
 * and the entries read so far are dropped.
 */
#include "manifest.h"

#include <fstream>
#include <sstream>

namespace kx::bundle {

namespace {

std::vector<std::string> SplitNeeds(const std::string& field) {
  std::vector<std::string> needs;
  // The field cannot be left out, as the caller extracts three words from the line, so "-" stands
  // for no needs.
  if (field == "-") {
    return needs;
  }
  std::istringstream parts(field);
  std::string need;
  while (std::getline(parts, need, ',')) {
    needs.push_back(need);
  }
  return needs;
}

}  // namespace

std::optional<std::vector<ManifestEntry>> ReadManifest(const std::filesystem::path& path,
                                                       std::string& error) {
  std::ifstream file(path);
  if (!file) {
    error = "cannot read " + path.string();
    return std::nullopt;
  }
  std::vector<ManifestEntry> entries;
  std::string line;
  int number = 0;
  while (std::getline(file, line)) {
    ++number;
    // With its '\r' left on, a blank line would not be empty and would be rejected as malformed.
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    if (line.empty() || line[0] == '#') {
      continue;
    }
    std::istringstream fields(line);
    ManifestEntry entry;
    std::string needs;
    // Extraction stops at white space, so a list such as "elevated,no-launcher" must contain none.
    // A limit of 0 or less is refused like a missing field.
    if (!(fields >> entry.executable >> entry.timeLimitSeconds >> needs) ||
        entry.timeLimitSeconds <= 0) {
      error = path.string() + ":" + std::to_string(number) +
              ": expected <executable> <seconds> <needs>";
      return std::nullopt;
    }
    entry.needs = SplitNeeds(needs);
    entries.push_back(entry);
  }
  return entries;
}

}  // namespace kx::bundle
