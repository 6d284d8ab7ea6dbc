// Runs kxpeer.exe, kxinspect.exe or the example game as a real process.
#pragma once

#include <string>

#include "child_process.h"

namespace kx::test {

// Runs a tool to its end: its exit code, and everything it printed; -1 when
// it did not end in time, or could not be started (the output says why).
int RunTool(const std::wstring& program, const std::wstring& arguments, std::string& output);

}  // namespace kx::test
