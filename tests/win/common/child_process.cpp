#include "child_process.h"

#include <utility>

#include "test_folder.h"

namespace kx::test {

namespace {

// The most bytes taken from the pipe in one read.
constexpr DWORD kReadChunk = 4096;
// The pause between two looks at an empty pipe when the caller has nothing
// else to do meanwhile.
constexpr DWORD kIdleMilliseconds = 1;

// A copy of the test runner's output pipe inherited by a child (and from it
// by Wine's service processes) keeps the runner waiting after the test ends.
void KeepOwnStandardHandlesFromChildren() {
  for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    SetHandleInformation(GetStdHandle(which), HANDLE_FLAG_INHERIT, 0);
  }
}

// Every child joins one job that ends them all when this process ends,
// however it ends: a test that crashes leaves no child holding a lock, a
// region or the runner's output behind.
HANDLE ChildrenJob() {
  static const ScopedHandle job = [] {
    ScopedHandle created(CreateJobObjectW(nullptr, nullptr));
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (created) {
      SetInformationJobObject(created.Get(), JobObjectExtendedLimitInformation, &limits,
                              sizeof(limits));
    }
    return created;
  }();
  return job.Get();
}

}  // namespace

ChildProcess::ChildProcess(const std::wstring& program, const std::wstring& arguments,
                           DWORD creationFlags, std::function<void()> whileWaiting)
    : whileWaiting_(std::move(whileWaiting)) {
  // Before the pipes exist: a standard handle left behind by a console this
  // process has freed may carry the value a new pipe end is about to get.
  KeepOwnStandardHandlesFromChildren();
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  HANDLE ownOutput = nullptr;
  HANDLE ownInput = nullptr;
  HANDLE childOutputEnd = nullptr;
  HANDLE childInputEnd = nullptr;
  if (!CreatePipe(&ownOutput, &childOutputEnd, &inherit, 0)) {
    startError_ = GetLastError();
    return;
  }
  outputPipe_.Reset(ownOutput);
  const ScopedHandle childOutput(childOutputEnd);
  if (!CreatePipe(&childInputEnd, &ownInput, &inherit, 0)) {
    startError_ = GetLastError();
    return;
  }
  input_.Reset(ownInput);
  const ScopedHandle childInput(childInputEnd);
  // Only the child's ends are inherited, so that its exit ends our reads.
  SetHandleInformation(outputPipe_.Get(), HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(input_.Get(), HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = childOutput.Get();
  startup.hStdError = childOutput.Get();
  startup.hStdInput = childInput.Get();
  const std::wstring path = BesideTestExecutable(program + L".exe");
  std::wstring commandLine = L"\"" + path + L"\" " + arguments;
  PROCESS_INFORMATION info{};
  if (CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, TRUE, creationFlags,
                     nullptr, nullptr, &startup, &info)) {
    process_.Reset(info.hProcess);
    processId_ = info.dwProcessId;
    AssignProcessToJobObject(ChildrenJob(), info.hProcess);
    // Only the process handle is kept.
    const ScopedHandle thread(info.hThread);
  } else {
    startError_ = GetLastError();
  }
}

ChildProcess::~ChildProcess() {
  Kill();
}

void ChildProcess::WriteLine(const std::string& line) {
  const std::string text = line + "\n";
  DWORD written = 0;
  if (input_) {
    WriteFile(input_.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }
}

void ChildProcess::CloseInput() {
  input_.Reset();
}

bool ChildProcess::ReadMore(ULONGLONG deadline) {
  if (!outputPipe_) {
    return false;
  }
  for (;;) {
    DWORD available = 0;
    // Once the child closed its end the peek fails, under Wine even while
    // bytes it wrote are still unread; a read then takes those bytes without
    // blocking, or fails too.
    if (!PeekNamedPipe(outputPipe_.Get(), nullptr, 0, nullptr, &available, nullptr) ||
        available > 0) {
      return ReadAvailable(available > 0 && available < kReadChunk ? available : kReadChunk);
    }
    if (GetTickCount64() > deadline) {
      return false;
    }
    if (whileWaiting_) {
      whileWaiting_();
    } else {
      Sleep(kIdleMilliseconds);
    }
  }
}

bool ChildProcess::ReadAvailable(DWORD most) {
  char chunk[kReadChunk];
  DWORD got = 0;
  if (!ReadFile(outputPipe_.Get(), chunk, most, &got, nullptr) || got == 0) {
    return false;
  }
  output_.append(chunk, got);
  return true;
}

std::string ChildProcess::ReadLine() {
  const ULONGLONG deadline = GetTickCount64() + kChildWaitMilliseconds;
  size_t end = output_.find('\n', lineStart_);
  while (end == std::string::npos) {
    const size_t searched = output_.size();
    if (!ReadMore(deadline)) {
      break;
    }
    end = output_.find('\n', searched);
  }
  if (end == std::string::npos && lineStart_ == output_.size()) {
    return kEndOfOutput;
  }
  const size_t stop = end == std::string::npos ? output_.size() : end;
  std::string line;
  for (size_t i = lineStart_; i < stop; ++i) {
    if (output_[i] != '\r') {
      line += output_[i];
    }
  }
  lineStart_ = end == std::string::npos ? stop : end + 1;
  return line;
}

std::string ChildProcess::ReadLineStartingWith(const std::string& prefix) {
  for (;;) {
    std::string line = ReadLine();
    if (line == kEndOfOutput || line.rfind(prefix, 0) == 0) {
      return line;
    }
  }
}

std::string ChildProcess::ReadLineContaining(const std::string& text) {
  for (;;) {
    std::string line = ReadLine();
    if (line == kEndOfOutput || line.find(text) != std::string::npos) {
      return line;
    }
  }
}

int ChildProcess::WaitForExit(DWORD milliseconds) {
  DWORD code = 0;
  if (!process_ || WaitForSingleObject(process_.Get(), milliseconds) != WAIT_OBJECT_0 ||
      !GetExitCodeProcess(process_.Get(), &code)) {
    return -1;
  }
  return static_cast<int>(code);
}

int ChildProcess::Finish(DWORD milliseconds) {
  while (ReadLine() != kEndOfOutput) {
  }
  return WaitForExit(milliseconds);
}

void ChildProcess::Kill() {
  if (process_ && WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT) {
    TerminateProcess(process_.Get(), 99);
    WaitForSingleObject(process_.Get(), kChildWaitMilliseconds);
  }
}

}  // namespace kx::test
