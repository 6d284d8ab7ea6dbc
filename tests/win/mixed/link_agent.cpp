// An agent program on kxlink.dll for the tests that put agents of both
// architectures on one desktop: built in the x64 tree and in the x86 one,
// it opens any number of agents on this thread and runs one command per
// stdin line, answering each with one line on stdout (a listing with
// several). Texts and agent names in answers travel as hex; a region of "-"
// is the center region.
//
//   ready pid=<pid>                         printed first
//   open <agent> <region> [aged]            ->  open result=<r>
//       aged: the agent's window gets a handle whose low 32 bits have the
//       top bit set (see AgeHandleSlot); result -1 when none came
//   close <agent>                           ->  result=<r>
//   post <from> <to> <command> [<hex>]      ->  result=<r>
//   request <from> <to> <command> [<hex>]   ->  result=<r> command=<c> text=<hex>
//   pump-until <agent> <count> <ms>         ->  received=<n>, once <agent> has
//                                               received <count> in all, or after <ms>
//   pop <agent>                             ->  message kind=<k> sender=<hex> node=<n>
//                                               command=<c> text=<hex> crossed=<r> | empty
//   list <agent>                            ->  agent name=<hex> alive=<a> pid=<p>
//                                               queued=<q> exe=<hex> per agent, then end
//   set-int32|set-int64 <agent> <key> <n>   ->  result=<r>
//   set-text|set-wide <agent> <key> <hex>   ->  result=<r> (set-wide: UTF-8 to UTF-16)
//   get <agent> <key>                       ->  result=<r> kind=<k> value=<number|hex>
//   remove <agent> <key>                    ->  result=<r>
//   exit
//
// Every agent answers a request with command + 1 and the text "answer",
// except command 20: it first sends request 21 with the text "crossing" back
// to the requester (its result is the message's crossed=), then answers 22.
#include <windows.h>

#include <cstdio>
#include <deque>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "child_lines.h"
#include "helper_lines.h"
#include "kxlink.h"
#include "process_windows.h"

namespace kx::test {
namespace {

constexpr int32_t kCrossingRequest = 20;
constexpr int32_t kCrossingBack = 21;
constexpr int32_t kCrossingAnswer = 22;
constexpr uint32_t kCrossingMilliseconds = 5000;
// The opens an aged open tries before it gives up.
constexpr int kAgingTries = 8;
// The generation count has 16 bits: a slot handed out again this often has
// had every generation.
constexpr int kMostAgingCycles = 0x10000;

std::string Number(int64_t value) {
  return std::to_string(value);
}

struct Received {
  int32_t kind = -1;
  std::string sender;
  int32_t node = 0;
  int32_t command = 0;
  std::string text;
  KxLinkResult crossed = -1;
};

struct Agent {
  KxLinkAgent* handle = nullptr;
  std::wstring className;
  std::deque<Received> inbox;
  size_t receivedInAll = 0;
};

class Packet {
 public:
  Packet() { KxLinkPacketCreate(&packet_); }
  Packet(int32_t command, const std::string& text) : Packet() {
    KxLinkPacketSetCommand(packet_, command);
    if (!text.empty()) {
      KxLinkPacketWriteText(packet_, text.data(), text.size());
    }
  }
  ~Packet() { KxLinkPacketDestroy(packet_); }
  Packet(const Packet&) = delete;
  Packet& operator=(const Packet&) = delete;
  KxLinkPacket* get() const { return packet_; }

