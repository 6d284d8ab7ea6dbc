// A second game process for the agent tests: binds kxagent.dll by ordinal as
// callers do and runs one command per stdin line, answering each with one
// line on stdout. Texts travel as hex.
//
//   ready pid=<pid>                          printed first
//   connect-pid | connect-quad a b c d       ->  connect result=<r>
//   connect <suffix hex>                     ->  connect result=<r>
//   name                                     ->  name=<hex>
//   connected                                ->  connected=<0|1>
//   disconnect                               ->  ok
//   set-int32|set-int64 <key> <value>        ->  ok
//   set-string|set-wide <key> <hex>          ->  ok
//   get-int32|get-int64 <key>                ->  value=<number>
//   get-string|get-wide <key>                ->  value=<hex>
//   exists|remove <key>                      ->  value=<0|1>
//   fill-store <prefix>                      ->  keys=<n>, once no new key is stored
//   post-im <command> [<text hex>]           ->  value=<0|1>
//   send-im <command> [<text hex>]           ->  value=<0|1>
//   ask-im <command> [<text hex>]            ->  value=<0|1> command=<c> text=<hex>
//                                                (the reply's command, first text)
//   pop                                      ->  message command=<c> text=<hex> | empty
//   repeat-post-im <count>                   ->  ok, after <count> posts
//   alive-im                                 ->  value=<0|1>
//   pump                                     ->  ok, once no window message waits
//   pump-for <ms>                            ->  ok, after dispatching for that long
//   sleep <ms>                               ->  ok, after that long without dispatching
//   exit
#include <windows.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "child_lines.h"
#include "helper_lines.h"
#include "kx_ordinals.h"

