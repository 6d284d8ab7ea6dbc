#include "agent/peer_operations.h"

#include "channel/post_send.h"
#include "lock/recursive_shared_lock.h"
#include "region/agent_registry.h"

namespace kx {

// The lookup and the queueing share one hold of the region lock: the node
// found is the node queued to, and a post costs one mutex wait, a request
// two (Send gives every level away while it waits for the reply).

bool PostToPeer(CIMAgent& agent, const char* peerName, const Packet& packet) {
  AgentChannel* channel = agent.Channel();
  if (channel == nullptr) {
    return false;
  }
  LockGuard guard(channel->Lock());
  const RegionOffset peer = FindAgentNode(channel->Region(), peerName);
  return peer != 0 && Post(*channel, peer, packet);
}

bool SendToPeer(CIMAgent& agent, const char* peerName, const Packet& request, Packet& reply) {
  AgentChannel* channel = agent.Channel();
  if (channel == nullptr) {
    return false;
  }
  LockGuard guard(channel->Lock());
  const RegionOffset peer = FindAgentNode(channel->Region(), peerName);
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
    window = AgentWindow(region, FindAgentNode(region, peerName));
  }
  return window != 0 && channel->Windows().IsWindow(window);
}

}  // namespace kx
