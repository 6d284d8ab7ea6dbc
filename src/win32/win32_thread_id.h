// The platform's thread ids for the recursive shared lock.
#pragma once

#include "lock/thread_id_port.h"

namespace kx {

class Win32ThreadId : public ThreadIdPort {
 public:
  uint32_t CurrentThreadId() override;
};

}  // namespace kx
