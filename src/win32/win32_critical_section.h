// The inbox's lock as a Win32 critical section.
#pragma once

#include <windows.h>

#include "agent/inbox_lock_port.h"

namespace kx {

class Win32CriticalSection final : public InboxLockPort {
 public:
  Win32CriticalSection() { InitializeCriticalSection(&section_); }
  ~Win32CriticalSection() override { DeleteCriticalSection(&section_); }
  Win32CriticalSection(const Win32CriticalSection&) = delete;
  Win32CriticalSection& operator=(const Win32CriticalSection&) = delete;

  void Enter() override { EnterCriticalSection(&section_); }
  void Leave() override { LeaveCriticalSection(&section_); }

 private:
  CRITICAL_SECTION section_;
};

}  // namespace kx
