// The agent messages' share of the agent window's procedure: which handler
// takes which message, and what it returns. The platform's window procedure
// calls it for every message of an attached window; so does the simulation.
#pragma once

#include <cstdint>
#include <optional>

#include "messaging/message_endpoint.h"

namespace kx {

// The result of an agent message (1044 to 1046) or of a listener message
// (kFirstListenerMessage and higher); nothing for any other message, which
// gets the platform's default processing.
[[nodiscard]] std::optional<int64_t> DispatchAgentMessage(MessageEndpoint& endpoint,
                                                          uint32_t message, uint64_t wParam,
                                                          int64_t lParam) noexcept;

}  // namespace kx
