// kxpeer's listener: prints every packet it receives as one line and answers
// requests by its reply rule; ends the message loop after a given number of
// packets.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "channel/agent_channel.h"
#include "messaging/listener.h"
#include "reply_rule.h"

namespace kx {

class PrintingListener : public CShareAgentListener {
 public:
  PrintingListener(const ReplyRule& rule, std::optional<int64_t> count)
      : rule_(rule), remaining_(count) {}

  // The channel is opened with this listener, so it is attached afterwards;
  // nothing arrives before the thread pumps messages.
  void Attach(AgentChannel& channel) { channel_ = &channel; }
  int64_t Received() const { return received_; }

  // Names the sender of a post whose notification is about to be dispatched.
  // The poster may unregister as soon as its node is taken, so its name is
  // read while the node still waits in the queue.
  void NoteNextPostSender(int64_t sender);

  void OnMessage(const Packet& packet, int64_t sender, Packet* reply) override;
  void OnWake(const wchar_t* text) override;

 private:
  std::string SenderText(int64_t sender);
  void Count();

  const ReplyRule& rule_;
  std::optional<int64_t> remaining_;
  int64_t received_ = 0;
  AgentChannel* channel_ = nullptr;
  std::optional<int64_t> notedSender_;
  std::string notedName_;
};

// The local time as hh:mm:ss.mmm.
std::string TimeOfDay();

// The agent name of a registry node, read under the region lock; only a node
// that passes the registry's validity test is read, and only within the
// region, so a hostile sender value gives "unknown sender".
std::string SenderName(AgentChannel& channel, int64_t sender);

}  // namespace kx
