#include "kxlink/handle_table.h"

#include <limits>

#include "kxlink/link_agent.h"
#include "win32/built_once.h"

namespace kx {

namespace {

constexpr int kSlotBits = 10;
static_assert(AgentTable::kSlots == 1u << kSlotBits);
// A handle keeps as much of the generation as a pointer's bits above the
// slot number hold (22 bits on x86): generations wrap there, skipping 0 so
// that no handle is null, and so every generation a slot reaches is the one
// its handle gives back.
constexpr uint64_t kLastGeneration = std::numeric_limits<uintptr_t>::max() >> kSlotBits;

uint64_t NextGeneration(uint64_t generation) {
  return generation >= kLastGeneration ? 1 : generation + 1;
}

uint64_t HandleValue(const KxLinkAgent* handle) {
  return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle));
}

}  // namespace

AgentTable::~AgentTable() {
  for (Slot& slot : slots_) {
    delete slot.agent.exchange(nullptr);
  }
}

KxLinkAgent* AgentTable::Add(std::unique_ptr<LinkAgent>& agent) {
  std::lock_guard<std::mutex> hold(changes_);
  for (uint32_t index = 0; index < kSlots; ++index) {
    Slot& slot = slots_[index];
    if (slot.agent.load(std::memory_order_relaxed) == nullptr) {
      // Generations start at 1, so that no handle is null.
      const uint64_t generation = NextGeneration(slot.generation.load(std::memory_order_relaxed));
      slot.generation.store(generation, std::memory_order_relaxed);
      slot.agent.store(agent.release(), std::memory_order_release);
      return reinterpret_cast<KxLinkAgent*>(
          static_cast<uintptr_t>(generation << kSlotBits | index));
    }
  }
  return nullptr;
}

LinkAgent* AgentTable::Find(const KxLinkAgent* handle) const {
  const uint64_t value = HandleValue(handle);
  const Slot& slot = slots_[value & (kSlots - 1)];
  LinkAgent* agent = slot.agent.load(std::memory_order_acquire);
  if (agent == nullptr || slot.generation.load(std::memory_order_relaxed) != value >> kSlotBits) {
    return nullptr;
  }
  return agent;
}

std::unique_ptr<LinkAgent> AgentTable::Remove(const KxLinkAgent* handle) {
  std::lock_guard<std::mutex> hold(changes_);
  if (Find(handle) == nullptr) {
    return nullptr;
  }
  Slot& slot = slots_[HandleValue(handle) & (kSlots - 1)];
  return std::unique_ptr<LinkAgent>(slot.agent.exchange(nullptr));
}

AgentTable& Agents() {
  return BuiltOnce<AgentTable>::Get();
}

}  // namespace kx
