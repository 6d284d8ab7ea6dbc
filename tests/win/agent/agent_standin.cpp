// A stand-in for the IM client or the launcher: registers under an agent name
// through the channel layer with a listener of its own, prints every packet
// and wake it receives, answers requests by a rule, and on commands from
// stdin posts or sends to another agent by name.
//
//   agent_standin <agent name> [--reply-echo | --reply <command> <hex bytes>]
//
// stdout: "open result=<r> node=<n> window=<w>" first, then one line each:
//   "message command=<c> sender=<s> reply=<0|1> bytes=<hex>"
//   "wake text=[<text>]"
// stdin commands and their answers:
//   post <agent> <command> <hex bytes>  ->  "posted ok=<0|1>"
//   send <agent> <command> <hex bytes>  ->  "sent result=<r> command=<c> bytes=<hex>"
//   quit                                ->  "bye" after the channel closed
#include <windows.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "channel/agent_channel.h"
#include "channel/scoped_handle.h"
#include "helper_lines.h"
#include "messaging/post_send.h"
#include "region/agent_names.h"
#include "region/agent_registry.h"
#include "text/text_convert.h"

namespace kx::test {
namespace {

// A command line read from stdin, handed to the window thread; lParam holds
// the std::string, which the receiver frees.
constexpr UINT kCommandMessage = WM_APP + 1;

void PrintLine(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

std::string PacketFields(const Packet& packet) {
  return "command=" + std::to_string(packet.command) + " bytes=" + Hex(packet.bytes);
}

Packet PacketFrom(const std::string& command, const std::string& hex) {
  Packet packet;
  const std::string bytes = FromHex(hex);
  packet.AssignContent(static_cast<int32_t>(std::stol(command)),
                       reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return packet;
}

struct ReplyRule {
  bool echo = false;
  std::optional<Packet> fixed;
};

class RecordingListener : public CShareAgentListener {
 public:
  explicit RecordingListener(ReplyRule rule) : rule_(std::move(rule)) {}

  void OnMessage(const Packet& packet, int64_t sender, Packet* reply) override {
    PrintLine("message " + PacketFields(packet) + " sender=" + std::to_string(sender) +
              " reply=" + (reply != nullptr ? "1" : "0"));
    if (reply == nullptr) {
      return;
    }
    if (rule_.echo) {
      reply->command = packet.command;
      reply->bytes = packet.bytes;
    } else if (rule_.fixed) {
      reply->command = rule_.fixed->command;
      reply->bytes = rule_.fixed->bytes;
    }
  }
  void OnWake(const wchar_t* text) override { PrintLine("wake text=[" + WideToAnsi(text) + "]"); }

 private:
  ReplyRule rule_;
};

RegionOffset FindAgent(AgentChannel& channel, const std::string& name) {
  LockGuard guard(channel.Lock());
  return FindAgentNode(channel.Region(), name.c_str());
}

// Runs one stdin command; false when the stand-in is to end.
bool RunCommand(AgentChannel& channel, const std::string& line) {
  const auto words = Words(line);
  if (words[0] == "quit") {
    return false;
  }
  if (words.size() == 4 && words[0] == "post") {
    const bool ok = Post(channel, FindAgent(channel, words[1]), PacketFrom(words[2], words[3]));
    PrintLine(std::string("posted ok=") + (ok ? "1" : "0"));
  } else if (words.size() == 4 && words[0] == "send") {
    Packet reply;
    const SendResult result =
        Send(channel, FindAgent(channel, words[1]), PacketFrom(words[2], words[3]), reply);
    PrintLine("sent result=" + std::to_string(result) + " " + PacketFields(reply));
  } else {
    PrintLine("unknown command=[" + line + "]");
  }
  return true;
}

DWORD WINAPI ReadCommands(void* mainThread) {
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    auto* text = new std::string(line);
    PostThreadMessageW(static_cast<DWORD>(reinterpret_cast<uintptr_t>(mainThread)), kCommandMessage,
                       0, reinterpret_cast<LPARAM>(text));
  }
  PostThreadMessageW(static_cast<DWORD>(reinterpret_cast<uintptr_t>(mainThread)), kCommandMessage,
                     0, reinterpret_cast<LPARAM>(new std::string("quit")));
  return 0;
}

// Dispatches window messages and stdin commands until "quit" or the end of
// stdin.
void Serve(AgentChannel& channel) {
  MSG message;
  // The thread needs its message queue before the reader posts to it.
  PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
  // The reader runs until the process ends; closing its handle leaves it
  // running.
  const ScopedHandle reader(CreateThread(
      nullptr, 0, ReadCommands,
      reinterpret_cast<void*>(static_cast<uintptr_t>(GetCurrentThreadId())), 0, nullptr));
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.hwnd == nullptr && message.message == kCommandMessage) {
      std::unique_ptr<std::string> line(reinterpret_cast<std::string*>(message.lParam));
      if (!RunCommand(channel, *line)) {
        return;
      }
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

bool ParseRule(int argc, char** argv, ReplyRule& rule) {
  if (argc == 3 && std::string(argv[2]) == "--reply-echo") {
    rule.echo = true;
    return true;
  }
  if (argc == 5 && std::string(argv[2]) == "--reply") {
    rule.fixed = PacketFrom(argv[3], argv[4]);
    return true;
  }
  return argc == 2;
}

int Run(int argc, char** argv) {
  ReplyRule rule;
  if (argc < 2 || !ParseRule(argc, argv, rule)) {
    PrintLine("usage: agent_standin <agent> [--reply-echo | --reply <command> <hex>]");
    return 2;
  }
  RecordingListener listener(std::move(rule));
  auto channel = AgentChannel::Open(kCenterNameWide.data(), argv[1], &listener);
  PrintLine("open result=" + std::to_string(static_cast<int32_t>(channel->Outcome())) + " node=" +
            std::to_string(channel->SelfNode()) + " window=" + std::to_string(channel->Window()));
  if (!channel->IsOpen()) {
    return 1;
  }
  Serve(*channel);
  channel.reset();
  PrintLine("bye");
  return 0;
}

}  // namespace
}  // namespace kx::test

int main(int argc, char** argv) {
  return kx::test::Run(argc, argv);
}
