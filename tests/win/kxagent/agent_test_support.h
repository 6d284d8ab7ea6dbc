// What the agent tests share: packets owned through the exports, the game
// names, the stand-ins and the fixture that leaves the process unconnected.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "agent/agent_names.h"
#include "helper_lines.h"
#include "helper_process.h"
#include "kx_ordinals.h"
#include "line_fields.h"
#include "owned_packet.h"
#include "peer_lines.h"
#include "region_probe.h"

namespace kx::test {

inline constexpr const char* kIm = kImAgentName;
inline constexpr const char* kLauncher = kLauncherAgentName;

inline std::string GameName(const std::string& suffix) {
  return GameAgentName(suffix);
}

// Fills the packet with the command and one value of every kind, the narrow
// text holding bytes that no code page conversion may touch.
void FillWithEveryKind(::Packet* packet, int32_t command);

// Dispatches every window message already waiting for this thread.
void Drain();

// Starts a scripted peer that listens under `agent` on the center region
// and takes post and send commands on stdin, with the reply rule option
// ("--reply <rule>"), and checks that it registered; null (with a test
// failure) otherwise.
std::unique_ptr<HelperProcess> StartStandIn(const std::string& agent,
                                            const std::wstring& rule = L"");

// Starts an agent_game and reads its ready line.
std::unique_ptr<HelperProcess> StartGame();

// Every test starts and ends with this process not connected.
class AgentTest : public ::testing::Test {
 protected:
  void SetUp() override { Kx().AgentDisconnect(); }
  void TearDown() override { Kx().AgentDisconnect(); }
};

}  // namespace kx::test
