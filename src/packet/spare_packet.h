// Reusable storage for the packets that receivers fill with one message
// each. A fresh packet for every message would put a large message's bytes
// into memory allocated and first touched for that message alone, which
// costs more than copying them (a large allocation is new pages from the
// system, and every page faults on its first write). A spare keeps the
// storage of the largest message it held.
#pragma once

#include "packet/packet.h"

namespace kx {

class SparePacket {
 public:
  SparePacket() = default;
  SparePacket(const SparePacket&) = delete;
  SparePacket& operator=(const SparePacket&) = delete;

 private:
  friend class BorrowedPacket;
  Packet packet_;
  bool lent_ = false;
};

// A packet in the state of a new one (kInvalidCommand, no bytes, cursor 0)
// for the lifetime of this object: the spare's when it is free, else one of
// its own, so that a receiver nested inside another's listener call never
// overwrites the packet that listener is reading.
class BorrowedPacket {
 public:
  explicit BorrowedPacket(SparePacket& spare) {
    if (!spare.lent_) {
      spare.lent_ = true;
      spare.packet_.Reset();
      spare_ = &spare;
      packet_ = &spare.packet_;
    }
  }
  ~BorrowedPacket() {
    if (spare_ != nullptr) {
      spare_->lent_ = false;
    }
  }
  BorrowedPacket(const BorrowedPacket&) = delete;
  BorrowedPacket& operator=(const BorrowedPacket&) = delete;

  Packet& Get() { return *packet_; }

 private:
  SparePacket* spare_ = nullptr;
  Packet own_;
  Packet* packet_ = &own_;
};

}  // namespace kx
