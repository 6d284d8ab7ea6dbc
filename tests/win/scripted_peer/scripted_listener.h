// The scripted peer's listener: prints what reaches the agent, one line per
// event (peer_lines.h), and answers requests by a reply rule. The benchmark's
// peer answers through it too, silent, so that nothing but the answer lies on
// its receive path.
#pragma once

#include <windows.h>

#include <cstdint>
#include <utility>

#include "messaging/listener.h"
#include "reply_rule.h"

namespace kx::peer {

struct ListenerSettings {
  ReplyRule reply;
  // No line for messages and wakes.
  bool silent = false;
  // Prints "stalled" in a request and hangs there.
  bool stallInRequests = false;
  // Set on every post of `signalCommand`, when given.
  HANDLE signalEvent = nullptr;
  int32_t signalCommand = 0;
};

class ScriptedListener : public CShareAgentListener {
 public:
  explicit ScriptedListener(ListenerSettings settings) : settings_(std::move(settings)) {}

  void OnMessage(const Packet& packet, int64_t sender, Packet* reply) override;
  void OnWake(const wchar_t* text) override;
  // The quit message ends the thread's message loop; any other is printed.
  void OnWindowMessage(uint32_t message, uint64_t wParam, int64_t lParam) override;

 private:
  ListenerSettings settings_;
};

}  // namespace kx::peer
