#include "peer_session.h"

#include <windows.h>

#include <cmath>
#include <memory>

#include "agent/connect_trace.h"
#include "channel/agent_channel.h"
#include "channel/win32_connections.h"
#include "console_io.h"
#include "console_quit.h"
#include "messaging/agent_messages.h"
#include "messaging/post_send.h"
#include "peer_listener.h"
#include "region/agent_registry.h"
#include "region/message_queue.h"
#include "text/text_convert.h"
#include "trace/core/trace_sink.h"

namespace kx {

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;

// Closes the channel; the trace tells that the connection ended, as the
// library's agent's does.
struct ChannelCloser {
  void operator()(AgentChannel* channel) const {
    if (channel->IsOpen()) {
      TraceDisconnect(agentName);
    }
    delete channel;
  }
  std::string agentName;
};
using PeerChannel = std::unique_ptr<AgentChannel, ChannelCloser>;

// Opens the channel, traces the connect as the library's agent does, and
// says why when that fails.
PeerChannel OpenAs(const PeerOptions& options, const std::string& name,
                   PrintingListener& listener) {
  if (ActiveTraceSink() != nullptr) {
    ClearFailureNote();
  }
  PeerChannel channel(
      AgentChannel::Open(Utf8ToWide(options.regionName).c_str(), name.c_str(), &listener).release(),
      ChannelCloser{name});
  Win32Connections connections;
  TraceConnect(name, channel->Outcome(), connections);
  if (channel->Outcome() == ConnectResult::kNameHeld) {
    PrintErrorLine("kxpeer: the name " + name +
                   " is held by a running agent (it was woken, and its process may take the "
                   "foreground)");
    return nullptr;
  }
  if (!channel->IsOpen()) {
    PrintErrorLine("kxpeer: could not register " + name + " on region " + options.regionName);
    return nullptr;
  }
  listener.Attach(*channel);
  return channel;
}

// Runs the thread's message loop until a quit (count reached, Ctrl-C) or
// the time-out; false when the time-out ended it.
bool RunMessageLoop(PrintingListener& listener, std::optional<double> timeoutSeconds) {
  if (timeoutSeconds) {
    SetTimer(nullptr, 0, static_cast<UINT>(std::lround(*timeoutSeconds * 1000)), nullptr);
  }
  MSG msg{};
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (msg.hwnd == nullptr && msg.message == WM_TIMER) {
      return false;
    }
    if (msg.message == WM_AGENT_POST) {
      listener.NoteNextPostSender(static_cast<int64_t>(msg.lParam));
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return true;
}

RegionOffset FindTarget(AgentChannel& channel, const std::string& target) {
  LockGuard guard(channel.Lock());
  return FindAgentNode(channel.Region(), target.c_str());
}

// Whether the addressee's post queue is empty (or its record is gone).
bool PostQueueEmpty(AgentChannel& channel, RegionOffset target) {
  LockGuard guard(channel.Lock());
  const RegionView& region = channel.Region();
  const RegionOffset record = ResolveAgentRecord(region, target);
  return record == 0 || QueueIsEmpty(region, PostQueueOf(record));
}

// A receiver names the sender of a post from the sender's registry node, so
// the poster stays registered until the post was taken, for a short while,
// dispatching its own window's messages meanwhile; a quit ends the wait.
void AwaitPostTaken(AgentChannel& channel, RegionOffset target) {
  constexpr DWORD kMaxWaitMilliseconds = 2000;
  constexpr DWORD kPollMilliseconds = 10;
  const DWORD start = GetTickCount();
  while (!PostQueueEmpty(channel, target) && GetTickCount() - start < kMaxWaitMilliseconds) {
    MSG msg{};
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, kPollMilliseconds, QS_ALLINPUT);
      continue;
    }
    if (msg.message == WM_QUIT) {
      return;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

Packet BuildPacket(const PeerOptions& options) {
  Packet packet;
  packet.command = options.command;
  for (const TypedValue& value : options.values) {
    AppendValue(packet, value);
  }
  return packet;
}

std::string Describe(const Packet& packet) {
  const std::string values =
      FormatCells(reinterpret_cast<const uint8_t*>(packet.bytes.data()), packet.bytes.size());
  return "command " + FormatCommandId(packet.command) + (values.empty() ? "" : ": " + values);
}

int SendAndPrint(AgentChannel& channel, RegionOffset target, const PeerOptions& options) {
  Packet reply;
  switch (Send(channel, target, BuildPacket(options), reply)) {
    case SendReplied:
      PrintLine("reply from " + options.target + " " + Describe(reply));
      return kExitOk;
    case SendNoAddressee:
      PrintErrorLine("kxpeer: " + options.target + " has no valid record or window");
      return kExitFailure;
    case SendNotQueued:
      PrintErrorLine("kxpeer: the request could not be queued (region full?)");
      return kExitFailure;
    case SendNoReply:
      PrintErrorLine("kxpeer: " + options.target + " gave no reply");
      return kExitFailure;
  }
  return kExitFailure;
}

int TransferOnce(AgentChannel& channel, const PeerOptions& options) {
  const RegionOffset target = FindTarget(channel, options.target);
  if (target == 0) {
    PrintErrorLine("kxpeer: no agent named " + options.target + " is registered");
    return kExitFailure;
  }
  if (options.mode == PeerOptions::Mode::kSend) {
    return SendAndPrint(channel, target, options);
  }
  const Packet packet = BuildPacket(options);
  if (!Post(channel, target, packet)) {
    PrintErrorLine("kxpeer: the post to " + options.target + " was not delivered");
    return kExitFailure;
  }
  PrintLine("posted to " + options.target + " " + Describe(packet));
  AwaitPostTaken(channel, target);
  return kExitOk;
}

}  // namespace

int Listen(const PeerOptions& options) {
  // Installed first, so that a Ctrl-C during the registration is answered
  // by the message loop too.
  QuitOnConsoleClose();
  PrintingListener listener(options.reply, options.count);
  PeerChannel channel = OpenAs(options, options.agentName, listener);
  if (!channel) {
    return kExitFailure;
  }
  PrintLine(TimeOfDay() + " listening as " + options.agentName + " (node " +
            std::to_string(channel->SelfNode()) + ") on " + options.regionName);
  const bool quit = RunMessageLoop(listener, options.timeoutSeconds);
  channel.reset();
  ConsoleQuitDone();
  PrintLine(TimeOfDay() + " stopped after " + std::to_string(listener.Received()) + " packets; " +
            options.agentName + " unregistered");
  if (!quit && options.count) {
    PrintErrorLine("kxpeer: timed out before " + std::to_string(*options.count) + " packets");
    return kExitFailure;
  }
  return kExitOk;
}

int Transfer(const PeerOptions& options) {
  const std::string name = options.agentName.empty()
                               ? "kxpeer_" + std::to_string(GetCurrentProcessId())
                               : options.agentName;
  QuitOnConsoleClose();
  PrintingListener listener(options.reply, std::nullopt);
  PeerChannel channel = OpenAs(options, name, listener);
  if (!channel) {
    return kExitFailure;
  }
  const int code = TransferOnce(*channel, options);
  channel.reset();
  ConsoleQuitDone();
  return code;
}

}  // namespace kx
