// The object behind a KxLinkPacket* handle: a packet of the caller's, or a
// view of a packet of the library's during a callback (the message
// received, read only; the reply, written in place). Reading goes through a
// cursor of its own, so that a view reads a received message without
// changing it.
#pragma once

#include <cstddef>

#include "packet/packet.h"

namespace kx {

struct LinkPacket {
  // A packet of the caller's.
  LinkPacket() : writable(&own), content(&own), owned(true) {}
  // A view of a received message.
  explicit LinkPacket(const Packet& received) : content(&received) {}
  // A view of a reply to fill.
  explicit LinkPacket(Packet& reply) : writable(&reply), content(&reply) {}
  LinkPacket(const LinkPacket&) = delete;
  LinkPacket& operator=(const LinkPacket&) = delete;

  // Null for a received message.
  Packet* writable = nullptr;
  const Packet* content;
  size_t cursor = 0;
  // Made by KxLinkPacketCreate, and so freed by KxLinkPacketDestroy.
  bool owned = false;
  Packet own;
};

}  // namespace kx
