/*
 * Decides whether a case name passes a filter. FilterSelects cuts the filter at its first '-',
 * AnyMatches tries the patterns of each half, and Matches compares one pattern with the whole
 * name.
 */
#include "name_filter.h"

#include <sstream>

namespace kx::bundle {

namespace {

bool Matches(const char* pattern, const char* name) {
  for (; *pattern != '\0'; ++pattern, ++name) {
    if (*pattern == '*') {
      // The star tries every remaining tail of the name, the empty one included, so this loop
      // always returns. Without a star the lengths must agree: "a.B" fails on "a.B.C" because ".C"
      // is left over.
      for (const char* rest = name;; ++rest) {
        if (Matches(pattern + 1, rest)) {
          return true;
        }
        if (*rest == '\0') {
          return false;
        }
      }
    }
    if (*name == '\0' || (*pattern != '?' && *pattern != *name)) {
      return false;
    }
  }
  return *name == '\0';
}

bool AnyMatches(const std::string& patterns, const std::string& name) {
  std::istringstream parts(patterns);
  std::string pattern;
  while (std::getline(parts, pattern, ':')) {
    if (!pattern.empty() && Matches(pattern.c_str(), name.c_str())) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool FilterSelects(const std::string& filter, const std::string& name) {
  const size_t dash = filter.find('-');
  const std::string positive = filter.substr(0, dash);
  const std::string negative = dash == std::string::npos ? "" : filter.substr(dash + 1);
  // An empty positive half admits every name, which is how "-*Flood*" selects all but the matching
  // ones. Exclusion wins: "*-*.C" rejects "a.B.C" although "*" matches it.
  return (positive.empty() || AnyMatches(positive, name)) && !AnyMatches(negative, name);
}

}  // namespace kx::bundle
