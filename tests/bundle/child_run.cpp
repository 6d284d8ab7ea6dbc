#include "child_run.h"

#include <windows.h>

#include <chrono>
#include <memory>
#include <mutex>

namespace kx::bundle {

namespace {

// Owns one handle.
class Handle {
 public:
  explicit Handle(HANDLE handle = nullptr) : handle_(handle) {}
  ~Handle() { Reset(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE Get() const { return handle_; }
  void Reset() {
    if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) {
      CloseHandle(handle_);
    }
    handle_ = nullptr;
  }

 private:
  HANDLE handle_;
};

// A job that ends every process in it when its last handle closes.
HANDLE MakeKillingJob() {
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (job == nullptr) {
    return nullptr;
  }
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof(limits));
  return job;
}

// What the collecting thread has read so far; shared with it, so that a
// thread left behind on a pipe that never ends owns what it writes into.
struct Collected {
  explicit Collected(HANDLE read_end) : pipe(read_end) {}
  ~Collected() { CloseHandle(pipe); }
  Collected(const Collected&) = delete;
  Collected& operator=(const Collected&) = delete;
  HANDLE pipe;
  std::mutex lock;
  std::string output;
};

DWORD WINAPI Collect(void* parameter) {
  const std::shared_ptr<Collected> collected(*static_cast<std::shared_ptr<Collected>*>(parameter));
  delete static_cast<std::shared_ptr<Collected>*>(parameter);
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(collected->pipe, buffer, sizeof(buffer), &got, nullptr) && got > 0) {
    const std::lock_guard<std::mutex> guard(collected->lock);
    collected->output.append(buffer, got);
  }
  return 0;
}

// Waits for the collecting thread to read to the pipe's end; a pipe that a
// helper outside the job keeps open is given up after a while.
void FinishCollecting(HANDLE thread) {
  constexpr DWORD kPatienceMs = 10000;
  if (WaitForSingleObject(thread, kPatienceMs) == WAIT_TIMEOUT) {
    CancelSynchronousIo(thread);
    WaitForSingleObject(thread, kPatienceMs);
  }
}

std::string LastErrorText(const char* what) {
  return std::string(what) + " failed, error " + std::to_string(GetLastError());
}

// Starts the program suspended, with stdin empty and stdout and stderr into
// `output`.
bool StartSuspended(const std::wstring& command_line, const std::filesystem::path& folder,
                    HANDLE output, PROCESS_INFORMATION& process) {
  SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), nullptr, TRUE};
  Handle nothing(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                             OPEN_EXISTING, 0, nullptr));
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nothing.Get();
  startup.hStdOutput = output;
  startup.hStdError = output;
  std::wstring mutable_line = command_line;
  return CreateProcessW(nullptr, mutable_line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED,
                        nullptr, folder.wstring().c_str(), &startup, &process) != 0;
}

// The thread that reads the pipe into `collected`, or null.
HANDLE StartCollecting(const std::shared_ptr<Collected>& collected) {
  auto* handed_over = new std::shared_ptr<Collected>(collected);
  HANDLE thread = CreateThread(nullptr, 0, Collect, handed_over, 0, nullptr);
  if (thread == nullptr) {
    delete handed_over;
  }
  return thread;
}

// Waits for the process to end, ending it at the time limit.
void AwaitEnd(HANDLE process, int time_limit_seconds, ChildRun& run) {
  const auto begin = std::chrono::steady_clock::now();
  const DWORD limit_ms = static_cast<DWORD>(time_limit_seconds) * 1000;
  if (WaitForSingleObject(process, limit_ms) == WAIT_TIMEOUT) {
    run.timedOut = true;
    TerminateProcess(process, 1);
    WaitForSingleObject(process, INFINITE);
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  GetExitCodeProcess(process, &run.exitCode);
}

}  // namespace

ChildRun RunChild(const std::wstring& command_line, const std::filesystem::path& folder,
                  int time_limit_seconds) {
  ChildRun run;
  SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inheritable, 0)) {
    run.output = LastErrorText("CreatePipe");
    return run;
  }
  const auto collected = std::make_shared<Collected>(read_end);
  Handle writer(write_end);
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  PROCESS_INFORMATION process = {};
  if (!StartSuspended(command_line, folder, write_end, process)) {
    run.output = LastErrorText("CreateProcessW");
    return run;
  }
  run.started = true;
  Handle process_handle(process.hProcess);
  Handle thread_handle(process.hThread);
  // Without a job (a system that refuses nested jobs), helpers that outlive
  // the case are left running, as under ctest.
  Handle job(MakeKillingJob());
  if (job.Get() != nullptr && !AssignProcessToJobObject(job.Get(), process.hProcess)) {
    job.Reset();
  }
  writer.Reset();
  Handle collector(StartCollecting(collected));
  ResumeThread(process.hThread);
  AwaitEnd(process.hProcess, time_limit_seconds, run);
  if (job.Get() != nullptr) {
    TerminateJobObject(job.Get(), 1);
  }
  if (collector.Get() != nullptr) {
    FinishCollecting(collector.Get());
  }
  const std::lock_guard<std::mutex> guard(collected->lock);
  run.output = collected->output;
  return run;
}

}  // namespace kx::bundle
