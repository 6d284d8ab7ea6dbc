// The object behind KxLinkPacket*: a packet of the caller's, or a view of a
// packet of the library's during a callback (the message received, read
// only; the reply, written in place). Reading goes through a cursor of its
// own, so that a view reads a received message without changing it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kxlink.h"
#include "packet/packet.h"

struct KxLinkPacket {
  static constexpr uint32_t kLive = 0x6B786C50;

  // A packet of the caller's.
  KxLinkPacket() : writable(&own), content(&own), owned(true) {}
  // A view of a received message.
  explicit KxLinkPacket(const kx::Packet& received) : content(&received) {}
  // A view of a reply to fill.
  explicit KxLinkPacket(kx::Packet& reply) : writable(&reply), content(&reply) {}
  ~KxLinkPacket() { magic = 0; }
  KxLinkPacket(const KxLinkPacket&) = delete;
  KxLinkPacket& operator=(const KxLinkPacket&) = delete;

  uint32_t magic = kLive;
  // Null for a received message.
  kx::Packet* writable = nullptr;
  const kx::Packet* content;
  size_t cursor = 0;
  // Made by KxLinkPacketCreate, and so freed by KxLinkPacketDestroy.
  bool owned = false;
  kx::Packet own;
};

namespace kx {

// Whether the pointer names a packet that is still alive.
inline bool IsLivePacket(const KxLinkPacket* packet) {
  return packet != nullptr && packet->magic == KxLinkPacket::kLive;
}

}  // namespace kx
