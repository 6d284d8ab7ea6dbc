#include "agent/game_agent.h"

#include <new>

#include "agent/agent_names.h"
#include "agent/agent_opening.h"
#include "agent/connect_trace.h"
#include "lock/recursive_shared_lock.h"
#include "region/agent_registry.h"

namespace kx {

CIMAgent::~CIMAgent() {
  Disconnect();
}

ConnectResult CIMAgent::Connect(std::string_view suffix) {
  std::string name = GameAgentName(suffix);
  if (name == agentName_ && IsConnected()) {
    return ConnectResult::kConnected;
  }
  Disconnect();
  ConnectResult result = ConnectResult::kFailed;
  try {
    result = OpenAgent(*connections_, kCenterNameUtf16.data(), name, this, channel_);
  } catch (const std::bad_alloc&) {
    TraceConnect(name, ConnectResult::kFailed, *connections_);
    return ConnectResult::kFailed;
  }
  if (result != ConnectResult::kConnected) {
    Disconnect();
    return result;
  }
  agentName_ = std::move(name);
  return ConnectResult::kConnected;
}

void CIMAgent::Disconnect() {
  // Only a connection that succeeded is traced as ending.
  if (!agentName_.empty()) {
    CloseAgent(agentName_, channel_);
  }
  channel_.reset();
  agentName_.clear();
  inbox_.Clear();
}

bool CIMAgent::IsConnected() {
  if (!channel_) {
    return false;
  }
  // Connected means reachable: the record must still name this agent's own
  // window, which must still exist. A record rewritten to name another
  // window sends this agent's traffic elsewhere.
  const uint64_t own = channel_->Window();
  uint64_t published = 0;
  {
    LockGuard guard(channel_->Lock());
    if (!guard.Held()) {
      return false;
    }
    published = AgentWindow(channel_->Region(), channel_->SelfNode());
  }
  return own != 0 && published == own && channel_->Windows().IsWindow(own);
}

void CIMAgent::OnMessage(const Packet& packet, int64_t sender, Packet* reply) {
  Packet copy = packet;
  TakeMessage(copy, sender, reply);
}

void CIMAgent::TakeMessage(Packet& packet, int64_t, Packet*) {
  inbox_.Append(packet);
}

}  // namespace kx
