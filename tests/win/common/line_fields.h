// Reading the "key=value ..." lines that helper programs print.
#pragma once

#include <string>

namespace kx::test {

// The value of `key=` in a line, or "" when absent.
inline std::string Field(const std::string& line, const std::string& key) {
  const std::string marker = key + "=";
  size_t at = line.find(marker);
  while (at != std::string::npos && at != 0 && line[at - 1] != ' ') {
    at = line.find(marker, at + 1);
  }
  if (at == std::string::npos) {
    return "";
  }
  const size_t start = at + marker.size();
  return line.substr(start, line.find(' ', start) - start);
}

}  // namespace kx::test
