#include "win32/win32_named_mutex.h"

#include "trace/trace_sink.h"

namespace kx {

bool Win32NamedMutex::Open(const wchar_t* name, SECURITY_ATTRIBUTES* security) {
  handle_.Reset(CreateMutexW(security, FALSE, name));
  return handle_.Valid();
}

// WAIT_ABANDONED also makes this thread the owner: the region is used as the
// ended owner left it.
bool Win32NamedMutex::WaitFor(uint32_t milliseconds) {
  const DWORD waited = WaitForSingleObject(handle_.Get(), milliseconds);
  return waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
}

bool Win32NamedMutex::Wait(uint32_t limitMilliseconds) {
  if (WaitFor(limitMilliseconds)) {
    return true;
  }
  NoteFailure(TraceReason::kLockWaitTimedOut, limitMilliseconds);
  return false;
}

void Win32NamedMutex::Release() {
  ReleaseMutex(handle_.Get());
}

}  // namespace kx
