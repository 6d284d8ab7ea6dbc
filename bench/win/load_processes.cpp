/*
 * Starts the load processes and steers them through a shared section with one slot for each. This
 * side writes a slot's mode and sets the process's wake event; the process answers in `ready` and
 * `running` and counts its calls. Start has to succeed before Apply or Operations is used, since
 * both read the mapped section. The destructor also copes with a start that stopped halfway.
 */
#include "load_processes.h"

#include <new>
#include <string>

#include "measured_step.h"
#include "peer_process.h"

namespace kx::bench {

namespace {

constexpr DWORD kStartTimeoutMilliseconds = 60000;
constexpr DWORD kSwitchTimeoutMilliseconds = 30000;
constexpr DWORD kEndTimeoutMilliseconds = 10000;

// Waits until `done` holds, polling; false when the process ended first or
// the time ran out.
template <typename Done>
bool PollUntil(HANDLE process, DWORD timeoutMilliseconds, Done&& done) {
  const ULONGLONG end = GetTickCount64() + timeoutMilliseconds;
  while (!done()) {
    // The wait of 1 ms is both the pause between polls and the check that the process still runs.
    // `done` is asked once more afterwards, as it may have come true just before the end.
    if (GetTickCount64() > end || WaitForSingleObject(process, 1) == WAIT_OBJECT_0) {
      return done();
    }
  }
  return true;
}

// The std::array index of a load process.
size_t Slot(int index) {
  return static_cast<size_t>(index);
}

}  // namespace

bool LoadProcesses::Start() {
  section_.Reset(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                    sizeof(LoadControl), kLoadControlSection));
  if (!section_) {
    return false;
  }
  view_.reset(MapViewOfFile(section_.Get(), FILE_MAP_ALL_ACCESS, 0, 0, sizeof(LoadControl)));
  if (view_ == nullptr) {
    return false;
  }
  // The slots are constructed before the first process is created, so no process can see them
  // unset or have its answer overwritten.
  control_ = new (view_.get()) LoadControl{};
  const std::wstring path = BesideThisProgram(L"kxbench_load.exe");
  for (int i = 0; i < kLoadProcesses; ++i) {
    wake_[Slot(i)].Reset(CreateEventW(nullptr, FALSE, FALSE, LoadWakeEvent(i).c_str()));
    std::wstring commandLine =
        L"\"" + path + L"\" " + std::to_wstring(i) + L" " + std::to_wstring(GetCurrentProcessId());
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    // CreateProcessW may write to the command line, so it gets the string's own buffer.
    if (!wake_[Slot(i)] || !CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0,
                                           nullptr, nullptr, &startup, &processes_[Slot(i)])) {
      return false;
    }
    // Counts just the processes that were created, which bounds the destructor's loops after a
    // failed start.
    ++started_;
  }
  // Waiting begins once all are created, so they start up side by side.
  for (int i = 0; i < kLoadProcesses; ++i) {
    const LoadSlot& slot = control_->slots[i];
    if (!PollUntil(processes_[Slot(i)].hProcess, kStartTimeoutMilliseconds,
                   [&slot] { return slot.ready.load() == 1; })) {
      return false;
    }
  }
  return true;
}

void LoadProcesses::Apply(int flooders, int storers) {
  for (int i = 0; i < kLoadProcesses; ++i) {
    // Apply(1, 2) makes process 0 flood, 1 and 2 store, and the rest idle.
    const LoadMode mode = i < flooders             ? LoadMode::kFlood
                          : i < flooders + storers ? LoadMode::kStore
                                                   : LoadMode::kIdle;
    control_->slots[i].mode.store(mode);
    // Set after the mode, so that a woken process finds the new one. A process that was not
    // waiting keeps the signal, and its next idle wait merely returns once and looks at the mode
    // again.
    SetEvent(wake_[Slot(i)].Get());
  }
  for (int i = 0; i < kLoadProcesses; ++i) {
    Await(i, control_->slots[i].mode.load());
  }
}

void LoadProcesses::Await(int index, LoadMode mode) const {
  const LoadSlot& slot = control_->slots[index];
  // A process writes `running` between two calls, so a switch seen here means that the last call
  // under the old mode has returned.
  Require(PollUntil(processes_[Slot(index)].hProcess, kSwitchTimeoutMilliseconds,
                    [&slot, mode] { return slot.running.load() == mode; }),
          "a load process did not switch to its load");
}

std::array<int64_t, kLoadProcesses> LoadProcesses::Operations() const {
  std::array<int64_t, kLoadProcesses> operations{};
  for (int i = 0; i < kLoadProcesses; ++i) {
    // The counters run on from the start, so the calls of one window are the difference of two
    // readings.
    operations[Slot(i)] = control_->slots[i].operations.load();
  }
  return operations;
}

LoadProcesses::~LoadProcesses() {
  // All are told to quit before the first wait, so that they wind down together.
  for (int i = 0; i < started_; ++i) {
    if (control_ != nullptr) {
      control_->slots[i].mode.store(LoadMode::kQuit);
    }
    SetEvent(wake_[Slot(i)].Get());
  }
  for (int i = 0; i < started_; ++i) {
    if (WaitForSingleObject(processes_[Slot(i)].hProcess, kEndTimeoutMilliseconds) !=
        WAIT_OBJECT_0) {
      TerminateProcess(processes_[Slot(i)].hProcess, 1);
    }
    CloseHandle(processes_[Slot(i)].hThread);
    CloseHandle(processes_[Slot(i)].hProcess);
  }
}

}  // namespace kx::bench