 private:
  KxLinkPacket* packet_ = nullptr;
};

int32_t CommandOf(const KxLinkPacket* packet) {
  int32_t command = 0;
  KxLinkPacketGetCommand(packet, &command);
  return command;
}

// The first value when it is a text, a wide one as UTF-8.
std::string FirstText(KxLinkPacket* packet) {
  int32_t kind = 0;
  if (KxLinkPacketNextKind(packet, &kind) != KX_LINK_OK ||
      (kind != KX_LINK_KIND_TEXT && kind != KX_LINK_KIND_WIDE)) {
    return "";
  }
  std::string text(4096, '\0');
  size_t needed = 0;
  const KxLinkResult result =
      kind == KX_LINK_KIND_TEXT
          ? KxLinkPacketReadText(packet, text.data(), text.size(), &needed)
          : KxLinkPacketReadWideUtf8(packet, text.data(), text.size(), &needed);
  text.resize(result == KX_LINK_OK && needed > 0 ? needed - 1 : 0);
  return text;
}

void KXLINK_CALL Receive(void* context, const KxLinkMessage* message) {
  auto* agent = static_cast<Agent*>(context);
  Received copy;
  copy.kind = message->kind;
  copy.sender.assign(message->senderName, message->senderNameLength);
  copy.node = message->senderNode;
  copy.command = CommandOf(message->packet);
  copy.text = FirstText(message->packet);
  if (message->kind == KX_LINK_REQUEST) {
    int32_t answer = copy.command + 1;
    if (copy.command == kCrossingRequest) {
      const Packet back(kCrossingBack, "crossing");
      const Packet reply;
      copy.crossed = KxLinkRequest(agent->handle, message->senderName, back.get(), reply.get(),
                                   kCrossingMilliseconds);
      answer = kCrossingAnswer;
    }
    KxLinkPacketSetCommand(message->reply, answer);
    KxLinkPacketWriteText(message->reply, "answer", 6);
  }
  agent->inbox.push_back(copy);
  ++agent->receivedInAll;
}

// Wine's window system hands out the handle slot freed last first, with its
// 16-bit generation count raised by one, and the generation makes the high
// word of the handle. Menus are the cheapest handles to take and free: cycling one
// until its handle has the top bit of its low 32 bits set leaves a slot
// whose next handle has it too, a handle that an x64 process sees sign-
// extended (0xFFFFFFFF8xxxxxxx). The window that the next open makes
// usually takes that slot.
void AgeHandleSlot() {
  for (int cycle = 0; cycle < kMostAgingCycles; ++cycle) {
    HMENU menu = CreateMenu();
    const auto value = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(menu));
    DestroyMenu(menu);
    if (menu == nullptr || (value & 0x80000000u) != 0) {
      return;
    }
  }
}

bool TopBitSet(HWND window) {
  return (static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window)) & 0x80000000u) != 0;
}

class Agents {
 public:
  ~Agents() {
    for (auto& [name, agent] : agents_) {
      KxLinkClose(agent->handle);
    }
  }

  // An aged open that finds no window with the top bit after its tries
  // answers -1 and keeps no agent.
  std::string Open(const std::vector<std::string>& words) {
    const std::string& name = words[1];
    const std::string region = words[2] == "-" ? KX_LINK_CENTER_NAME : words[2];
    const bool aged = words.size() > 3 && words[3] == "aged";
    for (int attempt = 0; attempt < (aged ? kAgingTries : 1); ++attempt) {
      if (aged) {
        AgeHandleSlot();
      }
      auto agent = std::make_unique<Agent>();
      agent->className = std::wstring(region.begin(), region.end()) + L"::cls";
      const std::set<HWND> before = MessageWindowsOf(GetCurrentProcessId(), agent->className);
      const KxLinkResult result =
          KxLinkOpen(name.c_str(), region.c_str(), &Receive, agent.get(), &agent->handle);
      if (result != KX_LINK_OK) {
        return "open result=" + Number(result);
      }
      if (!aged || HasNewAgedWindow(agent->className, before)) {
        agents_[name] = std::move(agent);
        return "open result=0";
      }
      KxLinkClose(agent->handle);
    }
    return "open result=-1";
  }

  Agent* Find(const std::string& name) {
    const auto found = agents_.find(name);
    return found == agents_.end() ? nullptr : found->second.get();
  }

  KxLinkAgent* Handle(const std::string& name) {
    Agent* agent = Find(name);
    return agent == nullptr ? nullptr : agent->handle;
  }

