#include "channel/win32_named_mutex.h"

namespace kx {

bool Win32NamedMutex::Open(const wchar_t* name, SECURITY_ATTRIBUTES* security) {
  handle_.Reset(CreateMutexW(security, FALSE, name));
  return handle_.Valid();
}

bool Win32NamedMutex::WaitFor(uint32_t milliseconds) {
  const DWORD waited = WaitForSingleObject(handle_.Get(), milliseconds);
  return waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
}

void Win32NamedMutex::Wait() {
  // WAIT_ABANDONED also makes this thread the owner: the region is used as
  // the ended owner left it.
  WaitForSingleObject(handle_.Get(), INFINITE);
}

void Win32NamedMutex::Release() {
  ReleaseMutex(handle_.Get());
}

}  // namespace kx
