#include "agent/peer_operations.h"

#include "agent/record_window.h"
#include "channel/core/recursive_shared_lock.h"
#include "channel/post_send.h"
#include "region/agent_registry.h"

namespace kx {

namespace {

// The peer's registry node, or 0; the lock is held only for the lookup.
RegionOffset FindPeer(AgentChannel& channel, const char* peerName) {
  LockGuard guard(channel.Lock());
  return FindAgentNode(channel.Region(), peerName);
}

}  // namespace

bool PostToPeer(CIMAgent& agent, const char* peerName, const Packet& packet) {
  AgentChannel* channel = agent.Channel();
  if (channel == nullptr) {
    return false;
  }
  const RegionOffset peer = FindPeer(*channel, peerName);
  return peer != 0 && Post(*channel, peer, packet);
}

bool SendToPeer(CIMAgent& agent, const char* peerName, const Packet& request, Packet& reply) {
  AgentChannel* channel = agent.Channel();
  if (channel == nullptr) {
    return false;
  }
  const RegionOffset peer = FindPeer(*channel, peerName);
  return peer != 0 && Send(*channel, peer, request, reply) == SendReplied;
}

bool IsPeerAlive(CIMAgent& agent, const char* peerName) {
  AgentChannel* channel = agent.Channel();
  if (channel == nullptr) {
    return false;
  }
  uint64_t window = 0;
  {
    LockGuard guard(channel->Lock());
    const RegionView& region = channel->Region();
    window = RecordWindow(region, FindAgentNode(region, peerName));
  }
  return window != 0 && channel->Windows().IsWindow(window);
}

}  // namespace kx
