/*
 * Exposes the process's agent as C functions, with each body run by GuardedAgentCall, which
 * supplies the agent and the trace. A call record carries the export's name and, for the peer
 * exports, the peer's name, which serves both as the destination and in the trace line. PostTo,
 * SendTo and IsAlive reduce the detailed outcome to a bool. With the trace on, a failure result
 * gets a line only if something noted a reason during the call or the body threw.
 */
#include <windows.h>

#include <cstdio>
#include <string>

#include "agent/agent_names.h"
#include "agent/peer_operations.h"
#include "kxagent/boundary.h"
#include "kxagent/packet_handle.h"
#include "kxagent/thread_results.h"

namespace {

// Room for four unsigned 32-bit numbers in decimal, three underscores and
// the terminator.
constexpr size_t kQuadSuffixSize = 4 * 10 + 3 + 1;

// The connect exports return a ConnectResult as its number.
int32_t Reported(kx::ConnectResult result) {
  return static_cast<int32_t>(result);
}

// This number is both what an exception returns and what the trace compares a result with to
// recognise a failed connect.
const int32_t kConnectFailed = Reported(kx::ConnectResult::kFailed);

}  // namespace

int32_t AgentConnectByProcessId() {
  return kx::GuardedAgentCall({"AgentConnectByProcessId"}, kConnectFailed, [](kx::CIMAgent& agent) {
    return Reported(agent.Connect(std::to_string(GetCurrentProcessId())));
  });
}

int32_t AgentConnectByString(const char* suffix) {
  return kx::GuardedAgentCall(
      {"AgentConnectByString"}, kConnectFailed, [suffix](kx::CIMAgent& agent) {
        // A null suffix never reaches Connect. It returns the failure number without noting a
        // reason, so it writes no trace line.
        return suffix == nullptr ? kConnectFailed : Reported(agent.Connect(suffix));
      });
}

int32_t AgentConnectByQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  return kx::GuardedAgentCall({"AgentConnectByQuad"}, kConnectFailed, [=](kx::CIMAgent& agent) {
    char suffix[kQuadSuffixSize];
    // For 10, 0, 0 and 7 the suffix is "10_0_0_7", length 8. The longest possible one has 43
    // characters, which leaves one byte of the buffer for the terminator.
    const int length = std::snprintf(suffix, sizeof(suffix), "%u_%u_%u_%u", a, b, c, d);
    return Reported(agent.Connect(std::string_view(suffix, static_cast<size_t>(length))));
  });
}

void AgentDisconnect() {
  kx::GuardedAgentCall({"AgentDisconnect"}, [](kx::CIMAgent& agent) { agent.Disconnect(); });
}

bool AgentIsConnected() {
  return kx::GuardedAgentCall({"AgentIsConnected"}, false,
                              [](kx::CIMAgent& agent) { return agent.IsConnected(); });
}

bool AgentPopMessage(Packet* destination) {
  return kx::GuardedAgentCall({"AgentPopMessage"}, false, [destination](kx::CIMAgent& agent) {
    // The order of the test matters: with a null destination PopMessage is not called, and this
    // call takes no message.
    return destination != nullptr && agent.PopMessage(*destination);
  });
}

const char* AgentGetName() {
  return kx::GuardedAgentCall({"AgentGetName"}, kx::kEmptyText, [](kx::CIMAgent& agent) {
    // The string belongs to the calling thread, so the returned pointer holds until that thread
    // calls AgentGetName again or ends, or the library is unloaded. Other threads calling this
    // export do not disturb it.
    std::string& name = kx::ThreadTextResult(kx::TextResult::kAgentGetName);
    name = agent.GetName();
    return name.c_str();
  });
}

namespace {

bool PostTo(kx::CallName call, const Packet* packet) {
  return kx::GuardedAgentCall(call, false, [call, packet](kx::CIMAgent& agent) {
    // Only kQueued counts as success. It says that the packet was queued, not that the peer has
    // handled it.
    return packet != nullptr && kx::PostToPeer(agent, call.peer, *packet) == kx::PostEnd::kQueued;
  });
}

bool SendTo(kx::CallName call, const Packet* request, Packet* reply) {
  return kx::GuardedAgentCall(call, false, [call, request, reply](kx::CIMAgent& agent) {
    // Any end of the request other than kReplied becomes false, so the caller cannot tell the
    // causes apart from the result; a noted reason shows up only in the trace.
    return request != nullptr && reply != nullptr &&
           kx::SendToPeer(agent, call.peer, *request, *reply) == kx::RequestEnd::kReplied;
  });
}

// False is an answer, not a failure: whatever the test noted on its way
// (no connection, no such peer, a damaged record) writes no trace line, so
// that a game that asks every frame does not flood its trace.
bool IsAlive(kx::CallName call) {
  return kx::GuardedAgentCall(call, false, [call](kx::CIMAgent& agent) {
    const bool alive = kx::IsPeerAlive(agent, call.peer);
    // The note has to be cleared after the test and before the body returns, because the traced
    // call takes the note right after that. An exception from the test still gets its line.
    kx::ClearFailureNote();
    return alive;
  });
}

}  // namespace

bool AgentPostToIm(const Packet* packet) {
  return PostTo({"AgentPostToIm", kx::kImAgentName}, packet);
}
bool AgentPostToLauncher(const Packet* packet) {
  return PostTo({"AgentPostToLauncher", kx::kLauncherAgentName}, packet);
}

bool AgentSendToIm(const Packet* request, Packet* reply) {
  return SendTo({"AgentSendToIm", kx::kImAgentName}, request, reply);
}
bool AgentSendToLauncher(const Packet* request, Packet* reply) {
  return SendTo({"AgentSendToLauncher", kx::kLauncherAgentName}, request, reply);
}

bool AgentIsImAlive() {
  return IsAlive({"AgentIsImAlive", kx::kImAgentName});
}
bool AgentIsLauncherAlive() {
  return IsAlive({"AgentIsLauncherAlive", kx::kLauncherAgentName});
}
