// What connecting under an agent name comes to, at each layer that takes
// part: registration in the region, the channel's open and the agent's
// connect. The numbers are the ones the connect exports return.
#pragma once

#include <cstdint>

namespace kx {

enum class ConnectResult : int32_t {
  kConnected = 0,
  // A live agent holds the name; its process was let take the foreground
  // and its window woken.
  kNameHeld = 1,
  kFailed = -1,
};

}  // namespace kx
