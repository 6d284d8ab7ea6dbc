#include "agent/im_agent.h"

#include <new>

#include "lock/recursive_shared_lock.h"
#include "region/agent_names.h"
#include "region/agent_registry.h"
#include "trace/core/trace_sink.h"

namespace kx {

namespace {

// The connect's outcome: for a held name who holds it, for a failure why.
void TraceConnect(ConnectionPort& connections, std::string_view name, ConnectResult result) {
  TraceSink* sink = ActiveTraceSink();
  if (sink == nullptr) {
    return;
  }
  TraceEvent event;
  event.kind = TraceEventKind::kConnect;
  event.subject = name;
  event.count = static_cast<int64_t>(result);
  event.failure = TakeFailureNote();
  std::string holder;
  if (result == ConnectResult::kNameHeld && event.failure.reason == TraceReason::kNameHeld) {
    holder = connections.DescribeWindowOwner(static_cast<uint64_t>(event.failure.value));
    event.text = holder;
  }
  sink->Write(event);
}

}  // namespace

CIMAgent::~CIMAgent() {
  Disconnect();
}

ConnectResult CIMAgent::Connect(std::string_view suffix) {
  std::string name = GameAgentName(suffix);
  if (name == agentName_ && IsConnected()) {
    return ConnectResult::kConnected;
  }
  Disconnect();
  if (ActiveTraceSink() != nullptr) {
    ClearFailureNote();
  }
  try {
    channel_ = connections_->Open(name.c_str(), this);
  } catch (const std::bad_alloc&) {
    TraceConnect(*connections_, name, ConnectResult::kFailed);
    return ConnectResult::kFailed;
  }
  const ConnectResult result = channel_->Outcome();
  TraceConnect(*connections_, name, result);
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
    if (TraceSink* sink = ActiveTraceSink()) {
      TraceEvent event;
      event.kind = TraceEventKind::kDisconnect;
      event.subject = agentName_;
      sink->Write(event);
    }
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
