#include "tool_process.h"

#include <windows.h>

#include <string>

namespace kx::test {

int RunTool(const std::wstring& program, const std::wstring& arguments, std::string& output) {
  ChildProcess tool(program, arguments);
  if (!tool.Started()) {
    // Said in the output, so that a failed expectation on it shows why.
    output = "the tool did not start (error " + std::to_string(tool.StartError()) + ")";
    return -1;
  }
  const int code = tool.Finish();
  output = tool.Output();
  return code;
}

}  // namespace kx::test
