// The other agent of the fault tests, through the channel layer: it holds
// the region's mutex, stalls in a request, queues a request and stops short
// of announcing it, or floods a receiver with posts, as told on its command
// line. Every mode prints one line per event on stdout.
//
//   fault_peer hold-mutex <region>                 -> "held", then waits
//   fault_peer listen <region> <agent> [--no-pump | --stall-in-listener]
//       -> "open result=<r> node=<n> window=<w>", then one
//          "message command=<c> reply=<0|1> bytes=<hex>" per message
//          ("stalled" after it when stalling); window message 1100 ends it
//          with "bye" after closing the channel
//   fault_peer queue <region> <agent> <target> request|post <bytes>
//       -> "queued node=<n>", then waits without announcing the message (a
//          post with the lock held, as a poster does, a request without)
//   fault_peer send <region> <agent> <target> <command>
//       -> "sent result=<r> command=<c> bytes=<hex>"
//   fault_peer post-flood <region> <agent> <target> <sender> <count>
//       -> "posted count=<n> refused=<r> node=<own node>"
// A waiting mode ends on its own after kIdleMilliseconds; the tests kill it
// long before.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "channel/agent_channel.h"
#include "channel/object_names.h"
#include "line_fields.h"
#include "messaging/post_send.h"
#include "region/agent_registry.h"
#include "region/message_queue.h"
#include "text/text_convert.h"

