#include "win32/trace_output.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "trace/trace_format.h"

namespace kx {

namespace {

constexpr const wchar_t* kTraceVariable = L"KXAGENT_TRACE";
constexpr const wchar_t* kDebugOutput = L"debug";

// Formats each event with the time, the process and thread, and the agent
// this process is connected as, and hands the line to the output.
class LineSink : public TraceSink {
 public:
  void Write(const TraceEvent& event) noexcept override {
    try {
      SYSTEMTIME now{};
      GetLocalTime(&now);
      const TraceStamp stamp{
          now.wYear,           now.wMonth,  now.wDay,          now.wHour,
          now.wMinute,         now.wSecond, now.wMilliseconds, GetCurrentProcessId(),
          GetCurrentThreadId()};
      std::string agent;
      AcquireSRWLockShared(&agentLock_);
      try {
        agent = agent_;
      } catch (...) {
        ReleaseSRWLockShared(&agentLock_);
        throw;
      }
      ReleaseSRWLockShared(&agentLock_);
      Output(FormatTraceLine(stamp, agent, event) + "\r\n");
    } catch (...) {
      // A line that cannot be made is lost; the traced call goes on as it
      // would untraced.
    }
  }
  void SetAgentName(std::string_view name) noexcept override {
    AcquireSRWLockExclusive(&agentLock_);
    try {
      agent_.assign(name);
    } catch (...) {
      // The lines go on naming the agent from before.
    }
    ReleaseSRWLockExclusive(&agentLock_);
  }

 protected:
  virtual void Output(const std::string& line) noexcept = 0;

 private:
  // A slim lock holds no kernel handle that could outlive the library.
  SRWLOCK agentLock_ = SRWLOCK_INIT;
  std::string agent_;
};

class DebugOutputSink final : public LineSink {
 protected:
  void Output(const std::string& line) noexcept override {
    const int units =
        MultiByteToWideChar(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), nullptr, 0);
    if (units <= 0) {
      return;
    }
    std::wstring wide(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), wide.data(), units);
    OutputDebugStringW(wide.c_str());
  }
};

// Appends with FILE_APPEND_DATA only, one WriteFile per line, so that a
// line is never split. Windows makes such writes land at the end of the file
// as one piece; Wine places each at the end this handle last saw, so that
// two processes can write over each other. A mutex named after the file's
// identity (volume and file index, whatever path spelled it) makes the
// appends of all processes take turns on either.
class FileSink final : public LineSink {
 public:
  FileSink(HANDLE file, HANDLE turn) : file_(file), turn_(turn) {}
  ~FileSink() override {
    CloseHandle(file_);
    if (turn_ != nullptr) {
      CloseHandle(turn_);
    }
  }
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;

 protected:
  void Output(const std::string& line) noexcept override {
    // A holder that hangs costs a bounded wait, and the line goes out anyway.
    const DWORD waited = turn_ == nullptr ? WAIT_FAILED : WaitForSingleObject(turn_, kTurnWait);
    DWORD written = 0;
    WriteFile(file_, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
      ReleaseMutex(turn_);
    }
  }

 private:
  static constexpr DWORD kTurnWait = 1000;
  HANDLE file_;
  HANDLE turn_;
};

HANDLE AppendTurn(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info)) {
    return nullptr;
  }
  wchar_t name[64];
  swprintf(name, 64, L"kxagent_trace_%08lx_%08lx%08lx", info.dwVolumeSerialNumber,
           info.nFileIndexHigh, info.nFileIndexLow);
  return CreateMutexW(nullptr, FALSE, name);
}

std::wstring TraceSetting() {
  wchar_t small[MAX_PATH];
  const DWORD units = GetEnvironmentVariableW(kTraceVariable, small, MAX_PATH);
  if (units < MAX_PATH) {
    return std::wstring(small, units);
  }
  std::wstring value(units, L'\0');
  const DWORD copied = GetEnvironmentVariableW(kTraceVariable, value.data(), units);
  value.resize(copied < units ? copied : 0);
  return value;
}

// The one word a process says about a trace it was asked for and cannot
// write: the debug output is the only place left to say it.
void ReportUnopenedFile(const std::wstring& path, DWORD error) {
  const std::wstring text = L"kxagent: the trace file named by KXAGENT_TRACE, \"" + path +
                            L"\", could not be opened (error " + std::to_wstring(error) +
                            L"); this process traces nothing\r\n";
  OutputDebugStringW(text.c_str());
}

TraceSink* MakeSink() {
  const std::wstring setting = TraceSetting();
  if (setting.empty()) {
    return nullptr;
  }
  if (setting == kDebugOutput) {
    return new DebugOutputSink();
  }
  HANDLE file = CreateFileW(setting.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    ReportUnopenedFile(setting, GetLastError());
    return nullptr;
  }
  return new FileSink(file, AppendTurn(file));
}

// Chosen by a one-time step of its own rather than a function-local static,
// whose guard would leave two handles behind at every unloading of the
// library.
enum SettingState : int { kUnread, kReading, kRead };
std::atomic<int> g_settingState{kUnread};
TraceSink* g_sink = nullptr;

// Runs from the exit list of the library (or of a tool) once everything
// registered after it, the agent's disconnect among it, has been traced.
void CloseSink() {
  InstallTraceSink(nullptr);
  delete g_sink;
  g_sink = nullptr;
}

}  // namespace

TraceSink* ConfigureTraceOnce() noexcept {
  if (g_settingState.load(std::memory_order_acquire) == kRead) {
    return g_sink;
  }
  int expected = kUnread;
  if (g_settingState.compare_exchange_strong(expected, kReading, std::memory_order_acq_rel)) {
    try {
      g_sink = MakeSink();
    } catch (...) {
      g_sink = nullptr;
    }
    if (g_sink != nullptr) {
      InstallTraceSink(g_sink);
      std::atexit(CloseSink);
    }
    g_settingState.store(kRead, std::memory_order_release);
  } else {
    // Another thread reads the setting; that takes microseconds.
    while (g_settingState.load(std::memory_order_acquire) != kRead) {
      SwitchToThread();
    }
  }
  return g_sink;
}

int64_t TraceMicroseconds() noexcept {
  LARGE_INTEGER frequency{};
  LARGE_INTEGER now{};
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&now);
  return frequency.QuadPart == 0
             ? 0
             : now.QuadPart / frequency.QuadPart * 1000000 +
                   now.QuadPart % frequency.QuadPart * 1000000 / frequency.QuadPart;
}

}  // namespace kx
