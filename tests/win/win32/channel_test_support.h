// Shared pieces of the channel tests: a listener that records what reaches
// it, a bounded message pump and views of an agent's queues.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "messaging/listener.h"
#include "packet/packet.h"
#include "win32/agent_channel.h"

namespace kx::test {

struct ReceivedMessage {
  Packet packet;
  int64_t sender = 0;
  bool withReply = false;
};

class RecordingListener : public CShareAgentListener {
 public:
  // With a command, every request is answered with it and `replyValue`.
  explicit RecordingListener(std::optional<int32_t> replyCommand = std::nullopt,
                             int32_t replyValue = 0)
      : replyCommand_(replyCommand), replyValue_(replyValue) {}

  void OnMessage(const Packet& packet, int64_t sender, Packet* reply) override;
  void OnWake(const wchar_t* text) override { wakes.emplace_back(text); }
  void OnWindowMessage(uint32_t message, uint64_t wParam, int64_t lParam) override;

  std::vector<ReceivedMessage> messages;
  std::vector<std::wstring> wakes;
  std::vector<std::vector<int64_t>> windowMessages;

 private:
  std::optional<int32_t> replyCommand_;
  int32_t replyValue_;
};

// Dispatches this thread's messages until `done` holds or about ten seconds
// have passed; whether `done` held.
bool PumpUntil(const std::function<bool()>& done);

// One of a record's queues: PostQueueOf or DirectQueueOf.
using QueueOfRecord = RegionOffset (*)(RegionOffset record);

// Whether the agent of `node` has a valid record whose queue `queueOf` is
// empty. Takes the channel's lock.
bool QueueIsEmpty(AgentChannel& channel, RegionOffset node, QueueOfRecord queueOf);

// Puts a node with `check` into a queue of the agent of `node`, as a
// hostile or confused process could; the new node, or 0.
RegionOffset QueueFor(AgentChannel& channel, RegionOffset node, QueueOfRecord queueOf,
                      int32_t check, const Packet& packet);

// Whether `message` is still a queued node with `check`.
bool HoldsMessage(AgentChannel& channel, RegionOffset message, int32_t check);

// The region's invariant check under the channel's lock; "" when it holds.
std::string RegionViolation(AgentChannel& channel);

// A packet with one 32-bit value.
Packet PacketWithInt32(int32_t command, int32_t value);

// A region name of its own for every test: "kxct.<test name>", cut to fit.
std::wstring TestRegionName();

}  // namespace kx::test
