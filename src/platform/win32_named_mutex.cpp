#include "platform/win32_named_mutex.h"

#include <windows.h>

namespace kx {

void Win32NamedMutex::Wait() {
  // WAIT_ABANDONED also makes this thread the owner: the region is used as
  // the ended owner left it.
  WaitForSingleObject(handle_, INFINITE);
}

void Win32NamedMutex::Release() {
  ReleaseMutex(handle_);
}

uint32_t Win32ThreadIds::CurrentThreadId() {
  return GetCurrentThreadId();
}

}  // namespace kx
