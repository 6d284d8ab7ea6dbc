// The agent's exchanges with another agent found by name in the registry:
// the name is looked up afresh on every call, so a peer that restarted is
// found at its new node. An agent without a connection ends a post or a
// request as not connected.
#pragma once

#include "agent/game_agent.h"
#include "messaging/post_send.h"
#include "packet/packet.h"

namespace kx {

// Queues the packet for the peer and notifies its window (PostToAgent).
[[nodiscard]] PostEnd PostToPeer(CIMAgent& agent, const char* peerName, const Packet& packet);
// Requests of the peer within kRequestLimitMilliseconds (RequestToAgent);
// `reply` is left as it was unless the end is kReplied.
[[nodiscard]] RequestEnd SendToPeer(CIMAgent& agent, const char* peerName, const Packet& request,
                                    Packet& reply);
// True when the name is registered and the window in its record exists.
[[nodiscard]] bool IsPeerAlive(CIMAgent& agent, const char* peerName);

}  // namespace kx
