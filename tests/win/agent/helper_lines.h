// The line protocol between the agent tests and their helper programs: one
// command per line on the helper's stdin, one "key=value ..." line per event
// or answer on its stdout. Byte strings travel as lowercase hex.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "line_fields.h"

namespace kx::test {

inline int HexDigit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  return -1;
}

// The bytes of a hex text; a malformed text gives what decoded before it.
inline std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    const int high = HexDigit(hex[i]);
    const int low = HexDigit(hex[i + 1]);
    if (high < 0 || low < 0) {
      break;
    }
    bytes += static_cast<char>(high << 4 | low);
  }
  return bytes;
}

// The words of a command line, split at single spaces; empty words stay.
inline std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  size_t start = 0;
  for (;;) {
    const size_t space = line.find(' ', start);
    words.push_back(line.substr(start, space - start));
    if (space == std::string::npos) {
      return words;
    }
    start = space + 1;
  }
}

}  // namespace kx::test
