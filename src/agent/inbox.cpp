/*
 * Queues packets under the lock, swapping byte strings so that storage circulates between packets,
 * entries and one spare.
 */
#include "agent/inbox.h"

namespace kx {

void Inbox::Append(Packet& packet) {
  Hold hold(*lock_);
  Packet& entry = entries_.emplace_back();
  entry.command = packet.command;
  entry.bytes.swap(packet.bytes);
  entry.readPos = packet.readPos;
  // The packet now holds the new entry's own string; this trades it for the spare storage.
  packet.bytes.swap(spare_);
  packet.bytes.clear();
}

bool Inbox::Take(Packet& destination) {
  Hold hold(*lock_);
  if (entries_.empty()) {
    destination.Reset();
    return false;
  }
  Packet& oldest = entries_.front();
  destination.command = oldest.command;
  destination.bytes.swap(oldest.bytes);
  destination.readPos = oldest.readPos;
  // The larger of the two spare storages is kept for the next arrival.
  if (oldest.bytes.capacity() > spare_.capacity()) {
    spare_.swap(oldest.bytes);
  }
  entries_.pop_front();
  return true;
}

void Inbox::Clear() {
  Hold hold(*lock_);
  entries_.clear();
  // A clear() alone could keep the capacity; the swap frees it with the temporary.
  std::string().swap(spare_);
}

}  // namespace kx