  std::string Close(const std::string& name) {
    const auto found = agents_.find(name);
    if (found == agents_.end()) {
      return "result=" + Number(KX_LINK_NULL_ARGUMENT);
    }
    const KxLinkResult result = KxLinkClose(found->second->handle);
    agents_.erase(found);
    return "result=" + Number(result);
  }

 private:
  static bool HasNewAgedWindow(const std::wstring& className, const std::set<HWND>& before) {
    for (HWND window : MessageWindowsOf(GetCurrentProcessId(), className)) {
      if (before.count(window) == 0 && TopBitSet(window)) {
        return true;
      }
    }
    return false;
  }

  std::map<std::string, std::unique_ptr<Agent>> agents_;
};

std::string TextArgument(const std::vector<std::string>& words, size_t index) {
  return words.size() > index ? FromHex(words[index]) : "";
}

std::string Post(Agents& agents, const std::vector<std::string>& words) {
  const Packet packet(static_cast<int32_t>(std::stol(words[3])), TextArgument(words, 4));
  return "result=" + Number(KxLinkPost(agents.Handle(words[1]), words[2].c_str(), packet.get()));
}

std::string Request(Agents& agents, const std::vector<std::string>& words) {
  const Packet request(static_cast<int32_t>(std::stol(words[3])), TextArgument(words, 4));
  const Packet reply;
  const KxLinkResult result =
      KxLinkRequest(agents.Handle(words[1]), words[2].c_str(), request.get(), reply.get(), 5000);
  return "result=" + Number(result) + " command=" + Number(CommandOf(reply.get())) +
         " text=" + Hex(FirstText(reply.get()));
}

std::string PumpUntil(Agents& agents, const std::vector<std::string>& words) {
  Agent* agent = agents.Find(words[1]);
  if (agent == nullptr) {
    return "received=-1";
  }
  const size_t count = std::stoul(words[2]);
  const ULONGLONG end = GetTickCount64() + std::stoul(words[3]);
  while (agent->receivedInAll < count && GetTickCount64() < end) {
    KxLinkPump(agent->handle, 10, nullptr);
  }
  return "received=" + Number(static_cast<int64_t>(agent->receivedInAll));
}

std::string Pop(Agents& agents, const std::string& name) {
  Agent* agent = agents.Find(name);
  if (agent == nullptr || agent->inbox.empty()) {
    return "empty";
  }
  const Received message = agent->inbox.front();
  agent->inbox.pop_front();
  return "message kind=" + Number(message.kind) + " sender=" + Hex(message.sender) +
         " node=" + Number(message.node) + " command=" + Number(message.command) +
         " text=" + Hex(message.text) + " crossed=" + Number(message.crossed);
}

std::string ListText(const KxLinkList* list, size_t index, bool executable) {
  std::string text(2048, '\0');
  size_t needed = 0;
  const KxLinkResult result =
      executable ? KxLinkListExecutable(list, index, text.data(), text.size(), &needed)
                 : KxLinkListName(list, index, text.data(), text.size(), &needed);
  text.resize(result == KX_LINK_OK && needed > 0 ? needed - 1 : 0);
  return text;
}

void PrintList(Agents& agents, const std::string& name) {
  KxLinkList* list = nullptr;
  if (KxLinkListAgents(agents.Handle(name), &list) == KX_LINK_OK) {
    size_t count = 0;
    KxLinkListCount(list, &count);
    for (size_t i = 0; i < count; ++i) {
      KxLinkAgentInfo info{};
      size_t queued = 0;
      KxLinkListAgentInfo(list, i, &info);
      KxLinkListQueued(list, i, &queued);
      PrintLine("agent name=" + Hex(ListText(list, i, false)) + " alive=" + Number(info.alive) +
                " pid=" + Number(info.processId) + " queued=" +
                Number(static_cast<int64_t>(queued)) + " exe=" + Hex(ListText(list, i, true)));
    }
    KxLinkListFree(list);
  }
  PrintLine("end");
}

