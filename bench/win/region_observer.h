// Reads what a flood leaves in the desktop's region: the posts queued at
// the IM client and the bytes still free. Each reading takes the region
// lock once, like any agent's call.
#pragma once

#include <cstdint>
#include <memory>

#include "win32/agent_channel.h"

namespace kx::bench {

struct RegionReading {
  int64_t imQueuedPosts = 0;
  int64_t freeBytes = 0;
};

class RegionObserver {
 public:
  RegionObserver();
  RegionReading Read();

 private:
  std::unique_ptr<AgentChannel> channel_;
};

}  // namespace kx::bench
