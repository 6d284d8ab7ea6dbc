#include "agent_test_support.h"

namespace kx::test {

void FillWithEveryKind(::Packet* packet, int32_t command) {
  const Ordinals& kx = Kx();
  kx.PacketSetCommand(packet, command);
  kx.PacketWriteInt32(packet, -5);
  // 2^40 does not fit in 32 bits, so a value cut to an int32 would come back as 0.
  kx.PacketWriteInt64(packet, int64_t{1} << 40);
  kx.PacketWriteString(packet, "a\xff\x01z");
  kx.PacketWriteWideString(packet, "wide");
}

void Drain() {
  while (Kx().AgentPumpMessage()) {
  }
}

std::unique_ptr<HelperProcess> StartStandIn(const std::string& agent, const std::wstring& rule) {
  auto standIn = std::make_unique<HelperProcess>(
      L"agent_standin", std::wstring(agent.begin(), agent.end()) + L" " + rule);
  if (!standIn->Started()) {
    ADD_FAILURE() << "agent_standin did not start";
    return nullptr;
  }
  const std::string line = standIn->ReadLine();
  if (Field(line, "result") != "0") {
    ADD_FAILURE() << "agent_standin did not register " << agent << ": " << line;
    return nullptr;
  }
  return standIn;
}

std::unique_ptr<HelperProcess> StartGame() {
  auto game = std::make_unique<HelperProcess>(L"agent_game", L"");
  // The ready line is consumed here, so the caller's first ReadLine gets the answer to its own
  // first command.
  if (!game->Started() || game->ReadLine().rfind("ready", 0) != 0) {
    ADD_FAILURE() << "agent_game did not start";
    return nullptr;
  }
  return game;
}

}  // namespace kx::test
