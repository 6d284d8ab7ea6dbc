// What the recursive shared lock needs of the platform: the one cross-process
// mutex it wraps and the id of the calling thread. The channel provides the
// named mutex; the unit tests provide an in-process stand-in.
#pragma once

#include <cstdint>

namespace kx {

class NamedMutexPort {
 public:
  virtual ~NamedMutexPort() = default;
  // Waits without a time-out; an abandoned mutex counts as acquired.
  virtual void Wait() = 0;
  virtual void Release() = 0;
};

class ThreadIdSource {
 public:
  virtual ~ThreadIdSource() = default;
  // Never 0: 0 marks "no owner".
  virtual uint32_t CurrentThreadId() = 0;
};

}  // namespace kx