namespace kx::test {
namespace {

std::string Flag(bool value) {
  return value ? "1" : "0";
}

std::string Connect(const Ordinals& kx, const std::vector<std::string>& words) {
  int32_t result = -2;
  if (words[0] == "connect-pid") {
    result = kx.AgentConnectByProcessId();
  } else if (words[0] == "connect-quad" && words.size() == 5) {
    result = kx.AgentConnectByQuad(std::stoul(words[1]), std::stoul(words[2]), std::stoul(words[3]),
                                   std::stoul(words[4]));
  } else if (words[0] == "connect") {
    result = kx.AgentConnectByString(FromHex(words.size() > 1 ? words[1] : "").c_str());
  }
  return "connect result=" + std::to_string(result);
}

std::string StoreCommand(const Ordinals& kx, const std::vector<std::string>& words) {
  const std::string& verb = words[0];
  const char* key = words[1].c_str();
  const std::string argument = words.size() > 2 ? words[2] : "";
  if (verb == "set-int32") {
    kx.SharedValueSetInt32(key, static_cast<int32_t>(std::stol(argument)));
  } else if (verb == "set-int64") {
    kx.SharedValueSetInt64(key, std::stoll(argument));
  } else if (verb == "set-string") {
    kx.SharedValueSetString(key, FromHex(argument).c_str());
  } else if (verb == "set-wide") {
    kx.SharedValueSetWideString(key, FromHex(argument).c_str());
  } else if (verb == "get-int32") {
    return "value=" + std::to_string(kx.SharedValueGetInt32(key));
  } else if (verb == "get-int64") {
    return "value=" + std::to_string(kx.SharedValueGetInt64(key));
  } else if (verb == "get-string") {
    return "value=" + Hex(kx.SharedValueGetString(key));
  } else if (verb == "get-wide") {
    return "value=" + Hex(kx.SharedValueGetWideString(key));
  } else if (verb == "exists") {
    return "value=" + Flag(kx.SharedValueExists(key));
  } else if (verb == "remove") {
    return "value=" + Flag(kx.SharedValueRemove(key));
  } else {
    return "unknown";
  }
  return "ok";
}

// Stores new keys <prefix>0, <prefix>1, ... with texts of falling sizes and
// then 32-bit values, each until one is not stored, as a program that fills
// the store would.
std::string FillStore(const Ordinals& kx, const std::string& prefix) {
  int keys = 0;
  const auto stored = [&](const std::string& key) {
    if (!kx.SharedValueExists(key.c_str())) {
      return false;
    }
    ++keys;
    return true;
  };
  for (size_t size = size_t{1} << 16; size >= 1; size /= 2) {
    const std::string text(size, 'f');
    std::string key;
    do {
      key = prefix + std::to_string(keys);
      kx.SharedValueSetString(key.c_str(), text.c_str());
    } while (stored(key));
  }
  std::string key;
  do {
    key = prefix + std::to_string(keys);
    kx.SharedValueSetInt32(key.c_str(), keys);
  } while (stored(key));
  return "keys=" + std::to_string(keys);
}

// A packet with the command and, when a text is given, that narrow text.
::Packet* MakePacket(const Ordinals& kx, const std::vector<std::string>& words) {
  ::Packet* packet = kx.PacketCreate();
  kx.PacketSetCommand(packet, static_cast<int32_t>(std::stol(words[1])));
  if (words.size() > 2) {
    kx.PacketWriteString(packet, FromHex(words[2]).c_str());
  }
  return packet;
}

std::string ToIm(const Ordinals& kx, const std::vector<std::string>& words) {
  ::Packet* packet = MakePacket(kx, words);
  bool done = false;
  if (words[0] == "post-im") {
    done = kx.AgentPostToIm(packet);
  } else {
    ::Packet* reply = kx.PacketCreate();
    done = kx.AgentSendToIm(packet, reply);
    kx.PacketDestroy(reply);
  }
  kx.PacketDestroy(packet);
  return "value=" + Flag(done);
}

// A request whose reply is printed: its command and first narrow text.
std::string AskIm(const Ordinals& kx, const std::vector<std::string>& words) {
  ::Packet* packet = MakePacket(kx, words);
  ::Packet* reply = kx.PacketCreate();
  const bool done = kx.AgentSendToIm(packet, reply);
  const std::string line = "value=" + Flag(done) +
                           " command=" + std::to_string(kx.PacketGetCommand(reply)) +
                           " text=" + Hex(kx.PacketReadString(reply));
  kx.PacketDestroy(reply);
  kx.PacketDestroy(packet);
  return line;
}

std::string Pop(const Ordinals& kx) {
  ::Packet* packet = kx.PacketCreate();
  std::string line = "empty";
  if (kx.AgentPopMessage(packet)) {
    line = "message command=" + std::to_string(kx.PacketGetCommand(packet)) +
           " text=" + Hex(kx.PacketReadString(packet));
  }
  kx.PacketDestroy(packet);
  return line;
}

void PumpFor(const Ordinals& kx, DWORD milliseconds) {
  const ULONGLONG end = GetTickCount64() + milliseconds;
  while (GetTickCount64() < end) {
    if (!kx.AgentPumpMessage()) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
  }
}

std::string RepeatPostToIm(const Ordinals& kx, long count) {
  ::Packet* packet = kx.PacketCreate();
  for (long i = 0; i < count; ++i) {
    kx.AgentPostToIm(packet);
  }
  kx.PacketDestroy(packet);
  return "ok";
}

std::string RunCommand(const Ordinals& kx, const std::string& line) {
  const auto words = Words(line);
  const std::string& verb = words[0];
  if (verb.rfind("connect", 0) == 0 && verb != "connected") {
    return Connect(kx, words);
  }
  if (verb == "name") {
    return "name=" + Hex(kx.AgentGetName());
  }
  if (verb == "connected") {
    return "connected=" + Flag(kx.AgentIsConnected());
  }
  if (verb == "disconnect") {
    kx.AgentDisconnect();
    return "ok";
  }
  if ((verb == "post-im" || verb == "send-im") && words.size() >= 2) {
    return ToIm(kx, words);
  }
  if (verb == "ask-im" && words.size() >= 2) {
    return AskIm(kx, words);
  }
  if (verb == "pop") {
    return Pop(kx);
  }
  if (verb == "pump-for" && words.size() == 2) {
    PumpFor(kx, std::stoul(words[1]));
    return "ok";
  }
  if (verb == "sleep" && words.size() == 2) {
    Sleep(std::stoul(words[1]));
    return "ok";
  }
  if (verb == "repeat-post-im" && words.size() == 2) {
    return RepeatPostToIm(kx, std::stol(words[1]));
  }
  if (verb == "pump") {
    while (kx.AgentPumpMessage()) {
    }
    return "ok";
  }
  if (verb == "fill-store" && words.size() == 2) {
    return FillStore(kx, words[1]);
  }
  if (verb == "alive-im") {
    return "value=" + Flag(kx.AgentIsImAlive());
  }
  if (words.size() >= 2) {
    return StoreCommand(kx, words);
  }
  return "unknown";
}

}  // namespace
}  // namespace kx::test

int main() {
  const kx::test::Ordinals& kx = kx::test::Kx();
  return kx::test::ServeCommandLines(
      [&](const std::string& line) { kx::test::PrintLine(kx::test::RunCommand(kx, line)); });
}
