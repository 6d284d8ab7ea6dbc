// CIMAgent is the game's agent: it connects the calling process under a game
// agent name, owns the connection while connected, and keeps every packet
// that arrives in an inbox until the program takes it.
//
// Connect and Disconnect are not locked: callers serialise them against
// every other call on the agent. Only the inbox is shared with other threads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "agent/connection_port.h"
#include "agent/inbox.h"
#include "messaging/listener.h"
#include "messaging/message_endpoint.h"

namespace kx {

class CIMAgent final : public CShareAgentListener {
 public:
  CIMAgent(ConnectionPort& connections, InboxLockPort& inboxLock)
      : connections_(&connections), inbox_(inboxLock) {}
  ~CIMAgent() override;
  CIMAgent(const CIMAgent&) = delete;
  CIMAgent& operator=(const CIMAgent&) = delete;

  // The name already connected with a live window gives kConnected and keeps
  // the inbox; any other name first drops the current connection and its
  // inbox.
  [[nodiscard]] ConnectResult Connect(std::string_view suffix);
  void Disconnect();
  // Connected and the agent's own window still exists.
  [[nodiscard]] bool IsConnected();
  // The full agent name; empty while not connected.
  const std::string& GetName() const { return agentName_; }
  // The open connection, or null while not connected.
  MessageEndpoint* Channel() const { return channel_.get(); }

  // Appends a copy of every post and request; the reply stays empty.
  void OnMessage(const Packet& packet, int64_t sender, Packet* reply) override;
  // Appends the received packet itself, its bytes moved into the inbox.
  void TakeMessage(Packet& packet, int64_t sender, Packet* reply) override;
  [[nodiscard]] bool PopMessage(Packet& destination) { return inbox_.Take(destination); }

 private:
  ConnectionPort* connections_;
  std::unique_ptr<MessageEndpoint> channel_;
  std::string agentName_;
  Inbox inbox_;
};

}  // namespace kx
