// Moving packets to another agent: one copy into its queue in the region,
// one window message to its window. Callable on any thread of a process with
// an open channel.
#pragma once

#include <cstdint>

#include "packet/packet.h"
#include "region/layout.h"

namespace kx {

class AgentChannel;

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

// Queues the request in the addressee's direct queue and waits in
// SendMessageW, holding no lock level, until the addressee has answered;
// the reply is copied into `reply` only on SendReplied. The calling thread
// holds as many lock levels afterwards as before.
SendResult Send(AgentChannel& channel, RegionOffset addressee, const Packet& request,
                Packet& reply);

}  // namespace kx
