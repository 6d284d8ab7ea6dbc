#include "tool_process.h"

#include <vector>

namespace kx::test {

namespace {

std::wstring BesideSelf(const std::wstring& program) {
  std::vector<wchar_t> path(MAX_PATH);
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  std::wstring self(path.data(), length);
  return self.substr(0, self.find_last_of(L"\\/") + 1) + program + L".exe";
}

}  // namespace

ToolProcess::ToolProcess(const std::wstring& program, const std::wstring& arguments,
                         DWORD creationFlags) {
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&pipe_, &writeEnd, &inherit, 0)) {
    pipe_ = nullptr;
    return;
  }
  // Only the write end goes to the child, so that its exit ends our reads.
  SetHandleInformation(pipe_, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  const std::wstring path = BesideSelf(program);
  std::wstring commandLine = L"\"" + path + L"\" " + arguments;
  PROCESS_INFORMATION info{};
  if (CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, TRUE, creationFlags,
                     nullptr, nullptr, &startup, &info)) {
    process_ = info.hProcess;
    processId_ = info.dwProcessId;
    CloseHandle(info.hThread);
  }
  CloseHandle(writeEnd);
}

ToolProcess::~ToolProcess() {
  Kill();
  if (process_ != nullptr) {
    CloseHandle(process_);
  }
  if (pipe_ != nullptr) {
    CloseHandle(pipe_);
  }
}

bool ToolProcess::ReadLine(std::string& line) {
  line.clear();
  char c = 0;
  DWORD got = 0;
  while (pipe_ != nullptr && ReadFile(pipe_, &c, 1, &got, nullptr) && got == 1) {
    output_ += c;
    if (c == '\n') {
      return true;
    }
    if (c != '\r') {
      line += c;
    }
  }
  return !line.empty();
}

std::string ToolProcess::ReadLineContaining(const std::string& text) {
  std::string line;
  while (ReadLine(line)) {
    if (line.find(text) != std::string::npos) {
      return line;
    }
  }
  return "<eof>";
}

int ToolProcess::Finish(DWORD milliseconds) {
  std::string line;
  while (ReadLine(line)) {
  }
  DWORD code = 0;
  if (process_ == nullptr || WaitForSingleObject(process_, milliseconds) != WAIT_OBJECT_0 ||
      !GetExitCodeProcess(process_, &code)) {
    return -1;
  }
  return static_cast<int>(code);
}

void ToolProcess::Kill() {
  if (process_ != nullptr && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
    TerminateProcess(process_, 99);
    WaitForSingleObject(process_, 10000);
  }
}

int RunTool(const std::wstring& program, const std::wstring& arguments, std::string& output) {
  ToolProcess tool(program, arguments);
  const int code = tool.Finish();
  output = tool.Output();
  return code;
}

}  // namespace kx::test
