// The id of the calling thread, which the recursive shared lock records as
// its owner. The channel provides the platform's ids; the unit tests provide
// ids of their own choosing.
#pragma once

#include <cstdint>

namespace kx {

class ThreadIdPort {
 public:
  virtual ~ThreadIdPort() = default;
  // Never 0: 0 marks "no owner".
  virtual uint32_t CurrentThreadId() = 0;
};

}  // namespace kx
