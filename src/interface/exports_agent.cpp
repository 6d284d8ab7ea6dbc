/*
 * Exposes the process's agent as C functions that connect it under a suffix, pop messages, and
 * post or send packets to two fixed peers. Each export fetches the agent inside Guarded, so an
 * exception while the agent is being built also ends as the failure result. Pointer checks come
 * after that fetch, so a call with a null argument still creates the agent. The exports for the
 * two peers share PostTo, SendTo and IsAlive and differ only in the name they pass.
 */
#include <windows.h>

#include <cstdio>
#include <string>

#include "agent/peer_operations.h"
#include "interface/boundary.h"
#include "interface/global_agent.h"
#include "interface/packet_handle.h"
#include "interface/thread_results.h"
#include "region/agent_names.h"

namespace {

// Room for four unsigned 32-bit numbers in decimal, three underscores and
// the terminator.
constexpr size_t kQuadSuffixSize = 4 * 10 + 3 + 1;

// The connect exports return a ConnectResult as its number.
int32_t Reported(kx::ConnectResult result) {
  return static_cast<int32_t>(result);
}

const int32_t kConnectFailed = Reported(kx::ConnectResult::kFailed);

}  // namespace

int32_t AgentConnectByProcessId() {
  return kx::Guarded(kConnectFailed, [] {
    kx::CIMAgent& agent = kx::GetGlobalAgent();
    return Reported(agent.Connect(std::to_string(GetCurrentProcessId())));
  });
}

int32_t AgentConnectByString(const char* suffix) {
  return kx::Guarded(kConnectFailed, [suffix] {
    kx::CIMAgent& agent = kx::GetGlobalAgent();
    // A null suffix is turned away here because no text can be built from a null pointer.
    return suffix == nullptr ? kConnectFailed : Reported(agent.Connect(suffix));
  });
}

int32_t AgentConnectByQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  return kx::Guarded(kConnectFailed, [=] {
    kx::CIMAgent& agent = kx::GetGlobalAgent();
    char suffix[kQuadSuffixSize];
    // The arguments 1, 2, 3 and 4 give "1_2_3_4" with length 7. Four times 4294967295 gives 43
    // characters, which with the terminator exactly fill the 44 bytes, so nothing is cut off.
    const int length = std::snprintf(suffix, sizeof(suffix), "%u_%u_%u_%u", a, b, c, d);
    return Reported(agent.Connect(std::string_view(suffix, static_cast<size_t>(length))));
  });
}

void AgentDisconnect() {
  kx::Guarded([] { kx::GetGlobalAgent().Disconnect(); });
}

bool AgentIsConnected() {
  return kx::Guarded(false, [] { return kx::GetGlobalAgent().IsConnected(); });
}

bool AgentPopMessage(Packet* destination) {
  return kx::Guarded(false, [destination] {
    kx::CIMAgent& agent = kx::GetGlobalAgent();
    // A null destination returns false before PopMessage runs, so this call takes no message.
    return destination != nullptr && agent.PopMessage(*destination);
  });
}

const char* AgentGetName() {
  return kx::Guarded(kx::kEmptyText, [] {
    // The name goes into a string held outside the body, because a pointer into a local would
    // dangle once the body returns.
    std::string& name = kx::ThreadTextResult(kx::TextResult::kAgentGetName);
    name = kx::GetGlobalAgent().GetName();
    return name.c_str();
  });
}

namespace {

bool PostTo(const char* peer, const Packet* packet) {
  return kx::Guarded(false, [peer, packet] {
    kx::CIMAgent& agent = kx::GetGlobalAgent();
    return packet != nullptr && kx::PostToPeer(agent, peer, *packet);
  });
}

bool SendTo(const char* peer, const Packet* request, Packet* reply) {
  return kx::Guarded(false, [peer, request, reply] {
    kx::CIMAgent& agent = kx::GetGlobalAgent();
    // Both pointers are tested before either is dereferenced; without a request or a place for the
    // reply nothing is sent.
    return request != nullptr && reply != nullptr && kx::SendToPeer(agent, peer, *request, *reply);
  });
}

bool IsAlive(const char* peer) {
  return kx::Guarded(false, [peer] { return kx::IsPeerAlive(kx::GetGlobalAgent(), peer); });
}

}  // namespace

bool AgentPostToIm(const Packet* packet) {
  return PostTo(kx::kImAgentName, packet);
}
bool AgentPostToLauncher(const Packet* packet) {
  return PostTo(kx::kLauncherAgentName, packet);
}

bool AgentSendToIm(const Packet* request, Packet* reply) {
  return SendTo(kx::kImAgentName, request, reply);
}
bool AgentSendToLauncher(const Packet* request, Packet* reply) {
  return SendTo(kx::kLauncherAgentName, request, reply);
}

bool AgentIsImAlive() {
  return IsAlive(kx::kImAgentName);
}
bool AgentIsLauncherAlive() {
  return IsAlive(kx::kLauncherAgentName);
}
