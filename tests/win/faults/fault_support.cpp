/*
 * Starts the helper programs of the fault tests as child processes and runs the message loop of
 * the calling thread. A channel's listener is reached through window messages, so a test that
 * waits for packets has to pump with PumpUntil, which alternates short waits with PumpWaiting.
 */
#include "fault_support.h"

#include <gtest/gtest.h>

#include <utility>

namespace kx::test {

std::unique_ptr<ChildProcess> StartPeer(const std::wstring& arguments,
                                        std::function<void()> whileWaiting) {
  return std::make_unique<ScriptedPeer>(arguments, std::move(whileWaiting));
}

std::unique_ptr<ChildProcess> StartGame(const std::wstring& arguments) {
  return std::make_unique<ChildProcess>(L"fault_game", arguments);
}

std::unique_ptr<ChildProcess> StartListener(const std::wstring& region, const std::string& agent,
                                            const std::wstring& mode) {
  // The agent's name is widened character by character, which is right only for ASCII names.
  auto peer = std::make_unique<ScriptedPeer>(L"listen " + region + L" " +
                                             std::wstring(agent.begin(), agent.end()) +
                                             L" --reply echo" + (mode.empty() ? L"" : L" " + mode));
  if (!peer->ReadRegistered()) {
    // ADD_FAILURE does not leave the test, so callers must check for null.
    ADD_FAILURE() << agent << " did not register: " << peer->Output();
    return nullptr;
  }
  return peer;
}

void KeepingListener::OnMessage(const Packet& packet, int64_t sender, Packet* reply) {
  messages.push_back(packet);
  senders.push_back(sender);
  if (reply != nullptr) {
    reply->command = kReplyCommand;
  }
}

void PumpWaiting() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

bool PumpUntil(const std::function<bool()>& done, ULONGLONG milliseconds) {
  const ULONGLONG deadline = GetTickCount64() + milliseconds;
  while (!done()) {
    if (GetTickCount64() > deadline) {
      return false;
    }
    // Waits at most 20 ms, so that done is asked again even when no message arrives; the deadline
    // is checked only between rounds.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    PumpWaiting();
  }
  return true;
}

ExportPacket::ExportPacket(int32_t command) : packet_(Kx().PacketCreate()) {
  Kx().PacketSetCommand(packet_, command);
}

ExportPacket::~ExportPacket() {
  Kx().PacketDestroy(packet_);
}

int32_t ExportPacket::Command() const {
  return Kx().PacketGetCommand(packet_);
}

}  // namespace kx::test
