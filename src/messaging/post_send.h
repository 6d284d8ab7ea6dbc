// Moving packets to another agent: one copy into its queue in the region,
// one window message to its window. Callable on any thread of a process with
// an open connection. The addressee is resolved once, under the one hold of
// the lock that also queues to it, and the trace names what was resolved.
#pragma once

#include <cstdint>

#include "messaging/message_endpoint.h"
#include "packet/packet.h"
#include "region/layout.h"

namespace kx {

// How long a request waits for its addressee's window procedure at most. A
// peer that dispatches its messages answers in far less, however busy; the
// limit is there for a peer that stopped dispatching.
inline constexpr uint32_t kRequestLimitMilliseconds = 20000;

enum SendResult : int32_t {
  SendReplied = 0,
  SendNoAddressee = 1,
  SendNotQueued = -1,
  SendNoReply = 2,
};

// Queues the packet in the addressee's post queue and posts WM_AGENT_POST.
// False when the addressee has no valid record or window, the region is full
// or the window refuses the message (the node is then taken back).
[[nodiscard]] bool Post(MessageEndpoint& endpoint, RegionOffset addressee, const Packet& packet);
// The same for the agent registered under `name`; false when none is.
[[nodiscard]] bool PostToAgent(MessageEndpoint& endpoint, const char* name, const Packet& packet);

// Queues the request in the addressee's direct queue and waits, holding no
// lock level, until the addressee has answered, at most
// kRequestLimitMilliseconds and not at all for a thread that the platform
// counts as hung (SendNoReply then); the reply is copied into `reply` only
// on SendReplied. The calling thread holds as many lock levels afterwards as
// before.
[[nodiscard]] SendResult Send(MessageEndpoint& endpoint, RegionOffset addressee,
                              const Packet& request, Packet& reply);
// The same for the agent registered under `name`; SendNoAddressee when none
// is.
[[nodiscard]] SendResult SendToAgent(MessageEndpoint& endpoint, const char* name,
                                     const Packet& request, Packet& reply);

}  // namespace kx
