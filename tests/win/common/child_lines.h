// What a helper program of the Windows tests writes and reads: one line per
// answer or event on stdout, flushed at once so that the test reads it while
// the helper runs, and one command per line on stdin.
#pragma once

#include <windows.h>

#include <cstdio>
#include <iostream>
#include <string>

namespace kx::test {

inline void PrintLine(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

// Announces the helper with "ready pid=<id>", then hands each command line
// of stdin (a CR before its end dropped) to `handle`, until "exit" or the
// end of the input.
template <typename Handle>
int ServeCommandLines(Handle handle) {
  PrintLine("ready pid=" + std::to_string(GetCurrentProcessId()));
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    if (line == "exit") {
      break;
    }
    handle(line);
  }
  return 0;
}

}  // namespace kx::test
