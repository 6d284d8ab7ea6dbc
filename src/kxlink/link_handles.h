// The handles kxlink.dll gives out, in the process's one table of each kind
// (kxlink/handle_table.h): its agents, its packets (the caller's, and the
// views that callbacks get) and its lists. Each table is built on first use
// (win32/built_once.h) and, when the library is unloaded or the process
// ends, destroyed with what it still holds: open agents are closed, the
// caller's packets and lists freed.
#pragma once

#include <cstdint>
#include <memory>

#include "kxlink.h"
#include "kxlink/handle_table.h"
#include "kxlink/link_list.h"
#include "kxlink/link_packet.h"

namespace kx {

class LinkAgent;

// How many packets, and how many lists, may be open at a time: 4 Mi in a
// 64-bit process, 256 Ki in a 32-bit one, whose handles keep 14 bits for the
// generation.
inline constexpr int kObjectSlotBits = sizeof(uintptr_t) == 8 ? 22 : 18;

// Frees the caller's packets; a view lives on its callback's stack.
struct DiscardOwnedPacket {
  void operator()(LinkPacket* packet) const {
    if (packet->owned) {
      delete packet;
    }
  }
};

// Closes the agents a table still holds when it goes (link_agent.cpp), so
// that the tables need not see the agent's class.
struct CloseAgent {
  void operator()(LinkAgent* agent) const;
};

using AgentTable = HandleTable<LinkAgent, KxLinkAgent, 10, CloseAgent>;
using PacketTable = HandleTable<LinkPacket, KxLinkPacket, kObjectSlotBits, DiscardOwnedPacket>;
using ListTable = HandleTable<LinkList, KxLinkList, kObjectSlotBits>;

AgentTable& Agents();
PacketTable& Packets();
ListTable& Lists();

// Adds an object that the table owns from then on; null, leaving `object`
// as it is, when every slot is taken.
template <typename Table, typename Object>
auto AddOwned(Table& table, std::unique_ptr<Object>& object) {
  auto* handle = table.Add(object.get());
  if (handle != nullptr) {
    object.release();
  }
  return handle;
}

// The object of `handle` in `table` into `object`; the result that refuses
// the call otherwise.
template <typename Table, typename Handle, typename Object>
KxLinkResult FindHandle(const Table& table, const Handle* handle, Object*& object) {
  if (handle == nullptr) {
    return KX_LINK_NULL_ARGUMENT;
  }
  object = table.Find(handle);
  return object == nullptr ? KX_LINK_CLOSED_HANDLE : KX_LINK_OK;
}

}  // namespace kx
