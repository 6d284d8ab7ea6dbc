/*
 * Prints each delivery unless silenced, then acts on it. A packet with a null reply is a post and
 * can at most set the event; one with a reply is a request, printed first, then stalled if asked,
 * then answered by the rule.
 */
#include "scripted_listener.h"

#include "console_io.h"
#include "peer_lines.h"
#include "script_options.h"
#include "win32/text_convert.h"

namespace kx::peer {

void ScriptedListener::OnMessage(const Packet& packet, int64_t sender, Packet* reply) {
  if (!settings_.silent) {
    PrintLine(test::MessageLine(packet, sender, reply != nullptr));
  }
  if (reply == nullptr) {
    if (settings_.signalEvent != nullptr && packet.command == settings_.signalCommand) {
      SetEvent(settings_.signalEvent);
    }
    return;
  }
  if (settings_.stallInRequests) {
    PrintLine("stalled");
    // The stall has an end: after 300000 ms the request is still answered by the rule below.
    Sleep(kIdleMilliseconds);
  }
  ApplyReplyRule(settings_.reply, packet, *reply);
}

void ScriptedListener::OnWake(const wchar_t* text) {
  if (!settings_.silent) {
    PrintLine(test::WakeLine(WideToAnsi(text)));
  }
}

void ScriptedListener::OnWindowMessage(uint32_t message, uint64_t wParam, int64_t lParam) {
  if (message == test::kPeerQuitMessage) {
    PostQuitMessage(0);
  } else if (!settings_.silent) {
    PrintLine(test::WindowMessageLine(message, wParam, lParam));
  }
}

}  // namespace kx::peer
