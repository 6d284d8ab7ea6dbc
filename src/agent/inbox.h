// Packets received by the agent window, oldest first, until the program
// takes them. The window's thread appends; any thread may take or clear.
#pragma once

#include <windows.h>

#include <deque>

#include "packet/packet.h"

namespace kx {

class Inbox {
 public:
  Inbox();
  ~Inbox();
  Inbox(const Inbox&) = delete;
  Inbox& operator=(const Inbox&) = delete;

  // Appends a copy of the packet: command, bytes and read cursor.
  void Append(const Packet& packet);
  // Moves the oldest entry into `destination` and returns true; with an empty
  // inbox resets `destination` to a new packet's state and returns false.
  bool Take(Packet& destination);
  void Clear();

 private:
  // Enters the critical section for one scope.
  class Hold {
   public:
    explicit Hold(CRITICAL_SECTION& section) : section_(&section) {
      EnterCriticalSection(section_);
    }
    ~Hold() { LeaveCriticalSection(section_); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    CRITICAL_SECTION* section_;
  };

  CRITICAL_SECTION lock_;
  std::deque<Packet> entries_;
};

}  // namespace kx
