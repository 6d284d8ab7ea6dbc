// Moving packets to another agent: one copy into its queue in the region,
// one window message to its window. Callable on any thread of a process with
// an open channel.
#pragma once

#include <cstdint>

#include "packet/packet.h"
#include "region/layout.h"

namespace kx {

class AgentChannel;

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
bool Post(AgentChannel& channel, RegionOffset addressee, const Packet& packet);

// Queues the request in the addressee's direct queue and waits, holding no
// lock level, until the addressee has answered, at most
// kRequestLimitMilliseconds and not at all for a thread that the platform
// counts as hung (SendNoReply then); the reply is copied into `reply` only
// on SendReplied. The calling thread holds as many lock levels afterwards as
// before.
SendResult Send(AgentChannel& channel, RegionOffset addressee, const Packet& request,
                Packet& reply);

}  // namespace kx
