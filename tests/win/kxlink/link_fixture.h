// What the kxlink.dll tests share: the messages a test agent received, the
// agent open under a name with a receiver that records them, and a game on
// kxagent.dll in a child process.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "kxlink.h"

namespace kx::test {

// A received message, copied out of the callback's views.
struct Received {
  int32_t kind = -1;
  std::string sender;
  int32_t senderNode = 0;
  int32_t command = 0;
  // The first value when it is a narrow or a wide text (as UTF-8).
  std::string text;
};

// The command and first text of a packet, read through the API.
int32_t CommandOf(const KxLinkPacket* packet);
std::string FirstText(KxLinkPacket* packet);

// A packet owned by the test.
class OwnedLinkPacket {
 public:
  OwnedLinkPacket();
  // With a command and, unless empty, one narrow text.
  OwnedLinkPacket(int32_t command, const std::string& text);
  ~OwnedLinkPacket();
  OwnedLinkPacket(const OwnedLinkPacket&) = delete;
  OwnedLinkPacket& operator=(const OwnedLinkPacket&) = delete;
  KxLinkPacket* get() const { return packet_; }

 private:
  KxLinkPacket* packet_ = nullptr;
};

// An agent on kxlink.dll that records what it receives; `onRequest` may
// fill the reply of a request.
class LinkAgent {
 public:
  using Answer = std::function<void(const KxLinkMessage&)>;
  LinkAgent() = default;
  ~LinkAgent();
  LinkAgent(const LinkAgent&) = delete;
  LinkAgent& operator=(const LinkAgent&) = delete;

  KxLinkResult Open(const std::string& name, const char* region = nullptr);
  KxLinkAgent* get() const { return agent_; }
  // Dispatches for up to `milliseconds`, or until `count` messages arrived.
  void PumpUntil(size_t count, uint32_t milliseconds = 5000);

  std::vector<Received> received;
  Answer onRequest;

 private:
  static void KXLINK_CALL Receive(void* context, const KxLinkMessage* message);
  KxLinkAgent* agent_ = nullptr;
};

// A game on kxagent.dll, connected under kx_vngame_<suffix>_name_, whose
// reads dispatch this thread's messages so that its requests to the test's
// agent are answered.
class Game {
 public:
  Game(const std::string& suffix, LinkAgent& dispatcher);
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  std::string Ask(const std::string& command);
  // Writes a command whose answer comes later (ReadAnswer).
  void Start(const std::string& command);
  std::string ReadAnswer();
  DWORD ProcessId() const { return child_.ProcessId(); }
  const std::string& Name() const { return name_; }
  void Kill() { child_.Kill(); }

 private:
  std::string name_;
  ChildProcess child_;
};

}  // namespace kx::test
