#include "agent_test_support.h"

namespace kx::test {

void FillWithEveryKind(::Packet* packet, int32_t command) {
  const Ordinals& kx = Kx();
  kx.PacketSetCommand(packet, command);
  kx.PacketWriteInt32(packet, -5);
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
      kScriptedPeer, L"listen " + std::wstring(kCenterNameWide.data()) + L" " +
                         std::wstring(agent.begin(), agent.end()) + L" --commands " + rule);
  if (!standIn->Started()) {
    ADD_FAILURE() << "the scripted peer did not start";
    return nullptr;
  }
  const auto opened = ParseOpenLine(standIn->ReadLine());
  if (!opened || opened->result != 0) {
    ADD_FAILURE() << "the scripted peer did not register " << agent << ": " << standIn->Output();
    return nullptr;
  }
  return standIn;
}

std::unique_ptr<HelperProcess> StartGame() {
  auto game = std::make_unique<HelperProcess>(L"agent_game", L"");
  if (!game->Started() || game->ReadLine().rfind("ready", 0) != 0) {
    ADD_FAILURE() << "agent_game did not start";
    return nullptr;
  }
  return game;
}

}  // namespace kx::test
