#include "tool_process.h"

namespace kx::test {

int RunTool(const std::wstring& program, const std::wstring& arguments, std::string& output) {
  ChildProcess tool(program, arguments);
  const int code = tool.Finish();
  output = tool.Output();
  return code;
}

}  // namespace kx::test
