// The agents of the process behind their KxLinkAgent* handles. A handle is
// a slot number and the slot's generation, not a pointer: a closed handle
// finds its slot with another generation and is refused, whatever was
// opened since. Finding a handle takes no lock; adding and removing do.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "kxlink.h"

namespace kx {

class LinkAgent;

class AgentTable {
 public:
  static constexpr uint32_t kSlots = 1024;

  AgentTable() = default;
  // Closes the agents still open when the library is unloaded.
  ~AgentTable();
  AgentTable(const AgentTable&) = delete;
  AgentTable& operator=(const AgentTable&) = delete;

  // The agent's handle; null, leaving `agent` as it is, when every slot is
  // taken.
  KxLinkAgent* Add(std::unique_ptr<LinkAgent>& agent);
  // The open agent of a handle, or null.
  LinkAgent* Find(const KxLinkAgent* handle) const;
  // Takes the agent out: its handle is refused from now on.
  std::unique_ptr<LinkAgent> Remove(const KxLinkAgent* handle);

 private:
  struct Slot {
    std::atomic<uint64_t> generation{0};
    std::atomic<LinkAgent*> agent{nullptr};
  };

  std::mutex changes_;
  Slot slots_[kSlots];
};

// The process's one table, built on first use (win32/built_once.h).
AgentTable& Agents();

}  // namespace kx
