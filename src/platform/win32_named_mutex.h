// The named mutex "<region>::mtx" behind the recursive shared lock, and the
// platform's thread ids.
#pragma once

#include "channel/core/named_mutex_port.h"

namespace kx {

class Win32NamedMutex : public NamedMutexPort {
 public:
  // The handle is the channel's; this object neither opens nor closes it.
  void Attach(void* handle) { handle_ = handle; }
  void* Handle() const { return handle_; }

  void Wait() override;
  void Release() override;

 private:
  void* handle_ = nullptr;
};

class Win32ThreadIds : public ThreadIdSource {
 public:
  uint32_t CurrentThreadId() override;
};

}  // namespace kx