namespace kx::test {
namespace {

constexpr DWORD kIdleMilliseconds = 300000;
// Ends a listening peer's loop; it then closes its channel.
constexpr uint32_t kQuitMessage = 1100;
// How long a flood keeps retrying posts that the platform refuses.
constexpr ULONGLONG kRefusalLimitMilliseconds = 30000;

void PrintLine(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

std::string Narrow(const std::wstring& text) {
  return WideToAnsi(text.c_str());
}

int32_t Number(const std::wstring& text) {
  return static_cast<int32_t>(std::wcstol(text.c_str(), nullptr, 0));
}

class PrintingListener : public CShareAgentListener {
 public:
  explicit PrintingListener(bool stall) : stall_(stall) {}

  void OnWindowMessage(uint32_t message, uint64_t, int64_t) override {
    if (message == kQuitMessage) {
      PostQuitMessage(0);
    }
  }
  void OnMessage(const Packet& packet, int64_t, Packet* reply) override {
    PrintLine("message command=" + std::to_string(packet.command) +
              " reply=" + (reply != nullptr ? "1" : "0") + " bytes=" + Hex(packet.bytes));
    if (reply != nullptr && stall_) {
      PrintLine("stalled");
      Sleep(kIdleMilliseconds);
    }
    if (reply != nullptr) {
      reply->command = packet.command;
      reply->bytes = packet.bytes;
    }
  }

 private:
  bool stall_;
};

RegionOffset FindAgent(AgentChannel& channel, const std::wstring& name) {
  LockGuard guard(channel.Lock());
  return FindAgentNode(channel.Region(), Narrow(name).c_str());
}

std::unique_ptr<AgentChannel> OpenQuiet(const std::wstring& region, const std::wstring& agent) {
  auto channel = AgentChannel::Open(region.c_str(), Narrow(agent).c_str(), nullptr);
  if (!channel->IsOpen()) {
    PrintLine("open result=" + std::to_string(static_cast<int32_t>(channel->Outcome())));
  }
  return channel;
}

int HoldMutex(const std::wstring& region) {
  HANDLE mutex =
      CreateMutexW(nullptr, FALSE, FormatObjectName(region.c_str(), kMutexSuffix).c_str());
  const DWORD waited = mutex == nullptr ? WAIT_FAILED : WaitForSingleObject(mutex, INFINITE);
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    PrintLine("hold failed");
    return 1;
  }
  PrintLine("held");
  Sleep(kIdleMilliseconds);
  return 0;
}

int Listen(const std::wstring& region, const std::wstring& agent, const std::wstring& mode) {
  PrintingListener listener(mode == L"--stall-in-listener");
  auto channel = AgentChannel::Open(region.c_str(), Narrow(agent).c_str(), &listener);
  PrintLine("open result=" + std::to_string(static_cast<int32_t>(channel->Outcome())) + " node=" +
            std::to_string(channel->SelfNode()) + " window=" + std::to_string(channel->Window()));
  if (!channel->IsOpen()) {
    return 1;
  }
  if (mode == L"--no-pump") {
    Sleep(kIdleMilliseconds);
    return 0;
  }
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  channel.reset();
  PrintLine("bye");
  return 0;
}

// Queues a message exactly as a sender does before it announces it, and
// then stops, as a sender killed at that moment would: a poster still holds
// the lock then, a requester has given it away.
int QueueUnannounced(const std::wstring& region, const std::wstring& agent,
                     const std::wstring& target, bool post, int32_t bytes) {
  auto channel = OpenQuiet(region, agent);
  if (!channel->IsOpen()) {
    return 1;
  }
  Packet message;
  message.command = 31;
  message.bytes.assign(static_cast<size_t>(bytes), 'q');
  LockGuard guard(channel->Lock());
  const RegionOffset addressee = FindAgentNode(channel->Region(), Narrow(target).c_str());
  const RegionOffset record = ResolveAgentRecord(channel->Region(), addressee);
  RegionOffset node = 0;
  if (record != 0) {
    node = post ? EnqueueMessage(channel->Region(), PostQueueOf(record), 0, message)
                : EnqueueMessage(channel->Region(), DirectQueueOf(record), addressee, message);
  }
  if (!post) {
    guard.Unlock();
  }
  PrintLine("queued node=" + std::to_string(node));
  Sleep(kIdleMilliseconds);
  return 0;
}

int SendOne(const std::wstring& region, const std::wstring& agent, const std::wstring& target,
            int32_t command) {
  auto channel = OpenQuiet(region, agent);
  if (!channel->IsOpen()) {
    return 1;
  }
  Packet request;
  request.command = command;
  request.WriteInt32(command);
  Packet reply;
  const SendResult result = Send(*channel, FindAgent(*channel, target), request, reply);
  PrintLine("sent result=" + std::to_string(result) + " command=" + std::to_string(reply.command) +
            " bytes=" + Hex(reply.bytes));
  return 0;
}

// Posts `count` packets (command: the sender's number, one 32-bit value:
// the sequence number); a post the platform refuses has been taken back
// and is posted again.
int PostFlood(const std::wstring& region, const std::wstring& agent, const std::wstring& target,
              int32_t sender, int32_t count) {
  auto channel = OpenQuiet(region, agent);
  if (!channel->IsOpen()) {
    return 1;
  }
  const RegionOffset addressee = FindAgent(*channel, target);
  int64_t refused = 0;
  int32_t posted = 0;
  ULONGLONG refusedSince = 0;
  while (posted < count) {
    Packet packet;
    packet.command = sender;
    packet.WriteInt32(posted);
    if (Post(*channel, addressee, packet)) {
      ++posted;
      refusedSince = 0;
      continue;
    }
    ++refused;
    const ULONGLONG now = GetTickCount64();
    refusedSince = refusedSince == 0 ? now : refusedSince;
    if (now - refusedSince > kRefusalLimitMilliseconds) {
      break;
    }
    Sleep(1);
  }
  PrintLine("posted count=" + std::to_string(posted) + " refused=" + std::to_string(refused) +
            " node=" + std::to_string(channel->SelfNode()));
  return 0;
}

int Usage() {
  PrintLine("usage: fault_peer hold-mutex|listen|queue|send|post-flood ...");
  return 2;
}

int Run(const std::vector<std::wstring>& a) {
  const std::wstring mode = a.size() > 1 ? a[1] : L"";
  if (mode == L"hold-mutex" && a.size() == 3) {
    return HoldMutex(a[2]);
  }
  if (mode == L"listen" && (a.size() == 4 || a.size() == 5)) {
    return Listen(a[2], a[3], a.size() == 5 ? a[4] : L"");
  }
  if (mode == L"queue" && a.size() == 7 && (a[5] == L"post" || a[5] == L"request")) {
    return QueueUnannounced(a[2], a[3], a[4], a[5] == L"post", Number(a[6]));
  }
  if (mode == L"send" && a.size() == 6) {
    return SendOne(a[2], a[3], a[4], Number(a[5]));
  }
  if (mode == L"post-flood" && a.size() == 7) {
    return PostFlood(a[2], a[3], a[4], Number(a[5]), Number(a[6]));
  }
  return Usage();
}

}  // namespace
}  // namespace kx::test

int main() {
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::wstring> args(argv, argv + count);
  LocalFree(argv);
  return kx::test::Run(args);
}
