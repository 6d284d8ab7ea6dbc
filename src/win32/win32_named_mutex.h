// The named mutex "<region>::mtx" behind the recursive shared lock. It owns
// its handle: closing the mutex, or destroying this object, closes it.
#pragma once

#include <cstdint>

#include "lock/named_mutex_port.h"
#include "win32/scoped_handle.h"

namespace kx {

class Win32NamedMutex : public NamedMutexPort {
 public:
  // Creates the mutex or opens the existing one of that name; false when
  // neither works.
  [[nodiscard]] bool Open(const wchar_t* name, SECURITY_ATTRIBUTES* security);
  void Close() { handle_.Reset(); }
  bool IsOpen() const { return handle_.Valid(); }

  // Waits at most `milliseconds`; an abandoned mutex counts as acquired.
  [[nodiscard]] bool WaitFor(uint32_t milliseconds);
  // WaitFor, with a wait that reached the limit noted for the trace.
  [[nodiscard]] bool Wait(uint32_t limitMilliseconds) override;
  void Release() override;

 private:
  ScopedHandle handle_;
};

}  // namespace kx
