/*
 * Asks Win32 anew on each call, so no id is cached.
 */
#include "win32/win32_thread_id.h"

#include <windows.h>

namespace kx {

uint32_t Win32ThreadId::CurrentThreadId() {
  return GetCurrentThreadId();
}

}  // namespace kx
