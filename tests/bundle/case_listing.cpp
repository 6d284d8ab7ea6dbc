/*
 * Reads the listing line by line, remembering the last suite heading and making one TestCase for
 * each indented name below it. Lines with no name are skipped and leave the suite as it was.
 */
#include "case_listing.h"

#include <sstream>

namespace kx::bundle {

namespace {

// The name at the start of a listing line, without indent, note or line end.
std::string NameOf(const std::string& line) {
  const size_t first = line.find_first_not_of(' ');
  if (first == std::string::npos) {
    return "";
  }
  // "  Adds/0  # GetParam() = 3" gives "Adds/0".
  const size_t end = line.find_first_of(" #\r", first);
  return line.substr(first, end == std::string::npos ? std::string::npos : end - first);
}

bool IsDisabled(const std::string& name) {
  return name.rfind("DISABLED_", 0) == 0;
}

}  // namespace

std::vector<TestCase> ParseListing(const std::string& executable, const std::string& listing) {
  std::vector<TestCase> cases;
  std::istringstream lines(listing);
  std::string line;
  std::string suite;
  while (std::getline(lines, line)) {
    const std::string name = NameOf(line);
    if (name.empty()) {
      continue;
    }
    if (line[0] != ' ') {
      // A heading without the final dot, such as a banner the program prints first, clears the
      // suite, so that indented lines after it are not taken for cases.
      suite = name.back() == '.' ? name.substr(0, name.size() - 1) : "";
      continue;
    }
    if (suite.empty()) {
      continue;
    }
    TestCase test_case;
    test_case.executable = executable;
    test_case.suite = suite;
    test_case.name = name;
    if (IsDisabled(suite) || IsDisabled(name)) {
      test_case.skipReason =
          "disabled in its source (another case runs it in a process of its own)";
    }
    cases.push_back(test_case);
  }
  return cases;
}

}  // namespace kx::bundle
