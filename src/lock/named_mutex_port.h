// The one cross-process mutex that the recursive shared lock wraps. The
// channel provides the named mutex; the unit tests provide an in-process
// stand-in.
#pragma once

namespace kx {

class NamedMutexPort {
 public:
  virtual ~NamedMutexPort() = default;
  // Waits without a time-out; an abandoned mutex counts as acquired.
  virtual void Wait() = 0;
  virtual void Release() = 0;
};

}  // namespace kx
