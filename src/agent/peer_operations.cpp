#include "agent/peer_operations.h"

#include "lock/recursive_shared_lock.h"
#include "region/agent_registry.h"
#include "trace/trace_sink.h"

namespace kx {

// The lookup and the queueing share one hold of the region lock: the node
// found is the node queued to, and a post costs one mutex wait, a request
// two (the send gives every level away while it waits for the reply).

namespace {

MessageEndpoint* ConnectedChannel(const CIMAgent& agent) {
  MessageEndpoint* channel = agent.Channel();
  if (channel == nullptr) {
    NoteFailure(TraceReason::kNotConnected);
  }
  return channel;
}

}  // namespace

PostEnd PostToPeer(CIMAgent& agent, const char* peerName, const Packet& packet) {
  MessageEndpoint* channel = ConnectedChannel(agent);
  return channel == nullptr ? PostEnd::kNotConnected : PostToAgent(*channel, peerName, packet);
}

RequestEnd SendToPeer(CIMAgent& agent, const char* peerName, const Packet& request, Packet& reply) {
  MessageEndpoint* channel = ConnectedChannel(agent);
  return channel == nullptr ? RequestEnd::kNotConnected
                            : RequestToAgent(*channel, peerName, request, reply);
}

bool IsPeerAlive(CIMAgent& agent, const char* peerName) {
  MessageEndpoint* channel = ConnectedChannel(agent);
  if (channel == nullptr) {
    return false;
  }
  uint64_t window = 0;
  {
    LockGuard guard(channel->Lock());
    if (!guard.Held()) {
      return false;
    }
    const RegionView& region = channel->Region();
    const RegionOffset peer = FindAgentNode(region, peerName);
    if (peer == 0) {
      NoteFailure(TraceReason::kPeerNotRegistered);
    }
    window = peer == 0 ? 0 : AgentWindow(region, peer);
  }
  if (window != 0 && !channel->Windows().IsWindow(window)) {
    NoteFailure(TraceReason::kPeerWindowGone, static_cast<int64_t>(window));
    return false;
  }
  return window != 0;
}

}  // namespace kx
