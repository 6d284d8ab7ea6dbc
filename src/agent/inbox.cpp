#include "agent/inbox.h"

#include <utility>

namespace kx {

Inbox::Inbox() {
  InitializeCriticalSection(&lock_);
}

Inbox::~Inbox() {
  Clear();
  DeleteCriticalSection(&lock_);
}

void Inbox::Append(const Packet& packet) {
  Hold hold(lock_);
  entries_.push_back(packet);
}

bool Inbox::Take(Packet& destination) {
  Hold hold(lock_);
  if (entries_.empty()) {
    destination.Reset();
    return false;
  }
  // The entry's bytes move over whole: the one copy was made on arrival.
  Packet& oldest = entries_.front();
  destination.command = oldest.command;
  destination.bytes.swap(oldest.bytes);
  destination.readPos = oldest.readPos;
  entries_.pop_front();
  return true;
}

void Inbox::Clear() {
  Hold hold(lock_);
  entries_.clear();
}

}  // namespace kx