std::string SetValue(Agents& agents, const std::vector<std::string>& words) {
  KxLinkAgent* agent = agents.Handle(words[1]);
  const char* key = words[2].c_str();
  const std::string& verb = words[0];
  KxLinkResult result = KX_LINK_INVALID_ARGUMENT;
  if (verb == "set-int32") {
    result = KxLinkStoreSetInt32(agent, key, static_cast<int32_t>(std::stol(words[3])));
  } else if (verb == "set-int64") {
    result = KxLinkStoreSetInt64(agent, key, std::stoll(words[3]));
  } else {
    const std::string text = FromHex(words[3]);
    result = verb == "set-text" ? KxLinkStoreSetText(agent, key, text.data(), text.size())
                                : KxLinkStoreSetWideUtf8(agent, key, text.data(), text.size());
  }
  return "result=" + Number(result);
}

std::string StoredText(KxLinkAgent* agent, const char* key, bool wide, KxLinkResult& result) {
  std::string text(4096, '\0');
  size_t needed = 0;
  result = wide ? KxLinkStoreGetWideUtf8(agent, key, text.data(), text.size(), &needed)
                : KxLinkStoreGetText(agent, key, text.data(), text.size(), &needed);
  text.resize(result == KX_LINK_OK && needed > 0 ? needed - 1 : 0);
  return Hex(text);
}

std::string GetValue(Agents& agents, const std::vector<std::string>& words) {
  KxLinkAgent* agent = agents.Handle(words[1]);
  const char* key = words[2].c_str();
  int32_t kind = -1;
  KxLinkResult result = KxLinkStoreKind(agent, key, &kind);
  std::string value;
  if (kind == KX_LINK_KIND_INT32) {
    int32_t number = 0;
    result = KxLinkStoreGetInt32(agent, key, &number);
    value = Number(number);
  } else if (kind == KX_LINK_KIND_INT64) {
    int64_t number = 0;
    result = KxLinkStoreGetInt64(agent, key, &number);
    value = Number(number);
  } else if (kind == KX_LINK_KIND_TEXT || kind == KX_LINK_KIND_WIDE) {
    value = StoredText(agent, key, kind == KX_LINK_KIND_WIDE, result);
  }
  return "result=" + Number(result) + " kind=" + Number(kind) + " value=" + value;
}

std::string StoreCommand(Agents& agents, const std::vector<std::string>& words) {
  const std::string& verb = words[0];
  if (verb.rfind("set-", 0) == 0 && words.size() == 4) {
    return SetValue(agents, words);
  }
  if (verb == "get") {
    return GetValue(agents, words);
  }
  if (verb == "remove") {
    return "result=" + Number(KxLinkStoreRemove(agents.Handle(words[1]), words[2].c_str()));
  }
  return "unknown";
}

std::string RunCommand(Agents& agents, const std::vector<std::string>& words) {
  const std::string& verb = words[0];
  if (verb == "open" && words.size() >= 3) {
    return agents.Open(words);
  }
  if (verb == "close") {
    return agents.Close(words[1]);
  }
  if (verb == "post" && words.size() >= 4) {
    return Post(agents, words);
  }
  if (verb == "request" && words.size() >= 4) {
    return Request(agents, words);
  }
  if (verb == "pump-until" && words.size() == 4) {
    return PumpUntil(agents, words);
  }
  if (verb == "pop") {
    return Pop(agents, words[1]);
  }
  if (words.size() >= 3) {
    return StoreCommand(agents, words);
  }
  return "unknown";
}

}  // namespace
}  // namespace kx::test

int main() {
  kx::test::Agents agents;
  return kx::test::ServeCommandLines([&](const std::string& line) {
    const auto words = kx::test::Words(line);
    if (words[0] == "list" && words.size() == 2) {
      kx::test::PrintList(agents, words[1]);
    } else {
      kx::test::PrintLine(words.size() < 2 ? "unknown" : kx::test::RunCommand(agents, words));
    }
  });
}
