#include <windows.h>

#include "console_io.h"
#include "input_commands.h"
#include "messaging/post_send.h"
#include "peer_lines.h"
#include "peer_modes.h"
#include "scripted_listener.h"
#include "win32/scoped_handle.h"
#include "win32/text_convert.h"

namespace kx::peer {

namespace {

// The command of the request a cross-send makes.
constexpr int32_t kCrossSendCommand = 55;

// Waits for the test's event, then sends one request to the target agent
// while the test sends to this peer.
void CrossSend(AgentChannel& channel, const ListenScript& listen) {
  const ScopedHandle event(
      OpenEventW(SYNCHRONIZE, FALSE, Utf8ToWide(listen.crossSendEvent).c_str()));
  if (!event) {
    PrintLine("sent result=event-missing");
    return;
  }
  WaitForSingleObject(event.Get(), INFINITE);
  Packet request;
  request.command = kCrossSendCommand;
  Packet reply;
  const RequestEnd end = RequestToAgent(channel, listen.crossSendTarget.c_str(), request, reply);
  PrintLine(test::SentLine(end, reply));
}

void Pump() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace

int Listen(const PeerScript& script) {
  const ListenScript& listen = script.listen;
  ListenerSettings settings;
  settings.reply = listen.reply;
  settings.stallInRequests = listen.stallInRequests;
  ScriptedListener listener(settings);
  auto channel = OpenAndReport(script, &listener);
  if (!channel->IsOpen()) {
    return 1;
  }
  if (!listen.crossSendEvent.empty()) {
    CrossSend(*channel, listen);
  }
  if (listen.noPump) {
    Sleep(kIdleMilliseconds);
    return 0;
  }
  if (listen.commands) {
    ServeCommands(*channel);
  } else {
    Pump();
  }
  if (listen.abandon) {
    // Ends like a crashed agent: the registration stays behind with a window
    // handle that dies with this process.
    channel.release();
    PrintLine("abandoned");
    return 0;
  }
  channel.reset();
  PrintLine("bye");
  return 0;
}

}  // namespace kx::peer
