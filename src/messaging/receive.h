// The receiving side of the agent messages, run by the agent window's
// procedure on its thread. Every offset comes from another process and is
// tested before use; no lock level is held while the listener runs, and no
// exception leaves a handler.
#pragma once

#include <cstdint>

#include "region/layout.h"

namespace kx {

class MessageEndpoint;

// Takes the oldest node of the agent's post queue and hands it to the
// listener with `sender` and no reply packet.
void ReceivePost(MessageEndpoint& endpoint, int64_t sender) noexcept;

// Takes the request node, lets the listener fill a reply and queues the
// reply in the sender's direct queue; the reply node, or 0 for no reply.
[[nodiscard]] RegionOffset AnswerRequest(MessageEndpoint& endpoint, int64_t sender,
                                         RegionOffset request) noexcept;

// Takes the wake node and hands its text to the listener's OnWake.
void ReceiveWake(MessageEndpoint& endpoint, RegionOffset wakeNode) noexcept;

}  // namespace kx
