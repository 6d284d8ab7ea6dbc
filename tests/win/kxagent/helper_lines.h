// The line protocol between the agent tests and their helper programs: one
// command per line on the helper's stdin, one "key=value ..." line per event
// or answer on its stdout. Byte strings travel as lowercase hex.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "line_fields.h"

namespace kx::test {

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
