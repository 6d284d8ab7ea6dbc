#include "peer_session.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "console_io.h"
#include "console_quit.h"
#include "kxlink.hpp"
#include "peer_packet.h"
#include "peer_receiver.h"

namespace kx {

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;

// The platform's own timer message, which its headers do not name.
constexpr UINT kSystemTimerMessage = 0x0118;

// How long --send waits for the reply: the limit of the library's own
// requests.
constexpr std::chrono::milliseconds kReplyWait{20000};

// A receiver names a poster from the poster's registry node when it takes
// the post, so the poster stays registered until the addressee's queue is
// empty, for at most this long.
constexpr DWORD kPosterStayMilliseconds = 2000;
// How often the waiting poster looks at the addressee's queue.
constexpr DWORD kQueuePollMilliseconds = 10;

// A timer message that this program did not set: the platform's dispatch
// would call its parameter as a function, and any process of the desktop
// can post one. The only timer set here is the loop's own, without one.
bool IsForeignTimer(const MSG& msg) {
  return (msg.message == WM_TIMER || msg.message == kSystemTimerMessage) && msg.lParam != 0;
}

// The agent name the command line means: a role's name through kxlink.dll,
// any other text as it stands.
std::string AgentNameOf(const std::string& given) {
  const std::optional<AgentRole> role = AgentRoleOf(given);
  if (!role) {
    return given;
  }
  switch (role->kind) {
    case AgentRole::Kind::kIm:
      return kxlink::RoleName(KX_LINK_ROLE_IM);
    case AgentRole::Kind::kLauncher:
      return kxlink::RoleName(KX_LINK_ROLE_LAUNCHER);
    case AgentRole::Kind::kGame:
      return kxlink::RoleName(KX_LINK_ROLE_GAME, role->suffix);
  }
  return given;
}

std::string RegionOf(const PeerOptions& options) {
  return options.regionName.value_or(KX_LINK_CENTER_NAME);
}

// Opens the agent and says why when that fails.
bool OpenAs(kxlink::Agent& agent, const std::string& name, const std::string& region,
            PrintingReceiver& receiver) {
  const kxlink::Result opened = agent.Open(
      name, [&receiver](kxlink::Message& message) { receiver.Receive(message); }, region);
  if (opened.Code() == KX_LINK_NAME_HELD) {
    PrintErrorLine("kxpeer: the name " + name +
                   " is held by a running agent (it was woken, and its process may take the "
                   "foreground)");
    return false;
  }
  if (!opened) {
    PrintErrorLine("kxpeer: could not register " + name + " on region " + region + ": " +
                   opened.Text());
    return false;
  }
  return true;
}

// The agent's own registry node, as its peers see it.
int32_t OwnNode(const kxlink::Agent& agent, const std::string& name) {
  for (const kxlink::AgentEntry& entry : agent.Agents()) {
    if (entry.name == name) {
      return entry.node;
    }
  }
  return 0;
}

// Runs the thread's message loop until a quit (count reached, Ctrl-C) or
// the time-out; false when the time-out ended it.
bool RunMessageLoop(std::optional<double> timeoutSeconds) {
  if (timeoutSeconds) {
    SetTimer(nullptr, 0, static_cast<UINT>(std::lround(*timeoutSeconds * 1000)), nullptr);
  }
  MSG msg{};
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (IsForeignTimer(msg)) {
      continue;
    }
    if (msg.hwnd == nullptr && msg.message == WM_TIMER) {
      return false;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return true;
}

// The posts waiting in the queue of the agent named `target`; 0 once it is
// no longer registered.
size_t QueuedFor(const kxlink::Agent& agent, const std::string& target) {
  for (const kxlink::AgentEntry& entry : agent.Agents()) {
    if (entry.name == target) {
      return entry.queued;
    }
  }
  return 0;
}

// Dispatches the thread's messages (requests to the poster are answered)
// until `target`'s queue is empty or `milliseconds` passed; a quit ends the
// stay early. The queue holds no sender, so posts of others to `target`
// keep the poster too.
void StayUntilTaken(const kxlink::Agent& agent, const std::string& target, DWORD milliseconds) {
  const DWORD start = GetTickCount();
  for (DWORD waited = 0; waited < milliseconds && QueuedFor(agent, target) != 0;
       waited = GetTickCount() - start) {
    MSG msg{};
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      MsgWaitForMultipleObjects(
          0, nullptr, FALSE, std::min(kQueuePollMilliseconds, milliseconds - waited), QS_ALLINPUT);
      continue;
    }
    if (msg.message == WM_QUIT) {
      return;
    }
    if (IsForeignTimer(msg)) {
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

int SendAndPrint(kxlink::Agent& agent, const std::string& target, const kxlink::Packet& request) {
  kxlink::Packet reply;
  const kxlink::Result sent = agent.Request(target, request, reply, kReplyWait);
  switch (sent.Code()) {
    case KX_LINK_OK:
      PrintLine("reply from " + target + " " + DescribePacket(reply));
      return kExitOk;
    case KX_LINK_NO_SUCH_AGENT:
      PrintErrorLine("kxpeer: no agent named " + target + " is registered");
      return kExitFailure;
    case KX_LINK_PEER_GONE:
      PrintErrorLine("kxpeer: " + target + " has no valid record or window");
      return kExitFailure;
    case KX_LINK_NOT_QUEUED:
      PrintErrorLine("kxpeer: the request could not be queued (region full?)");
      return kExitFailure;
    case KX_LINK_TIMED_OUT:
    case KX_LINK_NO_REPLY:
      PrintErrorLine("kxpeer: " + target + " gave no reply");
      return kExitFailure;
    default:
      PrintErrorLine("kxpeer: the request to " + target + " failed: " + sent.Text());
      return kExitFailure;
  }
}

// A poster that goes on listening stays registered anyway.
int PostAndPrint(kxlink::Agent& agent, const std::string& target, kxlink::Packet& packet,
                 bool stay) {
  const kxlink::Result posted = agent.Post(target, packet);
  if (posted.Code() == KX_LINK_NO_SUCH_AGENT) {
    PrintErrorLine("kxpeer: no agent named " + target + " is registered");
    return kExitFailure;
  }
  if (!posted) {
    PrintErrorLine("kxpeer: the post to " + target + " was not delivered: " + posted.Text());
    return kExitFailure;
  }
  PrintLine("posted to " + target + " " + DescribePacket(packet));
  if (stay) {
    StayUntilTaken(agent, target, kPosterStayMilliseconds);
  }
  return kExitOk;
}

int TransferOnce(kxlink::Agent& agent, const PeerOptions& options) {
  const std::string target = AgentNameOf(options.target);
  kxlink::Packet packet;
  packet.SetCommand(options.command);
  WriteValues(packet, options.values);
  return options.mode == PeerOptions::Mode::kSend
             ? SendAndPrint(agent, target, packet)
             : PostAndPrint(agent, target, packet, !options.listen);
}

}  // namespace

int Listen(const PeerOptions& options) {
  // Installed first, so that a Ctrl-C during the registration is answered
  // by the message loop too.
  QuitOnConsoleClose();
  const std::string name = AgentNameOf(options.agentName);
  const std::string region = RegionOf(options);
  PrintingReceiver receiver(options.reply, options.count);
  kxlink::Agent agent;
  if (!OpenAs(agent, name, region, receiver)) {
    return kExitFailure;
  }
  PrintLine(TimeOfDay() + " listening as " + name + " (node " +
            std::to_string(OwnNode(agent, name)) + ") on " + region);
  if (options.mode != PeerOptions::Mode::kListen) {
    const int code = TransferOnce(agent, options);
    if (code != kExitOk) {
      agent.Close();
      ConsoleQuitDone();
      return code;
    }
  }
  const bool quit = RunMessageLoop(options.timeoutSeconds);
  agent.Close();
  ConsoleQuitDone();
  PrintLine(TimeOfDay() + " stopped after " + std::to_string(receiver.Received()) + " packets; " +
            name + " unregistered");
  if (!quit && options.count) {
    PrintErrorLine("kxpeer: timed out before " + std::to_string(*options.count) + " packets");
    return kExitFailure;
  }
  return kExitOk;
}

int Transfer(const PeerOptions& options) {
  const std::string name = options.agentName.empty()
                               ? "kxpeer_" + std::to_string(GetCurrentProcessId())
                               : AgentNameOf(options.agentName);
  QuitOnConsoleClose();
  PrintingReceiver receiver(options.reply, std::nullopt);
  kxlink::Agent agent;
  if (!OpenAs(agent, name, RegionOf(options), receiver)) {
    return kExitFailure;
  }
  const int code = TransferOnce(agent, options);
  agent.Close();
  ConsoleQuitDone();
  return code;
}

}  // namespace kx
