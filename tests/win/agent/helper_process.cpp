#include "helper_process.h"

#include <vector>

#include "kx_ordinals.h"

namespace kx::test {

namespace {

// Bound on any one wait for a helper, so that a broken helper fails the
// test instead of hanging the run.
constexpr DWORD kHelperWaitMilliseconds = 60000;

std::wstring ProgramPath(const std::wstring& program) {
  std::vector<wchar_t> path(MAX_PATH);
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  std::wstring self(path.data(), length);
  return self.substr(0, self.find_last_of(L"\\/") + 1) + program + L".exe";
}

}  // namespace

HelperProcess::HelperProcess(const std::wstring& program, const std::wstring& arguments) {
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  HANDLE childOutput = nullptr;
  HANDLE childInput = nullptr;
  if (!CreatePipe(&output_, &childOutput, &inherit, 0)) {
    output_ = nullptr;
    return;
  }
  if (!CreatePipe(&childInput, &input_, &inherit, 0)) {
    input_ = nullptr;
    CloseHandle(childOutput);
    return;
  }
  // Only the child's ends are inherited, so that its exit ends our reads,
  // and none of this process's own standard handles: a copy of the test
  // runner's output pipe held elsewhere keeps the runner waiting.
  SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(input_, HANDLE_FLAG_INHERIT, 0);
  for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    SetHandleInformation(GetStdHandle(which), HANDLE_FLAG_INHERIT, 0);
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = childOutput;
  startup.hStdError = childOutput;
  startup.hStdInput = childInput;
  const std::wstring path = ProgramPath(program);
  std::wstring commandLine = L"\"" + path + L"\" " + arguments;
  PROCESS_INFORMATION info{};
  if (CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                     &startup, &info)) {
    process_ = info.hProcess;
    processId_ = info.dwProcessId;
    CloseHandle(info.hThread);
  }
  CloseHandle(childOutput);
  CloseHandle(childInput);
}

HelperProcess::~HelperProcess() {
  if (input_ != nullptr) {
    CloseHandle(input_);
  }
  if (process_ != nullptr && WaitForSingleObject(process_, 5000) == WAIT_TIMEOUT) {
    Kill();
  }
  if (process_ != nullptr) {
    CloseHandle(process_);
  }
  if (output_ != nullptr) {
    CloseHandle(output_);
  }
}

void HelperProcess::WriteLine(const std::string& line) {
  const std::string text = line + "\n";
  DWORD written = 0;
  if (input_ != nullptr) {
    WriteFile(input_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }
}

bool HelperProcess::ReadByte(char& c) {
  const ULONGLONG deadline = GetTickCount64() + kHelperWaitMilliseconds;
  for (;;) {
    DWORD available = 0;
    if (output_ == nullptr || !PeekNamedPipe(output_, nullptr, 0, nullptr, &available, nullptr)) {
      return false;
    }
    if (available > 0) {
      DWORD got = 0;
      return ReadFile(output_, &c, 1, &got, nullptr) && got == 1;
    }
    while (Kx().AgentPumpMessage()) {
    }
    if (GetTickCount64() > deadline) {
      return false;
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
  }
}

std::string HelperProcess::ReadLine() {
  std::string line;
  char c = 0;
  while (ReadByte(c)) {
    if (c == '\n') {
      return line;
    }
    if (c != '\r') {
      line += c;
    }
  }
  return line.empty() ? "<eof>" : line;
}

std::string HelperProcess::Ask(const std::string& command) {
  WriteLine(command);
  return ReadLine();
}

std::string HelperProcess::ReadLineStartingWith(const std::string& prefix) {
  for (;;) {
    std::string line = ReadLine();
    if (line == "<eof>" || line.rfind(prefix, 0) == 0) {
      return line;
    }
  }
}

void HelperProcess::Kill() {
  if (process_ != nullptr && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
    TerminateProcess(process_, 99);
    WaitForSingleObject(process_, kHelperWaitMilliseconds);
  }
}

int HelperProcess::WaitForExit() {
  DWORD code = 0;
  if (process_ == nullptr ||
      WaitForSingleObject(process_, kHelperWaitMilliseconds) != WAIT_OBJECT_0 ||
      !GetExitCodeProcess(process_, &code)) {
    return -1;
  }
  return static_cast<int>(code);
}

}  // namespace kx::test
