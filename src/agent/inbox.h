// Packets received by the agent window, oldest first, until the program
// takes them. The window's thread appends; any thread may take or clear.
// A packet's bytes are moved in and out, never copied: the receiving
// handler's storage goes to the entry, and the storage the taker gives up
// goes back to the next receiving handler.
#pragma once

#include <deque>
#include <string>

#include "agent/inbox_lock_port.h"
#include "packet/packet.h"

namespace kx {

class Inbox {
 public:
  explicit Inbox(InboxLockPort& lock) : lock_(&lock) {}
  ~Inbox() { Clear(); }
  Inbox(const Inbox&) = delete;
  Inbox& operator=(const Inbox&) = delete;

  // Appends the packet's command, bytes and read cursor, moving the bytes
  // out: `packet` is left with other storage and no bytes.
  void Append(Packet& packet);
  // Moves the oldest entry into `destination` and returns true; with an empty
  // inbox resets `destination` to a new packet's state and returns false.
  [[nodiscard]] bool Take(Packet& destination);
  void Clear();

 private:
  // Holds the lock for one scope.
  class Hold {
   public:
    explicit Hold(InboxLockPort& lock) : lock_(&lock) { lock_->Enter(); }
    ~Hold() { lock_->Leave(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    InboxLockPort* lock_;
  };

  InboxLockPort* lock_;
  std::deque<Packet> entries_;
  // Storage a taker gave up, handed to the next packet appended.
  std::string spare_;
};

}  // namespace kx
