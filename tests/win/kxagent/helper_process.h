// Runs one of the agent's helper programs, writes command lines to its stdin
// and reads its stdout lines.
#pragma once

#include <string>

#include "child_process.h"

namespace kx::test {

class HelperProcess : public ChildProcess {
 public:
  // Starts "<program>.exe <arguments>". While a read waits, the calling
  // thread dispatches its own window messages through AgentPumpMessage, so
  // that a helper blocked in a request to this process's agent is answered.
  HelperProcess(const std::wstring& program, const std::wstring& arguments);
  // Closes the helper's stdin and gives it a moment to end on its own
  // before it is killed.
  ~HelperProcess();
  // Writes the command and reads its answer.
  std::string Ask(const std::string& command);
};

}  // namespace kx::test
