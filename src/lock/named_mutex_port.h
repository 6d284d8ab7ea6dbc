// The one cross-process mutex that the recursive shared lock wraps. The
// channel provides the named mutex; the unit tests provide an in-process
// stand-in.
#pragma once

#include <cstdint>

namespace kx {

class NamedMutexPort {
 public:
  virtual ~NamedMutexPort() = default;
  // Waits at most `limitMilliseconds`; an abandoned mutex counts as
  // acquired. False when the limit passed: the mutex is not held.
  [[nodiscard]] virtual bool Wait(uint32_t limitMilliseconds) = 0;
  virtual void Release() = 0;
};

}  // namespace kx
