// The agent's exchanges with another agent found by name in the registry:
// the name is looked up afresh on every call, so a peer that restarted is
// found at its new node. Every failure, not connected included, is false.
#pragma once

#include "agent/game_agent.h"
#include "packet/packet.h"

namespace kx {

// True when the packet was queued for the peer and its window notified.
[[nodiscard]] bool PostToPeer(CIMAgent& agent, const char* peerName, const Packet& packet);
// True when the peer answered and its reply was read into `reply`, which is
// left as it was otherwise.
[[nodiscard]] bool SendToPeer(CIMAgent& agent, const char* peerName, const Packet& request,
                              Packet& reply);
// True when the name is registered and the window in its record exists.
[[nodiscard]] bool IsPeerAlive(CIMAgent& agent, const char* peerName);

}  // namespace kx
