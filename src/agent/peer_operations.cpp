#include "agent/peer_operations.h"

#include "messaging/post_send.h"
#include "lock/recursive_shared_lock.h"
#include "region/agent_registry.h"
#include "trace/core/trace_sink.h"

namespace kx {

// The lookup and the queueing share one hold of the region lock: the node
// found is the node queued to, and a post costs one mutex wait, a request
// two (Send gives every level away while it waits for the reply).

namespace {

AgentChannel* ConnectedChannel(const CIMAgent& agent) {
  AgentChannel* channel = agent.Channel();
  if (channel == nullptr) {
    NoteFailure(TraceReason::kNotConnected);
  }
  return channel;
}

RegionOffset FindPeer(const RegionView& region, const char* peerName) {
  const RegionOffset peer = FindAgentNode(region, peerName);
  if (peer == 0) {
    NoteFailure(TraceReason::kPeerNotRegistered);
  }
  return peer;
}

}  // namespace

bool PostToPeer(CIMAgent& agent, const char* peerName, const Packet& packet) {
  AgentChannel* channel = ConnectedChannel(agent);
  if (channel == nullptr) {
    return false;
  }
  LockGuard guard(channel->Lock());
  const RegionOffset peer = FindPeer(channel->Region(), peerName);
  return peer != 0 && Post(*channel, peer, packet);
}

bool SendToPeer(CIMAgent& agent, const char* peerName, const Packet& request, Packet& reply) {
  AgentChannel* channel = ConnectedChannel(agent);
  if (channel == nullptr) {
    return false;
  }
  LockGuard guard(channel->Lock());
  const RegionOffset peer = FindPeer(channel->Region(), peerName);
  return peer != 0 && Send(*channel, peer, request, reply) == SendReplied;
}

bool IsPeerAlive(CIMAgent& agent, const char* peerName) {
  AgentChannel* channel = ConnectedChannel(agent);
  if (channel == nullptr) {
    return false;
  }
  uint64_t window = 0;
  {
    LockGuard guard(channel->Lock());
    const RegionView& region = channel->Region();
    const RegionOffset peer = FindPeer(region, peerName);
    window = peer == 0 ? 0 : AgentWindow(region, peer);
  }
  if (window != 0 && !channel->Windows().IsWindow(window)) {
    NoteFailure(TraceReason::kPeerWindowGone, static_cast<int64_t>(window));
    return false;
  }
  return window != 0;
}

}  // namespace kx
