/*
 * Starts the benchmark's peer, waits until it is ready and ends it again with the object. Start
 * keeps the process handles even when a later step fails, so the destructor also cleans up after a
 * half-finished start.
 */
#include "peer_process.h"

#include <string>

#include "bench_names.h"
#include "win32/scoped_handle.h"

namespace kx::bench {

namespace {

constexpr DWORD kReadyTimeoutMilliseconds = 30000;
constexpr DWORD kEndTimeoutMilliseconds = 10000;
// An address inside this module, to find the module by.
const char kInThisModule = 0;

}  // namespace

std::wstring BesideThisProgram(const wchar_t* file) {
  HMODULE module = nullptr;
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<const wchar_t*>(&kInThisModule), &module);
  wchar_t own[MAX_PATH];
  const DWORD length = GetModuleFileNameW(module, own, MAX_PATH);
  std::wstring path(own, length);
  // With no separator in the path, npos + 1 is 0, which erases everything and leaves the bare file
  // name.
  path.erase(path.find_last_of(L"\\/") + 1);
  return path + file;
}

bool PeerProcess::Start(const std::wstring& program) {
  const ScopedHandle ready(CreateEventW(nullptr, TRUE, FALSE, kReadyEvent));
  // A peer left over from an earlier run may have set it: only this
  // peer's readiness counts.
  if (!ready) {
    return false;
  }
  ResetEvent(ready.Get());
  // CreateProcessW may write into its command line, so it gets a mutable buffer; the quotes keep a
  // path with spaces whole.
  std::wstring commandLine = L"\"" + program + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process_)) {
    return false;
  }
  HANDLE waits[] = {ready.Get(), process_.hProcess};
  const DWORD woken = WaitForMultipleObjects(2, waits, FALSE, kReadyTimeoutMilliseconds);
  // The second handle ends the wait early when the peer exits before it is ready.
  if (woken != WAIT_OBJECT_0) {
    return false;
  }
  sink_ = FindWindowExW(HWND_MESSAGE, nullptr, kSinkClass, nullptr);
  return sink_ != nullptr;
}

bool PeerProcess::IsX86() const {
  BOOL underWow64 = FALSE;
  return IsWow64Process(process_.hProcess, &underWow64) && underWow64;
}

PeerProcess::~PeerProcess() {
  if (process_.hProcess == nullptr) {
    return;
  }
  // With no sink found there is no window to ask, so the peer is terminated at once; otherwise it
  // has 10 seconds to leave by itself.
  if (sink_ == nullptr || !PostMessageW(sink_, WM_CLOSE, 0, 0) ||
      WaitForSingleObject(process_.hProcess, kEndTimeoutMilliseconds) != WAIT_OBJECT_0) {
    TerminateProcess(process_.hProcess, 1);
  }
  CloseHandle(process_.hThread);
  CloseHandle(process_.hProcess);
}

}  // namespace kx::bench
