// Runs one program to its end or its time limit, with its output captured.
#pragma once

#include <filesystem>
#include <string>

namespace kx::bundle {

struct ChildRun {
  bool started = false;
  bool timedOut = false;
  unsigned long exitCode = 0;
  double seconds = 0;
  // stdout and stderr together, as the program wrote them; for a program
  // that could not be started, why.
  std::string output;
};

// Runs `command_line` in `folder` with stdin empty. The program and every
// process it starts run in one job object, which is ended with them when
// the program ends or passes `time_limit_seconds`: no helper outlives its
// case.
ChildRun RunChild(const std::wstring& command_line, const std::filesystem::path& folder,
                  int time_limit_seconds);

}  // namespace kx::bundle
