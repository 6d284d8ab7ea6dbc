// A stand-in for another agent: opens a channel on a region under an agent
// name, prints every message, wake and window message it receives as one
// line on stdout, and answers requests by a rule from its command line.
//
//   channel_peer listen <region> <agent> [--reply <command> <int32>]
//                [--cross-send <event> <agent>] [--abandon]
//   channel_peer hold-mutex <region> <milliseconds>
//   channel_peer filter
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "channel/agent_channel.h"
#include "channel/message_filter.h"
#include "channel/object_names.h"
#include "channel/scoped_handle.h"
#include "messaging/post_send.h"
#include "peer_protocol.h"
#include "region/agent_registry.h"
#include "text/text_convert.h"

namespace kx::peer {
namespace {

void PrintLine(const std::string& line) {
  // A piped stdout is buffered in full, so without the flush a process waiting for this line would
  // not see it until the buffer filled or this process ended.
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

struct ReplyRule {
  int32_t command = 0;
  int32_t value = 0;
};

class PrintingListener : public CShareAgentListener {
 public:
  explicit PrintingListener(std::optional<ReplyRule> rule) : rule_(rule) {}

  // A null `reply` means that no answer can be given. The line is printed before the rule is
  // applied, so it shows the request alone; without a rule the reply is left as it came.
  void OnMessage(const Packet& packet, int64_t sender, Packet* reply) override {
    PrintLine(MessageLine(packet, sender, reply != nullptr));
    if (reply != nullptr && rule_) {
      reply->command = rule_->command;
      reply->WriteInt32(rule_->value);
    }
  }
  void OnWake(const wchar_t* text) override { PrintLine("wake text=[" + WideToAnsi(text) + "]"); }
  void OnWindowMessage(uint32_t message, uint64_t wParam, int64_t lParam) override {
    // Becomes WM_QUIT in this thread's queue, which makes GetMessageW return 0 and ends the loop
    // in Listen. No line is printed for it.
    if (message == kQuitMessage) {
      PostQuitMessage(0);
      return;
    }
    PrintLine("window message=" + std::to_string(message) + " wparam=" + std::to_string(wParam) +
              " lparam=" + std::to_string(lParam));
  }

 private:
  std::optional<ReplyRule> rule_;
};

struct ListenOptions {
  std::wstring region;
  std::string agent;
  std::optional<ReplyRule> reply;
  std::wstring crossSendEvent;
  std::string crossSendTarget;
  bool abandon = false;
};

std::string Narrow(const wchar_t* text) {
  return WideToAnsi(text);
}

bool ParseListen(const std::vector<std::wstring>& args, ListenOptions& options) {
  // Program name, mode, region and agent make four; options start at index 4.
  if (args.size() < 4) {
    return false;
  }
  options.region = args[2];
  options.agent = Narrow(args[3].c_str());
  for (size_t i = 4; i < args.size(); ++i) {
    // Both values must follow. With `--reply 7` at the end, i is 4 and size is 6, so 6 < 6 fails
    // and the chain falls through to the final `return false`.
    if (args[i] == L"--reply" && i + 2 < args.size()) {
      // Base 0 takes decimal, 0x and octal forms: 0x10 gives 16 and 010 gives 8. Text without
      // digits gives 0 and is not refused.
      options.reply = ReplyRule{static_cast<int32_t>(std::wcstol(args[i + 1].c_str(), nullptr, 0)),
                                static_cast<int32_t>(std::wcstol(args[i + 2].c_str(), nullptr, 0))};
      i += 2;
    } else if (args[i] == L"--cross-send" && i + 2 < args.size()) {
      options.crossSendEvent = args[i + 1];
      options.crossSendTarget = Narrow(args[i + 2].c_str());
      i += 2;
    } else if (args[i] == L"--abandon") {
      options.abandon = true;
    } else {
      return false;
    }
  }
  return true;
}

// Waits for the test's event, then sends one request to the target agent
// while the test sends to this peer.
void CrossSend(AgentChannel& channel, const ListenOptions& options) {
  // Opens but does not create, so the event has to exist before this process gets here.
  // SYNCHRONIZE is all that a wait needs.
  const ScopedHandle event(OpenEventW(SYNCHRONIZE, FALSE, options.crossSendEvent.c_str()));
  if (!event) {
    PrintLine("sent result=event-missing");
    return;
  }
  // No window messages are dispatched during this wait; those for this thread stay pending until
  // later code retrieves them.
  WaitForSingleObject(event.Get(), INFINITE);
  RegionOffset target = 0;
  {
    // The guard covers the lookup alone and ends with the block, so this function does not hold
    // the region's lock while Send waits for an answer.
    LockGuard guard(channel.Lock());
    target = FindAgentNode(channel.Region(), options.crossSendTarget.c_str());
  }
  Packet request;
  request.command = 55;
  Packet reply;
  const SendResult result = Send(channel, target, request, reply);
  PrintLine("sent result=" + std::to_string(result) + " command=" + std::to_string(reply.command) +
            " bytes=" + Hex(reply.bytes));
}

int Listen(const ListenOptions& options) {
  // Declared before the channel, which gets a pointer to it, so that on a normal return the
  // channel is destroyed first.
  PrintingListener listener(options.reply);
  auto channel = AgentChannel::Open(options.region.c_str(), options.agent.c_str(), &listener);
  // Printed before the check below, so that a reader also learns why an open failed.
  PrintLine("open result=" + std::to_string(static_cast<int32_t>(channel->Outcome())) + " node=" +
            std::to_string(channel->SelfNode()) + " window=" + std::to_string(channel->Window()));
  if (!channel->IsOpen()) {
    return 1;
  }
  if (!options.crossSendEvent.empty()) {
    CrossSend(*channel, options);
  }
  MSG message;
  // GetMessageW gives 0 for WM_QUIT and -1 for an error; comparing with > 0 ends the loop on both.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  if (options.abandon) {
    // Ends like a crashed agent: the registration stays behind with a window
    // handle that dies with this process.
    channel.release();
    PrintLine("abandoned");
    return 0;
  }
  // Closes the channel before the line is printed, so "bye" tells the reader that the channel's
  // destructor has finished.
  channel.reset();
  PrintLine("bye");
  return 0;
}

int HoldMutex(const std::wstring& region, DWORD milliseconds) {
  // Opens the region's mutex or creates it if there is none yet. It is not asked for as owner,
  // because that request is ignored for a mutex that already exists; the wait below takes it in
  // both cases.
  const ScopedHandle mutex(
      CreateMutexW(nullptr, FALSE, FormatObjectName(region.c_str(), kMutexSuffix).c_str()));
  // Only a plain WAIT_OBJECT_0 counts as held; WAIT_ABANDONED takes the failure path too.
  if (!mutex || WaitForSingleObject(mutex.Get(), INFINITE) != WAIT_OBJECT_0) {
    PrintLine("hold failed");
    return 1;
  }
  // Printed once the mutex is owned, and "released" once it is given back, so between the two
  // lines others have to wait.
  PrintLine("held");
  Sleep(milliseconds);
  ReleaseMutex(mutex.Get());
  PrintLine("released");
  return 0;
}

const char* CallName(MessageFilterCall call) {
  switch (call) {
    case MessageFilterCall::kNone:
      return "none";
    case MessageFilterCall::kChangeWindowMessageFilter:
      return "ChangeWindowMessageFilter";
    case MessageFilterCall::kChangeWindowMessageFilterEx:
      return "ChangeWindowMessageFilterEx";
  }
  return "?";
}

// Reports which message filter the version this process sees leads to.
int Filter() {
  // STATIC is a system class, so nothing needs registering, and a message-only window stays
  // invisible.
  HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  OSVERSIONINFOW version{};
  // GetVersionExW fails unless the size is set first; the version would then print as 0.0.
  version.dwOSVersionInfoSize = sizeof(version);
  GetVersionExW(&version);
  MessageFilterCall call = MessageFilterCall::kNone;
  const bool allowed = AllowAgentMessages(window, &call);
  PrintLine(std::string("filter allowed=") + (allowed ? "1" : "0") + " call=" + CallName(call) +
            " version=" + std::to_string(version.dwMajorVersion) + "." +
            std::to_string(version.dwMinorVersion));
  DestroyWindow(window);
  return 0;
}

int Usage() {
  PrintLine("usage: channel_peer listen|hold-mutex|filter ...");
  return 2;
}

int Run(const std::vector<std::wstring>& args) {
  if (args.size() >= 2 && args[1] == L"listen") {
    ListenOptions options;
    return ParseListen(args, options) ? Listen(options) : Usage();
  }
  // The count must match exactly here and for `filter`, while `listen` leaves its varying length
  // to ParseListen.
  if (args.size() == 4 && args[1] == L"hold-mutex") {
    return HoldMutex(args[2], static_cast<DWORD>(std::wcstoul(args[3].c_str(), nullptr, 10)));
  }
  if (args.size() == 2 && args[1] == L"filter") {
    return Filter();
  }
  return Usage();
}

}  // namespace
}  // namespace kx::peer

int main() {
  int count = 0;
  // Splits the wide command line, since main's own narrow arguments could lose characters outside
  // the ANSI code page.
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  // Copies the strings before LocalFree releases the single block that holds both the pointers and
  // the text.
  std::vector<std::wstring> args(argv, argv + count);
  LocalFree(argv);
  return kx::peer::Run(args);
}
